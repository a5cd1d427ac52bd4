/*
 * Turns the program's arguments into one run mode with its options, or into a one-line error, and
 * then combines the accepted options with values from outside. parsePosixOptions walks the
 * arguments once from left to right, stores their values and notes which modes were named; only
 * after that does it settle the mode and refuse options that do not fit it, so --ticks may stand
 * before or after --print. The functions after the help text weigh those options against the
 * environment, the X resource, the screen size and the stored settings, which their callers pass
 * in. The limits from the header also stand as plain numbers in the messages and the help text, so
 * both must change together.
 */
#include "shell/posix/posix_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "shell/common/ini_settings.h"
#include "shell/common/whole_number.h"

namespace bw {
namespace {

// Splits at the first x or X, so "80x25" gives 80 columns and 25 rows. Works on local values and
// writes columns and rows only after every check has passed, so a refused text leaves the caller's
// defaults as they were.
bool parseSize(std::string_view text, int32_t& columns, int32_t& rows) {
    const size_t separator = text.find_first_of("xX");
    if (separator == std::string_view::npos) return false;
    int32_t c = 0, r = 0;
    if (!parseWhole(text.substr(0, separator), c) || !parseWhole(text.substr(separator + 1), r)) return false;
    if (c < 1 || r < 1 || c > kMaxPrintSide || r > kMaxPrintSide) return false;
    // The limits on the sides alone would let 10000x10000 through, which is 100 million cells.
    // With this check 10000x400 is just accepted and 10000x401 is refused.
    if (static_cast<int64_t>(c) * r > kMaxPrintCells) return false;
    columns = c;
    rows = r;
    return true;
}

// The same steps as parseSize with the pixel limits of a surface: width and height change only on
// success. The area is checked apart from the sides, because two sides that are each allowed can
// still make too large a picture.
bool parseGeometry(std::string_view text, int32_t& width, int32_t& height) {
    const size_t separator = text.find_first_of("xX");
    if (separator == std::string_view::npos) return false;
    int32_t w = 0, h = 0;
    if (!parseWhole(text.substr(0, separator), w) || !parseWhole(text.substr(separator + 1), h)) return false;
    if (w < 1 || h < 1 || w > kMaxGeometrySide || h > kMaxGeometrySide) return false;
    if (static_cast<int64_t>(w) * h > kMaxGeometryPixels) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace

// Returns either an empty error with a settled mode or an error with options filled only up to the
// point of failure, so callers must look at error first. When an option is repeated the last value
// counts: --fish 3 --fish 5 keeps 5.
ParsedOptions parsePosixOptions(std::span<const std::string_view> arguments) {
    ParsedOptions parsed;
    PosixOptions& options = parsed.options;
    // The modes are collected as separate flags instead of being written to options.mode at once,
    // so that naming two of them can be noticed after the loop.
    bool print = false, gallery = false, help = false, version = false, window = false, root = false;
    bool fullScreen = false, wallpaper = false;
    // These options have defaults in PosixOptions, so the value alone cannot tell whether they
    // were given: --size 80x25 stores the same numbers as no --size at all. The checks after the
    // loop depend on the difference.
    bool sizeGiven = false, ticksGiven = false, geometryGiven = false, pngGiven = false;

    // Returns a copy of parsed with the error set, so a caller can leave with "return fail(...)".
    // The message needs no program name and no closing hint, since both are added here.
    const auto fail = [&parsed](std::string message) {
        parsed.error = "brinewhistle: " + std::move(message) + " (see brinewhistle --help)";
        return parsed;
    };

    // Asking for help is answered even on a command line that is wrong otherwise.
    for (const std::string_view argument : arguments) {
        // Only the exact spellings count. --help=1 goes on to the main loop, which refuses it
        // because the option takes no value.
        if (argument == "--help" || argument == "-h") {
            options.mode = RunMode::Help;
            return parsed;
        }
    }

    // Counts by index because the value lambda below moves i forward when it uses up the next
    // argument.
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // XScreenSaver's hacks take their window options with one dash as well.
        std::string twoDashes;
        // -root has to match exactly, but -window-id is matched as a prefix so that the form with
        // '=' gets through: -window-id=0x2a becomes --window-id=0x2a. Anything else with that
        // prefix, such as -window-idx, ends as an unknown option further down.
        if (argument == "-root" || argument.starts_with("-window-id")) {
            // Appended, not concatenated: GCC 12's -O3 warns falsely (-Wrestrict) on "-" + string.
            twoDashes = "-";
            twoDashes += argument;
            // From here on argument, and later name and inlineValue, point into twoDashes. That is
            // why the string is declared outside this block: it has to live until the end of the
            // iteration.
            argument = twoDashes;
        }
        // The length test also turns away a bare "--", which has no name after the dashes.
        if (argument.size() < 3 || argument.substr(0, 2) != "--") {
            return fail("unexpected argument " + quotedForMessage(argument));
        }
        std::string_view name = argument;
        std::optional<std::string_view> inlineValue;
        // Splits at the first '=' only, so a value may contain more of them: --font=Mono:size=12
        // gives the name --font and the value Mono:size=12. With "--png=" the value is present but
        // empty, which is not the same as having none.
        if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }

        // Refuses an attached value even when it is empty, so --print= is an error just like
        // --print=1.
        const auto flag = [&](bool& target) {
            if (inlineValue) return false;
            target = true;
            return true;
        };
        // The value of an option that takes one: after '=' or in the next argument.
        const auto value = [&]() -> std::optional<std::string_view> {
            // An attached value wins and leaves the next argument alone. Otherwise the next
            // argument is taken whatever it looks like, which is what lets --fish -3 work. Call
            // this once per option, since each call may use up another argument.
            if (inlineValue) return inlineValue;
            if (i + 1 < arguments.size()) return arguments[++i];
            return std::nullopt;
        };

        if (name == "--help" || name == "--version" || name == "--print" || name == "--gallery" ||
            name == "--no-water" || name == "--exit-on-esc" || name == "--colors" || name == "--window" ||
            name == "--root" || name == "--fullscreen" || name == "--wallpaper") {
            // The last branch stands for --colors without testing for it. A flag added to the
            // condition above needs its own line here too, or it would switch the colours on.
            bool& target = name == "--help"        ? help
                           : name == "--version"   ? version
                           : name == "--print"     ? print
                           : name == "--gallery"   ? gallery
                           : name == "--no-water"  ? options.noWater
                           : name == "--exit-on-esc" ? options.exitOnEsc
                           : name == "--window"    ? window
                           : name == "--root"      ? root
                           : name == "--fullscreen" ? fullScreen
                           : name == "--wallpaper" ? wallpaper
                                                   : options.colors;
            if (!flag(target)) return fail(std::string(name) + " takes no value");
            continue;
        }
        if (name == "--png" || name == "--geometry" || name == "--font" || name == "--window-id" ||
            name == "--display-server") {
            // Empty only when the option is the last argument and has no '='. An empty text still
            // counts as a value, so the branches that cannot use one test for it themselves.
            const std::optional<std::string_view> text = value();
            if (!text) return fail(std::string(name) + " needs a value");
            if (name == "--png") {
                if (text->empty()) return fail("--png needs a file name");
                // Copied into a string, so the options do not depend on how long the argument text
                // lives.
                options.pngFile = std::string(*text);
                pngGiven = true;
            } else if (name == "--geometry") {
                if (!parseGeometry(*text, options.width, options.height)) {
                    return fail("--geometry wants WIDTHxHEIGHT in pixels, each 1 to 16384 and at most 33177600 pixels "
                                "(as 7680x4320), not " + quotedForMessage(*text));
                }
                geometryGiven = true;
                // Passed on to the callers, who could not otherwise tell a requested 1920x1080
                // from the default, while the help text promises a different default size for
                // --window.
                options.geometryGiven = true;
            } else if (name == "--display-server") {
                options.displayServer = parseDisplayServer(*text);
                if (!options.displayServer) return fail("--display-server wants wayland or x11, not " + quotedForMessage(*text));
            } else if (name == "--font") {
                if (text->empty()) return fail("--font needs a fontconfig pattern, for example 'monospace:bold'");
                options.font = std::string(*text);
            } else {
                // The only name of this group left is --window-id. A name added to the group
                // without a branch of its own would have its value read as a window id.
                options.windowId = parseWindowId(*text);
                if (!options.windowId) {
                    return fail("--window-id wants a window id, decimal or 0x hexadecimal, not " + quotedForMessage(*text));
                }
            }
            continue;
        }
        if (name == "--fish" || name == "--size" || name == "--ticks" || name == "--seed" || name == "--dpi") {
            const std::optional<std::string_view> text = value();
            if (!text) return fail(std::string(name) + " needs a value");
            if (name == "--fish") {
                // Parsed into a local first, so options.fish stays unset unless a number was read.
                // Unset means keep the stored count, whereas 0 and negative numbers are real
                // overrides.
                int32_t fish = 0;
                if (!parseWhole(*text, fish)) {
                    return fail("--fish wants a whole number from -2147483648 to 2147483647, not " + quotedForMessage(*text));
                }
                options.fish = fish;
            } else if (name == "--size") {
                if (!parseSize(*text, options.columns, options.rows)) {
                    return fail("--size wants COLUMNSxROWS, each 1 to 10000 and at most 4000000 cells, not " +
                                quotedForMessage(*text));
                }
                sizeGiven = true;
            } else if (name == "--ticks") {
                // Parsed straight into options.ticks, so a refused number may still stand there
                // when fail returns. Both ends are allowed, 0 and 100000.
                if (!parseWhole(*text, options.ticks) || options.ticks < 0 || options.ticks > kMaxPrintTicks) {
                    return fail("--ticks wants a whole number from 0 to 100000, not " + quotedForMessage(*text));
                }
                ticksGiven = true;
            } else if (name == "--dpi") {
                int32_t dpi = 0;
                // A number out of range is refused here, not pulled to the nearest limit as
                // chooseDpi does: --dpi 500 is an error, not 480.
                if (!parseWhole(*text, dpi) || dpi < kMinDpi || dpi > kMaxDpi) {
                    return fail("--dpi wants a whole number from 48 to 480, not " + quotedForMessage(*text));
                }
                options.dpi = dpi;
            } else {
                // The last name of this group, --seed. The optional it goes into keeps a seed of 0
                // apart from no seed at all.
                uint64_t seed = 0;
                if (!parseWhole(*text, seed)) {
                    return fail("--seed wants a whole number from 0 to 18446744073709551615, not " + quotedForMessage(*text));
                }
                options.seed = seed;
            }
            continue;
        }
        // Shows the name only, without anything that followed '='.
        return fail("unknown option " + quotedForMessage(name));
    }

