/*
 * Reads the command line and prints the help from one table, kOptions, so that an option's
 * parsing, its permitted modes and its help text sit in one row. parseOptions finds the row of
 * each argument, lets its apply function store the value, and settles the mode only after the last
 * argument; then it checks that the options given fit that mode. Errors travel as text in the
 * result and nothing is printed here. The later helpers pick a hack's window and lay the command
 * line's settings over the stored ones.
 */
#include "shell/main/options.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "display/surface_limits.h"
#include "shell/common/ini_settings.h"
#include "shell/common/number_range.h"
#include "shell/common/whole_number.h"

namespace bw::main {
namespace {

using common::kDpiRange;
using common::kFishRange;
using common::kIdleRange;
using common::kMaxGridCells;
using common::kMaxGridSide;
using common::kSeedRange;
using common::kTicksRange;

// The limits the texts name, by the names they use in braces.
struct Limit {
    std::string_view name;
    std::string text;
};
// The grid, surface, ticks, dpi and idle entries come from the constants the parsers test, so a
// changed limit shows in the help and in the refusals without editing a text.
std::vector<Limit> limits() {
    const auto range = [](auto least, auto most) { return std::to_string(least) + " to " + std::to_string(most); };
    return {
        {"gridSide", std::to_string(kMaxGridSide)},
        {"gridCells", std::to_string(kMaxGridCells)},
        {"ticks", range(kTicksRange.least, kTicksRange.most)},
        {"dpi", range(kDpiRange.least, kDpiRange.most)},
        {"idle", range(kIdleRange.least, kIdleRange.most)},
        {"surfaceSide", std::to_string(kMaxSurfaceSide)},
        {"surfacePixels", std::to_string(kMaxSurfacePixels)},
        {"waylandPixels", std::to_string(kMaxSharedBufferPixels)},
    };
}

// The text with every "{name}" of a limit written out.
std::string withLimits(std::string_view text) {
    std::string out;
    const std::vector<Limit> known = limits();
    while (!text.empty()) {
        const size_t open = text.find('{');
        // With no opening brace, close becomes npos too, so the one test below covers both plain
        // text and a brace that is not closed; the rest is then copied as it stands.
        const size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            out.append(text);
            break;
        }
        out.append(text.substr(0, open));
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const auto limit = std::find_if(known.begin(), known.end(), [name](const Limit& l) { return l.name == name; });
        // A name that is no limit stays as written, braces included: "{other}" comes out as
        // "{other}".
        out.append(limit != known.end() ? std::string_view(limit->text) : text.substr(open, close - open + 1));
        // Reading goes on behind the closing brace, so what was put in is not searched for braces
        // again.
        text.remove_prefix(close + 1);
    }
    return out;
}

// For example, --display-server gives "--display-server wants wayland or x11, not " and then the
// quoted value; parseOptions adds the program's name and the pointer to --help.
std::string refused(std::string_view name, std::string_view wants, std::string_view value) {
    std::string why(name);
    why += " wants ";
    why += wants;
    why += ", not ";
    why += common::quotedForMessage(value);
    return why;
}

// Splits at the first x of either case: "80x25" gives "80" and "25". When the second number fails,
// first may already be written, which is why both callers parse into locals.
bool parsePair(std::string_view text, int32_t& first, int32_t& second) {
    const size_t separator = text.find_first_of("xX");
    if (separator == std::string_view::npos) return false;
    return common::parseWhole(text.substr(0, separator), first) && common::parseWhole(text.substr(separator + 1), second);
}

// Writes columns and rows only on success, so a refused size leaves the earlier values in place.
bool parseSize(std::string_view text, int32_t& columns, int32_t& rows) {
    int32_t c = 0, r = 0;
    if (!parsePair(text, c, r)) return false;
    if (c < 1 || r < 1 || c > kMaxGridSide || r > kMaxGridSide) return false;
    // Two sides within their own limit can still make too many cells. The product is taken in 64
    // bits, where two 32-bit factors cannot overflow.
    if (static_cast<int64_t>(c) * r > kMaxGridCells) return false;
    columns = c;
    rows = r;
    return true;
}

// The pixel counterpart of parseSize, held to the surface limits: 1920x1080 counts as 2,073,600
// pixels. Here too the outputs change only when the whole text is accepted.
bool parseGeometry(std::string_view text, int32_t& width, int32_t& height) {
    int32_t w = 0, h = 0;
    if (!parsePair(text, w, h)) return false;
    if (w < 1 || h < 1 || w > kMaxSurfaceSide || h > kMaxSurfaceSide) return false;
    if (static_cast<int64_t>(w) * h > kMaxSurfacePixels) return false;
    width = w;
    height = h;
    return true;
}

// The switches that only ask for a mode or a setting.
bool nothing(ProgramOptions&, std::string_view, std::string&) { return true; }

// helpText prints a heading where the section changes from one row to the next, so the rows of a
// section must stay together in kOptions or its heading appears twice.
constexpr std::string_view kThisRun = "Options for this run only:";
constexpr std::string_view kPrinting = "Printing without a terminal:";
constexpr std::string_view kPixels = "Pixels (the font is bold monospace, fitted to the size):";
// An empty heading sets --help and --version apart by a blank line alone.
constexpr std::string_view kInformation = "";

// The modes that draw with a font, and so accept --font and --dpi.
constexpr ModeSet kPixelModes = modeBit(RunMode::Png) | modeBit(RunMode::Window) | modeBit(RunMode::FullScreen) |
                                modeBit(RunMode::Wallpaper) | modeBit(RunMode::Hack);
// The modes with a choice of window system. The hack is left out because it runs on X11 alone.
constexpr ModeSet kWindowModes = modeBit(RunMode::Window) | modeBit(RunMode::FullScreen) | modeBit(RunMode::Wallpaper);

// Each row holds name, alias, value name, apply function, the mode it asks for, the modes it is
// limited to, section, usage and help. An empty value name means the option takes no value,
// nullopt that it asks for no mode, and 0 that it is not limited. The order of the rows is the
// order of the help. parseOptions compares rows by address, so it must work with pointers into
// this array and not with copies.
const OptionEntry kOptions[] = {
    {"--fish", "", "N",
     [](ProgramOptions& o, std::string_view v, std::string& why) {
         // o.fish is optional, so the number goes through a local. Left empty, it lets
         // applyOverrides keep the stored nbpoisson.
         int32_t fish = 0;
         if (!kFishRange.parse(v, fish)) {
             why = refused("--fish", kFishRange.wants(), v);
             return false;
         }
         o.fish = fish;
         return true;
     },
     std::nullopt, 0, kThisRun, "--fish N", "keep N fish (a whole number; overrides nbpoisson)"},
    {"--no-water", "", "",
     [](ProgramOptions& o, std::string_view, std::string&) { return o.noWater = true; }, std::nullopt, 0, kThisRun,
     "--no-water", "hide the water surface (as sansEau = 1)"},
    {"--exit-on-esc", "", "",
     [](ProgramOptions& o, std::string_view, std::string&) { return o.exitOnEsc = true; }, std::nullopt, 0, kThisRun,
     "--exit-on-esc", "only Escape ends the aquarium (as exitOnlyOnESC = 1)"},
    {"--seed", "", "S",
     [](ProgramOptions& o, std::string_view v, std::string& why) {
         // 64 bits unsigned, to hold the whole range the help promises, up to 2^64-1.
         uint64_t seed = 0;
         if (!kSeedRange.parse(v, seed)) {
             why = refused("--seed", kSeedRange.wants(), v);
             return false;
         }
         o.seed = seed;
         return true;
     },
     std::nullopt, 0, kThisRun, "--seed S", "repeatable random choices from seed S (0 to 2^64-1)"},

    {"--print", "", "", nothing, RunMode::Print, 0, kPrinting, "--print", "print one picture as plain text and exit"},
    {"--size", "", "CxR",
     [](ProgramOptions& o, std::string_view v, std::string& why) {
         if (parseSize(v, o.columns, o.rows)) return true;
         why = refused("--size", withLimits("COLUMNSxROWS, each 1 to {gridSide} and at most {gridCells} cells"), v);
         return false;
     },
     std::nullopt, modeBit(RunMode::Print), kPrinting, "--size CxR",
     "grid of C columns and R rows for --print (default 80x25;\neach 1 to {gridSide}, at most {gridCells} cells)"},
    {"--ticks", "", "N",
     [](ProgramOptions& o, std::string_view v, std::string& why) {
         // Parsed straight into the field, which has a default and needs no "not given" state.
         // After a refusal run() stops on the error before ticks is read.
         if (kTicksRange.parse(v, o.ticks)) return true;
         why = refused("--ticks", kTicksRange.wants(), v);
         return false;
     },
     std::nullopt, modeBit(RunMode::Print) | modeBit(RunMode::Png), kPrinting, "--ticks N",
     "advance N ticks of 100 ms first ({ticks}; default 0;\nalso for --png)"},
    {"--colors", "", "", [](ProgramOptions& o, std::string_view, std::string&) { return o.colors = true; },
     std::nullopt, modeBit(RunMode::Print), kPrinting, "--colors",
     "after the picture, a blank line and one line per row\ngiving each cell's colour index as a hex digit, \".\" "
     "for\nan empty cell"},
    {"--gallery", "", "", nothing, RunMode::Gallery, 0, kPrinting, "--gallery",
     "print every drawing of the aquarium, frame by\nframe, in colour"},

    {"--png", "", "FILE",
     [](ProgramOptions& o, std::string_view v, std::string& why) {
         // "--png=" reaches this point with an empty value, because an inline value counts as
         // given even when nothing follows the equals sign.
         if (v.empty()) {
             why = "--png needs a file name";
             return false;
         }
         o.pngFile = std::string(v);
         return true;
     },
     RunMode::Png, 0, kPixels, "--png FILE",
     "render the aquarium into a PNG picture (\"-\" for standard\noutput) and exit; --ticks and --seed choose the "
     "moment,\n--geometry the size"},
    {"--geometry", "", "WxH",
     [](ProgramOptions& o, std::string_view v, std::string& why) {
         if (parseGeometry(v, o.width, o.height)) {
             // Tells windowConfig that the size was asked for; without it the window configs keep
             // their own default instead of the width and height held here.
             o.geometryGiven = true;
             return true;
         }
         why = refused("--geometry",
                       withLimits("WIDTHxHEIGHT in pixels, each 1 to {surfaceSide} and at most {surfacePixels} "
                                  "pixels (as 7680x4320)"),
                       v);
         return false;
     },
     std::nullopt, modeBit(RunMode::Png) | modeBit(RunMode::Window), kPixels, "--geometry WxH",
     "picture or window size in pixels, each 1 to {surfaceSide}\n(default 1920x1080 for --png, 1024x640 for "
     "--window);\nat most {surfacePixels} pixels (as 7680x4320), and a larger\nwindow or screen is drawn in its top "
     "left part of that\nsize; on Wayland the buffers of all outputs together\nhold at most {waylandPixels} pixels "
     "(two 7680x4320 buffers,\nabout 265 MB), shared equally, and an output beyond\nits share is drawn in its top "
     "part"},
    {"--font", "", "PATTERN",
     [](ProgramOptions& o, std::string_view v, std::string& why) {
         if (v.empty()) {
             why = "--font needs a fontconfig pattern, for example 'monospace:bold'";
             return false;
         }
         o.font = std::string(v);
         return true;
     },
     std::nullopt, kPixelModes, kPixels, "--font PATTERN",
     "a fontconfig pattern such as \"DejaVu Sans:bold\", or a\nfont file path (default \"monospace:bold\")"},
    {"--dpi", "", "N",
     [](ProgramOptions& o, std::string_view v, std::string& why) {
         // Kept optional up to its use, so that "not given" can mean different things: run() puts
         // 96 in for a PNG, while a window config receives the empty value and can look to the
         // screen.
         int32_t dpi = 0;
         if (!kDpiRange.parse(v, dpi)) {
             why = refused("--dpi", kDpiRange.wants(), v);
             return false;
         }
         o.dpi = dpi;
         return true;
     },
     std::nullopt, kPixelModes, kPixels, "--dpi N",
     "dots per inch, {dpi}: the characters start\n16 x N / 96 pixels high (default: the X resource\nXft.dpi, else "
     "the screen's size in millimetres; 96\nfor --png)"},
    {"--window", "", "", nothing, RunMode::Window, 0, kPixels, "--window",
     "show the aquarium in a window (on Wayland: app id\n\"brinewhistle\"); Escape or q closes it"},
    {"--fullscreen", "", "", nothing, RunMode::FullScreen, 0, kPixels, "--fullscreen",
     "cover every screen with the pointer hidden; a key, a\nclick or a pointer move of more than 5 pixels ends "
     "it\n(only Escape with --exit-on-esc); on Wayland one\noverlay layer (else a full-screen window) per output"},
    {"--idle", "", "SECONDS",
     [](ProgramOptions& o, std::string_view v, std::string& why) {
         // This row asks for FullScreen, as --fullscreen and --lock do, so "--idle 300" works
         // alone and "--fullscreen --idle 300 --lock" still counts as one mode.
         int32_t seconds = 0;
         if (!kIdleRange.parse(v, seconds)) {
             why = refused("--idle", kIdleRange.wants(), v);
             return false;
         }
         o.idleSeconds = seconds;
         return true;
     },
     RunMode::FullScreen, 0, kPixels, "--idle SECONDS",
     "stay running: each time the seat has had no input for\n"
     "SECONDS ({idle}), show the saver as --fullscreen\n"
     "does, then wait again; the compositor or X server tells\n"
     "when (ext-idle-notify, GNOME's idle monitor,\nMIT-SCREEN-SAVER), so a playing video keeps it away;\n"
     "SIGTERM ends it with status 0"},
    {"--lock", "", "", [](ProgramOptions& o, std::string_view, std::string&) { return o.lock = true; },
     RunMode::FullScreen, 0, kPixels, "--lock",
     "lock the session while the saver shows (alone, with\n"
     "--fullscreen or with --idle): keys, clicks and moves\n"
     "show a password prompt, and the user's password (PAM\n"
     "service \"brinewhistle\") unlocks and ends it; it needs\n"
     "the compositor's ext-session-lock (sway, labwc):\n"
     "elsewhere it says to use the desktop's own lock (status\n"
     "2; with --idle it asks logind to lock the session as the\nsaver starts)"},
    {"--wallpaper", "", "", nothing, RunMode::Wallpaper, 0, kPixels, "--wallpaper",
     "a live desktop background under every window that takes\nno keys or clicks (on Wayland one per output, on X11 "
     "one\ndesktop window over the screen); SIGTERM or SIGINT ends\nit with status 0 (on Wayland it needs the "
     "layer-shell of\nsway, Hyprland or KDE; GNOME has none)"},
    {"--display-server", "", "wayland|x11",
     [](ProgramOptions& o, std::string_view v, std::string& why) {
         // An unknown word stores nullopt, which is what the next line tests; the value that
         // planDisplayServers sees as forced is therefore one of the two servers or none.
         o.displayServer = parseDisplayServer(v);
         if (o.displayServer) return true;
         why = refused("--display-server", "wayland or x11", v);
         return false;
     },
     std::nullopt, kWindowModes, kPixels, "--display-server wayland|x11",
     "the window system of --window, --fullscreen and\n--wallpaper (default: Wayland when WAYLAND_SOCKET or\n"
     "WAYLAND_DISPLAY offers a connection, else X11 on\nDISPLAY)"},
    {"--root", "-root", "", nothing, RunMode::Hack, 0, kPixels, "--root, -root",
     "run as an XScreenSaver hack: draw into the window named\nby $XSCREENSAVER_WINDOW, or else into the root "
     "window"},
    {"--window-id", "-window-id", "ID",
     [](ProgramOptions& o, std::string_view v, std::string& why) {
         // Asks for the hack mode just as --root does, so the two may be given together. A window
         // named by XSCREENSAVER_WINDOW still goes before this one, as chooseHackWindow decides.
         o.windowId = parseWindowId(v);
         if (o.windowId) return true;
         why = refused("--window-id", "a window id, decimal or 0x hexadecimal", v);
         return false;
     },
     RunMode::Hack, 0, kPixels, "--window-id ID, -window-id ID", "as --root, but into window ID (decimal or 0x hex)"},

    {"--help", "-h", "", nothing, RunMode::Help, 0, kInformation, "-h, --help", "show this text and exit"},
    {"--version", "", "", nothing, RunMode::Version, 0, kInformation, "--version", "show the version and exit"},
};

// The mode names an "only for" message lists, in this order.
constexpr std::pair<RunMode, std::string_view> kModeNames[] = {
    {RunMode::Print, "--print"},         {RunMode::Png, "--png"},
    {RunMode::Window, "--window"},       {RunMode::FullScreen, "--fullscreen"},
    {RunMode::Wallpaper, "--wallpaper"}, {RunMode::Hack, "--root"},
};

// Lists the modes in the order of kModeNames, whatever the order of the bits. A mode without a row
// there would be missing from the message, so a mode newly used in an onlyFor set needs a row too.
std::string modesText(ModeSet modes) {
    std::vector<std::string_view> names;
    for (const auto& [mode, name] : kModeNames) {
        if (modes & modeBit(mode)) names.push_back(name);
    }
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with "and", the others with commas: kWindowModes reads
        // "--window, --fullscreen and --wallpaper", and two modes read "--print and --png".
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// Gives a pointer into kOptions, or null for an unknown name. Names must match in full, with no
// abbreviations, and an empty alias is skipped because it means the row has none.
const OptionEntry* find(std::string_view name) {
    for (const OptionEntry& option : kOptions) {
        if (option.name == name || (!option.alias.empty() && option.alias == name)) return &option;
    }
    return nullptr;
}

// The help lines of one option: its usage from column 7, its text from column 24 (on the
// same line when the usage leaves room).
std::string helpEntry(const OptionEntry& option) {
    constexpr size_t kUsageColumn = 6;
    constexpr size_t kTextColumn = 23;
    std::string out(kUsageColumn, ' ');
    out += option.usage;
    const std::string text = withLimits(option.help);
    size_t start = 0;
    bool first = true;
    // The comparison includes the end of the text so that an empty help still gets its line. After
    // the last line start is size + 1, which ends the loop.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        // The text shares the usage's line only if at least two spaces fit between them. "--fish
        // N" ends at width 14 and is padded by 9 to 23; "--display-server wayland|x11" ends at 34,
        // so its text begins on the next line.
        if (first && out.size() < kTextColumn - 1) {
            out.append(kTextColumn - out.size(), ' ');
        } else {
            out += '\n';
            out.append(kTextColumn, ' ');
        }
        out.append(text, start, end - start);
        first = false;
        start = end + 1;
    }
    out += '\n';
    return out;
}

// Passed through withLimits, so a limit belongs here as its name in braces. The lines are broken
// by hand and are not wrapped again once the number is in.
constexpr std::string_view kHelpIntro = R"(Usage: brinewhistle [OPTION]...
An aquarium in coloured text characters: in the terminal, in a window, over
every screen or as the desktop background (Wayland or X11), as an XScreenSaver
hack, or as a picture.

