// The screen-saver switches on the command line, turned into what the program should do.
// Platform-neutral so every row of the switch table is tested on Linux.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bw::windows_rules {

// Stands for "no switch at all"; no lower-cased command line can produce it.
inline constexpr char kNoSwitch = 'C';

struct LaunchRequest {
    char switchLetter = kNoSwitch;
    // The window to preview in; 0 when absent or unreadable.
    uint64_t previewParent = 0;
    // The window that asked for the configuration ("/c:HWND" or "/c HWND"); 0 when absent
    // or unreadable.
    uint64_t configOwner = 0;
};

enum class LaunchMode {
    ConfigureWithoutOwner,  // no switch: the dialog has no parent
    ConfigureOwned,         // "c": the dialog is owned by the given window, else the active one
    Preview,                // "p" with a readable window handle
    FullScreen,             // every other letter, and "p" without a handle
};

// ASCII lower-casing, for callers without a code-page-aware one; the Windows entry
// lower-cases with the current code page instead.
std::string lowerAscii(std::string_view text);

// Parses an already lower-cased command line (the arguments without the program path).
// The first '/' or '-' followed by at least one character gives the switch letter.
// After a 'p' followed by at least two characters, an optional ':' and white space are
// skipped and the digits that follow are the preview handle; after a 'c' the same gives
// the configuration's owner, with no length rule ("/c:1234" is how the system asks).
// Window handles are 32-bit values on every Windows, so a number above 4294967295 cannot
// name a window: it reads as no handle (0) (the saver runs full screen, the dialog takes
// the active window) instead of wrapping round to some other window's handle.
LaunchRequest parseCommandLine(std::string_view lowered);

LaunchMode launchModeOf(const LaunchRequest& request);

}  // namespace bw::windows_rules
