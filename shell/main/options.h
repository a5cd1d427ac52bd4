// The Linux program's command line: one table of its options, which drives the parsing,
// the checks that an option fits the mode, the option list of --help, and what the man
// page must state of each (tests/shell/main/man_page_test.cpp holds the page to it).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/common/saver_settings.h"
#include "shell/main/display_plan.h"

namespace bw::main {

// Png writes one picture, Window opens a top-level window, FullScreen covers every screen
// and ends as a screen saver does, Wallpaper lies under every other window as a live
// desktop background, Hack draws into a window that XScreenSaver (or the command line)
// names.
enum class RunMode { TerminalSaver, Print, Gallery, Png, Window, FullScreen, Wallpaper, Hack, Help, Version };

struct ProgramOptions {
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
    // The full-screen saver started each time the seat has been idle this long, until a
    // signal ends the program; unset: at once, and only once.
    std::optional<int32_t> idleSeconds;
    // The saver locks the session while it shows; a password ends it.
    bool lock = false;
};

// The modes an option is for, as bits of RunMode; 0 for every mode.
using ModeSet = uint32_t;
constexpr ModeSet modeBit(RunMode mode) { return ModeSet{1} << static_cast<unsigned>(mode); }

struct OptionEntry {
    std::string_view name;       // "--fish"
    std::string_view alias;      // another spelling ("-root", "-h"), or empty
    std::string_view valueName;  // what it takes ("N"), empty for a switch
    // Reads the value into the options (a switch gets an empty one); false, with why set
    // to the reason, when the value is refused.
    bool (*apply)(ProgramOptions& options, std::string_view value, std::string& why);
    // The mode it asks for (--print, --window), or none; and the modes it is only for.
    std::optional<RunMode> asks;
    ModeSet onlyFor;
    std::string_view section;  // the --help heading it is listed under
    std::string_view usage;    // as --help shows it: "--fish N", "-h, --help"
    // Its --help lines, wrapped; "{...}" names a limit, filled in from the program's own.
    std::string_view help;
};

std::span<const OptionEntry> optionTable();

// The limits an option's help and the man page's entry must both state, as text ("0 to
// 100000"), written from the program's own constants.
std::vector<std::string> statedLimits(const OptionEntry& option);

struct ParsedOptions {
    ProgramOptions options;
    // Empty when the command line was accepted; otherwise one line saying what is wrong.
    std::string error;
};

// The arguments after the program name.
ParsedOptions parseOptions(std::span<const std::string_view> arguments);

// A window id as XScreenSaver and xwininfo write it: decimal, or hexadecimal after 0x.
// Zero and values over 32 bits are not window ids.
std::optional<uint32_t> parseWindowId(std::string_view text);

// The window a hack draws into: the one $XSCREENSAVER_WINDOW names when it is set, or else
// the one of the command line (nullopt for the root window).
struct HackWindowChoice {
    std::optional<uint32_t> windowId;
    std::string error;  // set when the environment names no valid window
};
HackWindowChoice chooseHackWindow(const char* environmentValue, const ProgramOptions& options);

// The text of --help.
std::string helpText();

// The stored settings with this run's overrides applied.
common::SaverSettings applyOverrides(common::SaverSettings stored, const ProgramOptions& options);

}  // namespace bw::main
