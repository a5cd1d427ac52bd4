// The Linux program's command line: plain logic that main and the front ends call, kept
// apart from them so it can be tested on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "display/surface_limits.h"
#include "shell/posix/display_server.h"
#include "shell/common/saver_settings.h"

namespace bw {

// Png writes one picture, Window opens a top-level window, FullScreen covers every screen
// and ends as a screen saver does, Wallpaper lies under every other window as a live
// desktop background, Hack draws into a window that XScreenSaver (or the command line)
// names.
enum class RunMode { TerminalSaver, Print, Gallery, Png, Window, FullScreen, Wallpaper, Hack, Help, Version };

struct PosixOptions {
    RunMode mode = RunMode::TerminalSaver;
    // One-run overrides of the stored settings.
    std::optional<int32_t> fish;
    bool noWater = false;
    bool exitOnEsc = false;
    // Headless printing.
    int32_t columns = 80;
    int32_t rows = 25;
    int32_t ticks = 0;
    bool colors = false;
    std::optional<uint64_t> seed;
    // Pixel pictures and windows.
    std::string pngFile;
    int32_t width = 1920;
    int32_t height = 1080;
    bool geometryGiven = false;
    std::optional<std::string> font;
    // Dots per inch for the first font height; unset: the display's own (96 for --png).
    std::optional<int32_t> dpi;
    // The hack's window when $XSCREENSAVER_WINDOW names none: an id, or else the root.
    std::optional<uint32_t> windowId;
    // The window system of --window, --fullscreen and --wallpaper; unset: the one the
    // environment offers.
    std::optional<DisplayServer> displayServer;
};

inline constexpr int32_t kMaxPrintSide = 10000;
inline constexpr int64_t kMaxPrintCells = 4'000'000;
inline constexpr int32_t kMaxPrintTicks = 100'000;
inline constexpr int32_t kMaxGeometrySide = kMaxSurfaceSide;
inline constexpr int64_t kMaxGeometryPixels = kMaxSurfacePixels;
inline constexpr int32_t kMinDpi = 48;
inline constexpr int32_t kMaxDpi = 480;

struct ParsedOptions {
    PosixOptions options;
    // Empty when the command line was accepted; otherwise one line saying what is wrong.
    std::string error;
};

// The arguments after the program name.
ParsedOptions parsePosixOptions(std::span<const std::string_view> arguments);

// A window id as XScreenSaver and xwininfo write it: decimal, or hexadecimal after 0x.
// Zero and values over 32 bits are not window ids.
std::optional<uint32_t> parseWindowId(std::string_view text);

// The window a hack draws into: the one $XSCREENSAVER_WINDOW names when it is set, or else
// the one of the command line (nullopt for the root window).
struct HackWindowChoice {
    std::optional<uint32_t> windowId;
    std::string error;  // set when the environment names no valid window
};
HackWindowChoice chooseHackWindow(const char* environmentValue, const PosixOptions& options);

// The DPI the X11 modes size their characters for: the --dpi option when given; else
// the X resource Xft.dpi (xftDpi, null when unset) when it holds a usable number; else
// the screen's width in pixels over its width in millimetres; else 96. Always within
// kMinDpi..kMaxDpi.
int32_t chooseDpi(std::optional<int32_t> option, const char* xftDpi, int32_t screenWidthPx, int32_t screenWidthMm);

// The text of --help.
std::string posixHelpText();

// The stored settings with this run's overrides applied.
SaverSettings applyOverrides(SaverSettings stored, const PosixOptions& options);

}  // namespace bw