  brinewhistle               in this terminal, until a key is pressed
  brinewhistle --window      in a window; Escape, q or closing it ends it
  brinewhistle --fullscreen  over every screen, as a screen saver; a key,
                             a click or a move of the pointer ends it
  brinewhistle --wallpaper   as a live desktop background, until SIGTERM
  brinewhistle --idle 300    the saver after 300 idle seconds (--lock: locked)
  brinewhistle --root        as an XScreenSaver hack (see man brinewhistle)
  brinewhistle --png FILE    a PNG picture, 1920x1080 unless --geometry WxH
  brinewhistle --print       a picture as plain text (--gallery: every drawing)

For every way: --fish N (how many fish), --no-water, --exit-on-esc (only Escape
ends it), --seed S (the same aquarium each time). In pixels: --font PATTERN and
--dpi N (the size of the characters follows the screen's DPI).
Stored settings: ~/.config/brinewhistle/settings.ini (see below).
A lock for tmux: "set -g lock-command brinewhistle"; a blanker for GNU screen:
"blankerprg brinewhistle".

Exit status 0 when it ends normally, 1 when the terminal or the display
cannot be used, 2 for a bad command line. Full details follow.

In the terminal it runs until a key is pressed (only Escape with --exit-on-esc;
Ctrl-C always ends it). Colours follow the terminal: none when NO_COLOR is set
and not empty, 24-bit when COLORTERM is "truecolor" or "24bit", else what its
terminfo entry says (256 colours, or the 16 basic ones). A terminal that cannot
place the cursor (TERM=dumb) or whose TERM is unknown is refused with exit
status 1. Standard output must be a terminal (keys are read from standard
input, or from the controlling terminal when standard input is not one);
otherwise the program stops with exit status 2. A terminal of more than
{gridCells} cells (or {gridSide} a side) shows it in its top left part.

Settings are read from $XDG_CONFIG_HOME/brinewhistle/settings.ini (by default
~/.config/brinewhistle/settings.ini), section [param]:
  nbpoisson = 6        number of fish (negative: none; large counts are capped)
  sansEau = 0          non-zero: no water surface and nothing that lives on it
  exitOnlyOnESC = 0    non-zero: only the Escape key ends the aquarium
The file is read only when it is a regular file of at most 64 KiB, in UTF-8 or
in UTF-16 with a byte-order mark (as Windows Notepad saves it). Anything else,
a missing [param] section, an unknown key or a value that is not a whole number
gives a one-line warning on standard error, and the default for what could not
be used.
)";

// Appended as it stands, without withLimits: a limit's name in braces would be printed literally.
// The newline right after the opening parenthesis makes the blank line that follows the last
// option.
constexpr std::string_view kHelpEnd = R"(
Exit status: 0 when the aquarium ends or printing succeeds (also when the
output is closed early, or a hack's window is destroyed), 1 when the terminal,
the X display or the Wayland compositor cannot be used or is lost (or there is
no display at all, or --idle finds nothing that tells it the seat is idle), or
the output cannot be written, 2 for a bad command line, a window system this
build lacks, a font that cannot be found, a picture that cannot be written,
--lock where the desktop lets no program lock the session, or when the aquarium
is asked for without a terminal. A signal that would end the program (Ctrl-C,
SIGTERM, SIGHUP, SIGUSR1 and the like) first gives the terminal back, then ends
it by that same signal, so a shell sees 128 + its number (130 for Ctrl-C) and a
loop around the program stops; on Wayland, and for --wallpaper and --idle,
SIGTERM and SIGINT end it with status 0 (a locked session stays locked). Ctrl-Z
gives the terminal back until fg.

brinewhistle, by the brinewhistle team: https://brinewhistle.example/
)";

}  // namespace