    // --root and --window-id ask for the same mode and count once, so giving both is no conflict;
    // the id is then kept in options.windowId.
    const bool hack = root || options.windowId.has_value();
    if (help) {
        options.mode = RunMode::Help;
        return parsed;
    }
    // Unlike --help, this is reached only when every argument could be read, so --version --bogus
    // is an error. It still comes before the mode checks, so --version --print --gallery shows the
    // version.
    if (version) {
        options.mode = RunMode::Version;
        return parsed;
    }
    // Each flag adds 1 however often it was given: --print --print makes 1 and is fine, --print
    // --window makes 2 and is refused.
    const int modes =
        int(print) + int(gallery) + int(pngGiven) + int(window) + int(fullScreen) + int(wallpaper) + int(hack);
    if (modes > 1) {
        return fail(print && gallery ? std::string("--print and --gallery cannot be used together")
                                     : std::string("choose one of --print, --gallery, --png, --window, --fullscreen, "
                                                   "--wallpaper and --root or --window-id"));
    }
    // At most one of these is true by now, so the order of the tests does not affect the result.
    // With none of them the aquarium runs in the terminal.
    options.mode = print        ? RunMode::Print
                   : gallery    ? RunMode::Gallery
                   : pngGiven   ? RunMode::Png
                   : window     ? RunMode::Window
                   : fullScreen ? RunMode::FullScreen
                   : wallpaper  ? RunMode::Wallpaper
                   : hack       ? RunMode::Hack
                                : RunMode::TerminalSaver;
    // The modes that accept --font and --dpi. A new mode that draws pixels has to be added here,
    // or both options would be refused for it.
    const bool pixels = options.mode == RunMode::Png || options.mode == RunMode::Window ||
                        options.mode == RunMode::FullScreen || options.mode == RunMode::Wallpaper ||
                        options.mode == RunMode::Hack;
    // From here on the first option that does not fit the mode is reported and the rest are not
    // looked at. --fish, --no-water, --exit-on-esc and --seed have no such check and are accepted
    // with every mode.
    if (sizeGiven && options.mode != RunMode::Print) return fail("--size is only for --print");
    if (ticksGiven && options.mode != RunMode::Print && options.mode != RunMode::Png) {
        return fail("--ticks is only for --print and --png");
    }
    if (options.colors && options.mode != RunMode::Print) return fail("--colors is only for --print");
    if (geometryGiven && options.mode != RunMode::Png && options.mode != RunMode::Window) {
        return fail("--geometry is only for --png and --window");
    }
    // font, dpi and displayServer are optionals, so being set already shows that they were given
    // and they need no flag of their own.
    if (options.font && !pixels) return fail("--font is only for --png, --window, --fullscreen, --wallpaper and --root");
    if (options.dpi && !pixels) return fail("--dpi is only for --png, --window, --fullscreen, --wallpaper and --root");
    // The pixels value would be too wide here, because it includes --png and the hack mode, which
    // do not take this option.
    if (options.displayServer && options.mode != RunMode::Window && options.mode != RunMode::FullScreen &&
        options.mode != RunMode::Wallpaper) {
        return fail("--display-server is only for --window, --fullscreen and --wallpaper");
    }
    return parsed;
}

// A raw string, so line breaks and quotes appear in the output as they stand here. It begins right
// after the opening parenthesis to avoid a blank first line, and the text must not contain a
// closing parenthesis directly followed by a double quote, which would end it early.
std::string posixHelpText() {
    // The first 24 lines are what a terminal shows at once: the ways to run it and what
    // matters most. The full list follows.
    return R"(Usage: brinewhistle [OPTION]...
An aquarium in coloured text characters: in the terminal, in a window, over
every screen or as the desktop background (Wayland or X11), as an XScreenSaver
hack, or as a picture.

  brinewhistle               in this terminal, until a key is pressed
  brinewhistle --window      in a window; Escape, q or closing it ends it
  brinewhistle --fullscreen  over every screen, as a screen saver; a key,
                             a click or a move of the pointer ends it
  brinewhistle --wallpaper   as a live desktop background, until SIGTERM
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
4000000 cells (or 10000 a side) shows it in its top left part.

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

Options for this run only:
      --fish N         keep N fish (a whole number; overrides nbpoisson)
      --no-water       hide the water surface (as sansEau = 1)
      --exit-on-esc    only Escape ends the aquarium (as exitOnlyOnESC = 1)
      --seed S         repeatable random choices from seed S (0 to 2^64-1)

Printing without a terminal:
      --print          print one picture as plain text and exit
      --size CxR       grid of C columns and R rows for --print (default 80x25;
                       each 1 to 10000, at most 4000000 cells)
      --ticks N        advance N ticks of 100 ms first (0 to 100000; default 0;
                       also for --png)
      --colors         after the picture, a blank line and one line per row
                       giving each cell's colour index as a hex digit, "." for
                       an empty cell
      --gallery        print every drawing of the aquarium, frame by
                       frame, in colour

Pixels (the font is bold monospace, fitted to the size):
      --png FILE       render the aquarium into a PNG picture ("-" for standard
                       output) and exit; --ticks and --seed choose the moment,
                       --geometry the size
      --geometry WxH   picture or window size in pixels, each 1 to 16384
                       (default 1920x1080 for --png, 1024x640 for --window);
                       at most 33177600 pixels (as 7680x4320), and a larger
                       window or screen is drawn in its top left part of that
                       size; on Wayland the buffers of all outputs together
                       hold at most 66355200 pixels (two 7680x4320 buffers,
                       about 265 MB), shared equally, and an output beyond
                       its share is drawn in its top part
      --font PATTERN   a fontconfig pattern such as "DejaVu Sans:bold", or a
                       font file path (default "monospace:bold")
      --dpi N          dots per inch, 48 to 480: the characters start
                       16 x N / 96 pixels high (default: the X resource
                       Xft.dpi, else the screen's size in millimetres; 96
                       for --png)
      --window         show the aquarium in a window (on Wayland: app id
                       "brinewhistle"); Escape or q closes it
      --fullscreen     cover every screen with the pointer hidden; a key, a
                       click or a pointer move of more than 5 pixels ends it
                       (only Escape with --exit-on-esc); on Wayland one
                       overlay layer (else a full-screen window) per output
      --wallpaper      a live desktop background under every window that takes
                       no keys or clicks (on Wayland one per output, on X11 one
                       desktop window over the screen); SIGTERM or SIGINT ends
                       it with status 0 (on Wayland it needs the layer-shell of
                       sway, Hyprland or KDE; GNOME has none)
      --display-server wayland|x11
                       the window system of --window, --fullscreen and
                       --wallpaper (default: Wayland when WAYLAND_SOCKET or
                       WAYLAND_DISPLAY offers a connection, else X11 on
                       DISPLAY)
      --root, -root    run as an XScreenSaver hack: draw into the window named
                       by $XSCREENSAVER_WINDOW, or else into the root window
      --window-id ID, -window-id ID
                       as --root, but into window ID (decimal or 0x hex)

      -h, --help       show this text and exit
      --version        show the version and exit

Exit status: 0 when the aquarium ends or printing succeeds (also when the
output is closed early, or a hack's window is destroyed), 1 when the terminal,
the X display or the Wayland compositor cannot be used or is lost (or there is
no display at all), or the output cannot be written, 2 for a bad command line,
a window system this build lacks, a font that cannot be found, a picture that
cannot be written, or when the aquarium is asked for without a terminal. A
signal that would end the program (Ctrl-C, SIGTERM, SIGHUP, SIGUSR1 and the
like) first gives the terminal back, then ends it by that same signal, so a
shell sees 128 + its number (130 for Ctrl-C) and a loop around the program
stops; on Wayland, and for --wallpaper, SIGTERM and SIGINT end it with status
0. Ctrl-Z gives the terminal back until fg.

brinewhistle, by the brinewhistle team: https://brinewhistle.example/
)";
}

// Reads into 64 bits first, so that a number too large for an id is recognised and not cut down to
// a different one. For example 0x2a and 42 give the same id.
std::optional<uint32_t> parseWindowId(std::string_view text) {
    uint64_t id = 0;
    // std::from_chars does not accept the 0x prefix in base 16, so it is cut off here. A bare "0x"
    // is too short for this branch and goes to parseWhole.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const std::string_view digits = text.substr(2);
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), id, 16);
        // std::from_chars stops without an error at the first character that is no digit.
        // Comparing the end pointer is what refuses "0x2ag", where it stops at the g.
        if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
    } else if (!parseWhole(text, id)) {
        return std::nullopt;
    }
    // 0x100000000 is one above the limit; without this test the cast below would turn it into 0.
    if (id == 0 || id > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(id);
}