// The span looks into a static array, so it stays valid for as long as the program runs.
std::span<const OptionEntry> optionTable() { return kOptions; }

std::vector<std::string> statedLimits(const OptionEntry& option) {
    // The limits its help names, each once.
    std::vector<std::string> stated;
    // The results follow the order of limits(), not that of the help: --geometry yields the
    // surface side, the surface pixels and then the Wayland pixels.
    const std::vector<Limit> known = limits();
    for (const Limit& limit : known) {
        const std::string mark = "{" + std::string(limit.name) + "}";
        if (option.help.find(mark) != std::string_view::npos) stated.push_back(limit.text);
    }
    return stated;
}

// Works in stages that depend on each other: help is looked for first, then each argument is
// applied and its row remembered in given, then the mode is settled, and last the options are held
// against it. A failure at any stage returns at once with error set and options half filled, so
// the caller must test error before using them.
ParsedOptions parseOptions(std::span<const std::string_view> arguments) {
    ParsedOptions parsed;
    ProgramOptions& options = parsed.options;
    const auto fail = [&parsed](std::string message) {
        parsed.error = "brinewhistle: " + std::move(message) + " (see brinewhistle --help)";
        return parsed;
    };

    // Asking for help is answered even on a command line that is wrong otherwise.
    for (const std::string_view argument : arguments) {
        // Compares whole words without regard to their place, so "--png --help" shows the help
        // rather than writing a file of that name.
        if (argument == "--help" || argument == "-h") {
            options.mode = RunMode::Help;
            return parsed;
        }
    }

    std::vector<const OptionEntry*> given;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        std::string_view name = argument;
        std::optional<std::string_view> inlineValue;
        // Splits at the first equals sign only: "--png=a=b.png" has the value "a=b.png".
        if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }
        const OptionEntry* option = argument.starts_with('-') ? find(name) : nullptr;
        if (!option) {
            // XScreenSaver's hacks take their window options with one dash as well; any
            // other word is no option of ours.
            if (argument.size() < 3 || !argument.starts_with("--")) {
                return fail("unexpected argument " + common::quotedForMessage(argument));
            }
            return fail("unknown option " + common::quotedForMessage(name));
        }
        std::string_view value;
        if (option->valueName.empty()) {
            // Tests that a value is present, not what it holds, so "--print=" is refused as well.
            if (inlineValue) return fail(std::string(option->name) + " takes no value");
        } else if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < arguments.size()) {
            // The next word is the value even if it begins with a dash, which lets "--png -" name
            // standard output. Advancing i keeps that word from being read as an option in its own
            // right.
            value = arguments[++i];
        } else {
            return fail(std::string(option->name) + " needs a value");
        }
        std::string why;
        // Values are stored in the order given, so of "--fish 3 --fish 5" the second holds.
        if (!option->apply(options, value, why)) return fail(why);
        given.push_back(option);
    }

    // asks is optional and an empty one equals no mode, so rows that merely change a setting do
    // not count.
    const auto asked = [&given](RunMode mode) {
        return std::any_of(given.begin(), given.end(), [mode](const OptionEntry* o) { return o->asks == mode; });
    };
    if (asked(RunMode::Help)) {
        options.mode = RunMode::Help;
        return parsed;
    }
    // Goes before the count of modes, so "--version --print --gallery" still shows the version. A
    // bad argument has already failed in the loop above.
    if (asked(RunMode::Version)) {
        options.mode = RunMode::Version;
        return parsed;
    }
    int modes = 0;
    // Counts distinct modes, not options: --root with --window-id is one. When none is asked for,
    // options.mode keeps its default.
    for (const RunMode mode : {RunMode::Print, RunMode::Gallery, RunMode::Png, RunMode::Window, RunMode::FullScreen,
                               RunMode::Wallpaper, RunMode::Hack}) {
        if (asked(mode)) {
            ++modes;
            if (modes == 1) options.mode = mode;
        }
    }
    if (modes > 1) {
        return fail(asked(RunMode::Print) && asked(RunMode::Gallery)
                        ? std::string("--print and --gallery cannot be used together")
                        : std::string("choose one of --print, --gallery, --png, --window, --fullscreen, "
                                      "--wallpaper and --root or --window-id"));
    }
    // Runs after the mode is settled, so "--size 80x25 --print" and the reverse order are treated
    // alike. Walking the table instead of given makes the first complaint follow the table's
    // order; "--size 80x25 --png a.png" ends with "--size is only for --print".
    for (const OptionEntry& option : kOptions) {
        if (option.onlyFor == 0 || (option.onlyFor & modeBit(options.mode))) continue;
        if (std::find(given.begin(), given.end(), &option) == given.end()) continue;
        return fail(std::string(option.name) + " is only for " + modesText(option.onlyFor));
    }
    return parsed;
}

std::string helpText() {
    // The first 24 lines are what a terminal shows at once: the ways to run it and what
    // matters most. The full list follows.
    std::string text = withLimits(kHelpIntro);
    // Differs from all the section names, so the first row prints its heading too. An empty start
    // would do as well today, but not if a section with the empty heading came first.
    std::string_view section = "(none)";
    for (const OptionEntry& option : kOptions) {
        if (option.section != section) {
            section = option.section;
            text += '\n';
            if (!section.empty()) {
                text += section;
                text += '\n';
            }
        }
        text += helpEntry(option);
    }
    text += kHelpEnd;
    return text;
}

std::optional<uint32_t> parseWindowId(std::string_view text) {
    // Wider than the result, so that "0x100000000" parses and is then turned down by the range
    // test instead of being cut to 32 bits.
    uint64_t id = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const std::string_view digits = text.substr(2);
        // from_chars accepts no 0x in front, hence the digits without it. Its end pointer must
        // reach the end of the text, or "0x1g" would pass as 1; "0x2a" gives 42.
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), id, 16);
        if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
    } else if (!common::parseWhole(text, id)) {
        return std::nullopt;
    }
    // 0 is X11's None and names no window.
    if (id == 0 || id > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(id);
}

HackWindowChoice chooseHackWindow(const char* environmentValue, const ProgramOptions& options) {
    HackWindowChoice choice;
    // The environment goes before --window-id, and a value there that cannot be read is an error,
    // not a reason to fall back to another window. An empty variable counts as unset.
    if (environmentValue && *environmentValue) {
        choice.windowId = parseWindowId(environmentValue);
        if (!choice.windowId) {
            choice.error = "brinewhistle: XSCREENSAVER_WINDOW is not a window id: " + common::quotedForMessage(environmentValue);
        }
        return choice;
    }
    // May be empty: with neither source naming a window, the hack draws into the root window.
    choice.windowId = options.windowId;
    return choice;
}

// Works on its own copy of the stored settings. The two switches can only turn a setting on:
// without --no-water, a sansEau from the settings file stays in force.
common::SaverSettings applyOverrides(common::SaverSettings stored, const ProgramOptions& options) {
    if (options.fish) stored.nbpoisson = *options.fish;
    if (options.noWater) stored.sansEau = 1;
    if (options.exitOnEsc) stored.exitOnlyOnESC = 1;
    return stored;
}

}  // namespace bw::main