// The environment goes before the command line. The result has three cases: an id, an error, or
// neither, which stands for the root window, so callers must check error before they take a
// missing id to mean the root.
HackWindowChoice chooseHackWindow(const char* environmentValue, const PosixOptions& options) {
    HackWindowChoice choice;
    // A variable that is set but empty counts as not set.
    if (environmentValue && *environmentValue) {
        choice.windowId = parseWindowId(environmentValue);
        if (!choice.windowId) {
            choice.error = "brinewhistle: XSCREENSAVER_WINDOW is not a window id: " + quotedForMessage(environmentValue);
        }
        // Also returns after a bad value: a broken variable is reported and not covered up by the
        // id from the command line.
        return choice;
    }
    choice.windowId = options.windowId;
    return choice;
}

// Tries the sources in order and takes the first usable one. An xftDpi that cannot be used is
// passed over without a message, and the screen's size is tried next.
int32_t chooseDpi(std::optional<int32_t> option, const char* xftDpi, int32_t screenWidthPx, int32_t screenWidthMm) {
    constexpr int32_t kDefaultDpi = 96;
    const auto clamped = [](double dpi) {
        // Rounds to the nearest whole number before applying the limits: 162.56 becomes 163, and
        // 30 becomes 48.
        return std::clamp(static_cast<int32_t>(std::lround(dpi)), kMinDpi, kMaxDpi);
    };
    // Changes nothing for a value that came through parsePosixOptions; it keeps the limits for any
    // other caller.
    if (option) return std::clamp(*option, kMinDpi, kMaxDpi);
    if (xftDpi != nullptr) {
        // Desktops write it as a whole number or with a fraction ("96", "144.0").
        char* end = nullptr;
        const double value = std::strtod(xftDpi, &end);
        while (end && (*end == ' ' || *end == '\t')) ++end;
        // The whole text has to be a number, apart from blanks after it, so "96dpi" fails at the
        // d. strtod also reads "inf" and "nan", which isfinite refuses. For a text of blanks only,
        // the loop above moves end on although nothing was read, and the test for a value above 0
        // is what rejects it.
        if (end != xftDpi && end && *end == '\0' && std::isfinite(value) && value > 0.0) return clamped(value);
    }
    // An inch has 25.4 mm: 1920 pixels over 508 mm give 1920 x 25.4 / 508 = 96. Both sizes must be
    // above 0, which also keeps the division from having a zero below the line.
    if (screenWidthPx > 0 && screenWidthMm > 0) return clamped(screenWidthPx * 25.4 / screenWidthMm);
    return kDefaultDpi;
}

// Works on its own copy of the settings, so the caller's stay as they were read, and fields
// without an override pass through unchanged.
SaverSettings applyOverrides(SaverSettings stored, const PosixOptions& options) {
    // Tests whether a number was given, not what it is, so --fish 0 replaces a stored 6 with 0.
    if (options.fish) stored.nbpoisson = *options.fish;
    // The two switches can only turn something on. Without the option the stored value stands, so
    // a stored non-zero value cannot be undone from the command line.
    if (options.noWater) stored.sansEau = 1;
    if (options.exitOnEsc) stored.exitOnlyOnESC = 1;
    return stored;
}

}  // namespace bw
