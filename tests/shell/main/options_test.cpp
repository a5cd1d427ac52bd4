/*
 * Checks the command line from raw arguments to ProgramOptions: which spellings and ranges are
 * taken, which options go together, and how a refusal reads. Tables of arguments go through
 * parseOptions, and each result holds either the options or a one-line error. Further tests cover
 * what happens to the options next: chooseHackWindow weighs them against the environment, and
 * applyOverrides lays them over the stored settings. The help text is checked for its content and
 * its width.
 */
#include "shell/main/options.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/common/ini_settings.h"

namespace bw::main {
namespace {

// Copies the list into a vector, which converts to the type parseOptions takes. The views in it
// point at string literals, so they stay valid after the vector is gone.
ParsedOptions parse(std::initializer_list<std::string_view> arguments) {
    const std::vector<std::string_view> list(arguments);
    return parseOptions(list);
}

// The arguments as one string, to tell in a failure message which table row it came from.
std::string joined(std::initializer_list<std::string_view> arguments) {
    std::string text;
    for (std::string_view a : arguments) text += std::string(a) + " ";
    return text;
}

TEST(ProgramOptions, AcceptsEveryOptionInBothSpellings) {
    struct Case {
        std::initializer_list<std::string_view> arguments;
        RunMode mode;
        // Optional, so that a row can tell "not given" from a given 0; the seed below works the
        // same way.
        std::optional<int32_t> fish;
        bool noWater, exitOnEsc, colors;
        int32_t columns, rows, ticks;
        std::optional<uint64_t> seed;
    };
    // Several rows sit right on a limit: the largest int32 for --fish, the largest uint64 for
    // --seed, 100000 ticks. 10000x400 and 400x10000 are both 4,000,000 cells, the largest area
    // taken here. A capital X separates a size too, and of a repeated option the last value
    // counts.
    const Case cases[] = {
        {{}, RunMode::TerminalSaver, {}, false, false, false, 80, 25, 0, {}},
        {{"--fish", "12", "--no-water", "--exit-on-esc"}, RunMode::TerminalSaver, 12, true, true, false, 80, 25, 0, {}},
        {{"--fish=-3"}, RunMode::TerminalSaver, -3, false, false, false, 80, 25, 0, {}},
        {{"--fish", "2147483647"}, RunMode::TerminalSaver, 2147483647, false, false, false, 80, 25, 0, {}},
        {{"--seed", "18446744073709551615"}, RunMode::TerminalSaver, {}, false, false, false, 80, 25, 0,
         18446744073709551615ull},
        {{"--print"}, RunMode::Print, {}, false, false, false, 80, 25, 0, {}},
        {{"--print", "--size", "100x40", "--ticks", "7", "--seed=5", "--colors", "--fish", "0", "--no-water"},
         RunMode::Print, 0, true, false, true, 100, 40, 7, 5},
        {{"--size=1X1", "--print", "--ticks=100000"}, RunMode::Print, {}, false, false, false, 1, 1, 100000, {}},
        {{"--print", "--size", "10000x400"}, RunMode::Print, {}, false, false, false, 10000, 400, 0, {}},
        {{"--print", "--size", "400x10000"}, RunMode::Print, {}, false, false, false, 400, 10000, 0, {}},
        {{"--gallery"}, RunMode::Gallery, {}, false, false, false, 80, 25, 0, {}},
        {{"--fish", "3", "--fish", "4"}, RunMode::TerminalSaver, 4, false, false, false, 80, 25, 0, {}},
        {{"--help"}, RunMode::Help, {}, false, false, false, 80, 25, 0, {}},
        {{"--bogus", "-h"}, RunMode::Help, {}, false, false, false, 80, 25, 0, {}},
        {{"--version"}, RunMode::Version, {}, false, false, false, 80, 25, 0, {}},
    };
    for (const Case& c : cases) {
        const std::string context = joined(c.arguments);
        const ParsedOptions parsed = parse(c.arguments);
        // Help wins over a bad option next to it: "--bogus" with "-h" asks for help. What the
        // error holds then is not checked, and neither are the other options.
        if (c.mode != RunMode::Help) {
            EXPECT_EQ(parsed.error, "") << context;
        }
        const ProgramOptions& o = parsed.options;
        EXPECT_EQ(o.mode, c.mode) << context;
        if (c.mode == RunMode::Help) continue;
        EXPECT_EQ(o.fish, c.fish) << context;
        EXPECT_EQ(o.noWater, c.noWater) << context;
        EXPECT_EQ(o.exitOnEsc, c.exitOnEsc) << context;
        EXPECT_EQ(o.colors, c.colors) << context;
        EXPECT_EQ(o.columns, c.columns) << context;
        EXPECT_EQ(o.rows, c.rows) << context;
        EXPECT_EQ(o.ticks, c.ticks) << context;
        EXPECT_EQ(o.seed, c.seed) << context;
    }
}

TEST(ProgramOptions, RefusesBadCommandLinesWithOneClearLine) {
    struct Case {
        std::initializer_list<std::string_view> arguments;
        // Text the error has to contain. Some rows include the quotes, as in '80', so that the
        // match is the value as it was given and not the same digits elsewhere in the message.
        const char* mentions;
    };
    // Many rows go one step past a limit: 2147483648 for an int32, 10001 for a side, 100001 ticks,
    // 16385 pixels, 47 and 481 dpi, and 0x100000000 for a 32-bit window id. 2001x2000 has both
    // sides in range but makes 4,002,000 cells, so the area has a limit of its own. "-window" is
    // refused, although "-root" and "-window-id" are taken with one dash.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
        {{"-x"}, "-x"},
        {{"--"}, "--"},
        {{"--fish"}, "--fish needs a value"},
        {{"--fish", "many"}, "many"},
        {{"--fish", "2147483648"}, "2147483648"},
        {{"--fish", "-2147483649"}, "-2147483649"},
        {{"--fish", "1.5"}, "1.5"},
        {{"--fish="}, "--fish"},
        {{"--print", "--size"}, "--size needs a value"},
        {{"--print", "--size", "0x25"}, "0x25"},
        {{"--print", "--size", "80x0"}, "80x0"},
        {{"--print", "--size", "-80x25"}, "-80x25"},
        {{"--print", "--size", "80"}, "'80'"},
        {{"--print", "--size", "80x25x3"}, "80x25x3"},
        {{"--print", "--size", "x25"}, "x25"},
        {{"--print", "--size", "10001x10"}, "10001x10"},
        {{"--print", "--size", "10x10001"}, "10x10001"},
        {{"--print", "--size", "2001x2000"}, "2001x2000"},
        {{"--print", "--size", "99999999999x1"}, "99999999999x1"},
        {{"--print", "--ticks", "-1"}, "-1"},
        {{"--print", "--ticks", "100001"}, "100001"},
        {{"--print", "--ticks"}, "--ticks needs a value"},
        {{"--seed", "-1"}, "-1"},
        {{"--seed", "18446744073709551616"}, "18446744073709551616"},
        {{"--print=yes"}, "--print takes no value"},
        {{"--no-water=0"}, "--no-water takes no value"},
        {{"--print", "--gallery"}, "together"},
        {{"--size", "80x25"}, "--size is only for --print"},
        {{"--ticks", "3"}, "--ticks is only for --print"},
        {{"--gallery", "--colors"}, "--colors is only for --print"},
        {{"--png"}, "--png needs a value"},
        {{"--png="}, "--png needs a file name"},
        {{"--png", "a.png", "--geometry", "0x1080"}, "0x1080"},
        {{"--png", "a.png", "--geometry", "1920x0"}, "1920x0"},
        {{"--png", "a.png", "--geometry", "-5x100"}, "-5x100"},
        {{"--png", "a.png", "--geometry", "16385x100"}, "16385x100"},
        {{"--png", "a.png", "--geometry", "100x16385"}, "100x16385"},
        {{"--png", "a.png", "--geometry", "100"}, "'100'"},
        {{"--png", "a.png", "--geometry", "axb"}, "axb"},
        {{"--window", "--geometry"}, "--geometry needs a value"},
        {{"--geometry", "800x600"}, "--geometry is only for --png and --window"},
        {{"--root", "--geometry", "800x600"}, "--geometry is only for --png and --window"},
        {{"--font", "monospace"}, "--font is only for"},
        {{"--print", "--font", "monospace"}, "--font is only for"},
        {{"--png", "a.png", "--font="}, "--font needs"},
        {{"--window", "--ticks", "5"}, "--ticks is only for --print and --png"},
        {{"--png", "a.png", "--size", "10x10"}, "--size is only for --print"},
        {{"--png", "a.png", "--window"}, "choose one of"},
        {{"--window", "--root"}, "choose one of"},
        {{"--print", "-root"}, "choose one of"},
        {{"--window-id", "0"}, "'0'"},
        {{"--window-id", "0x"}, "'0x'"},
        {{"--window-id", "0xZZ"}, "0xZZ"},
        {{"--window-id", "-5"}, "-5"},
        {{"-window-id", "0x100000000"}, "0x100000000"},
        {{"--window-id", "4294967296"}, "4294967296"},
        {{"-window-id"}, "--window-id needs a value"},
        {{"-window"}, "-window"},
        {{"--root=1"}, "--root takes no value"},
        {{"--png", "a.png", "--dpi", "47"}, "--dpi wants a whole number from 48 to 480, not '47'"},
        {{"--window", "--dpi=481"}, "'481'"},
        {{"--root", "--dpi", "96.5"}, "'96.5'"},
        {{"--fullscreen", "--dpi", ""}, "--dpi wants"},
        {{"--fullscreen", "--dpi"}, "--dpi needs a value"},
        {{"--dpi", "96"}, "--dpi is only for --png, --window, --fullscreen, --wallpaper and --root"},
        {{"--print", "--dpi", "96"}, "--dpi is only for"},
        {{"--fullscreen", "--geometry", "800x600"}, "--geometry is only for --png and --window"},
        {{"--fullscreen", "--window"}, "choose one of"},
        {{"--fullscreen", "--root"}, "choose one of"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--wallpaper", "--fullscreen"}, "choose one of"},
        {{"--wallpaper", "--geometry", "800x600"}, "--geometry is only for --png and --window"},
        {{"--wallpaper=1"}, "--wallpaper takes no value"},
        {{"--window", "--display-server", "mir"}, "--display-server wants wayland or x11, not 'mir'"},
        {{"--window", "--display-server=Wayland"}, "'Wayland'"},
        {{"--window", "--display-server="}, "--display-server wants"},
        {{"--fullscreen", "--display-server"}, "--display-server needs a value"},
        {{"--display-server", "x11"}, "--display-server is only for --window, --fullscreen and --wallpaper"},
        {{"--root", "--display-server", "x11"}, "--display-server is only for"},
        {{"--png", "a.png", "--display-server", "wayland"}, "--display-server is only for"},
    };
    for (const Case& c : cases) {
        const std::string context = joined(c.arguments);
        const ParsedOptions parsed = parse(c.arguments);
        // An assertion, so the test ends at the first bad line that is accepted; the checks below
        // need an error to look at.
        ASSERT_NE(parsed.error, "") << context;
        // rfind with position 0 can match only at the start, so this tests for a prefix without
        // searching the rest.
        EXPECT_EQ(parsed.error.rfind("brinewhistle: ", 0), 0u) << parsed.error;
        EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << context << " -> " << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

TEST(ProgramOptions, AcceptsThePixelModesAndTheHackWindowOptions) {
    struct Case {
        std::initializer_list<std::string_view> arguments;
        RunMode mode;
        // These stay at 1920 by 1080 unless --geometry is given, even in modes that refuse that
        // option.
        int32_t width, height;
        std::optional<std::string> font;
        // Given in decimal or in hexadecimal, with 0x or 0X and leading zeros allowed: "0X00FF" is
        // 255. The largest is 0xffffffff.
        std::optional<uint32_t> windowId;
        int32_t ticks;
    };
    // --window-id chooses the Hack mode by itself and may also stand next to --root, unlike two
    // different modes, which are refused. The --geometry limit of 16384 holds for each side and is
    // tried on both.
    const Case cases[] = {
        {{"--png", "a.png"}, RunMode::Png, 1920, 1080, {}, {}, 0},
        {{"--png=out/b.png", "--geometry", "640x480", "--ticks", "30", "--seed", "4", "--font", "monospace:bold",
          "--fish", "2", "--no-water"},
         RunMode::Png, 640, 480, "monospace:bold", {}, 30},
        {{"--png", "c.png", "--geometry=16384X1"}, RunMode::Png, 16384, 1, {}, {}, 0},
        {{"--png", "c.png", "--geometry", "1x16384"}, RunMode::Png, 1, 16384, {}, {}, 0},
        {{"--window"}, RunMode::Window, 1920, 1080, {}, {}, 0},
        {{"--window", "--geometry", "800x600", "--font=DejaVu Sans:bold"}, RunMode::Window, 800, 600,
         "DejaVu Sans:bold", {}, 0},
        {{"--root"}, RunMode::Hack, 1920, 1080, {}, {}, 0},
        {{"-root", "--fish", "0", "--no-water", "--font", "/usr/share/fonts/x.ttf"}, RunMode::Hack, 1920, 1080,
         "/usr/share/fonts/x.ttf", {}, 0},
        {{"--window-id", "12345"}, RunMode::Hack, 1920, 1080, {}, 12345u, 0},
        {{"--window-id=0x1a00003"}, RunMode::Hack, 1920, 1080, {}, 0x1a00003u, 0},
        {{"-window-id", "0X00FF"}, RunMode::Hack, 1920, 1080, {}, 0xFFu, 0},
        {{"-window-id", "0xffffffff", "--root"}, RunMode::Hack, 1920, 1080, {}, 0xFFFFFFFFu, 0},
        {{"--fullscreen", "--font", "monospace:bold", "--exit-on-esc"}, RunMode::FullScreen, 1920, 1080,
         "monospace:bold", {}, 0},
        {{"--wallpaper", "--font", "monospace:bold", "--fish", "20"}, RunMode::Wallpaper, 1920, 1080, "monospace:bold",
         {}, 0},
    };
    for (const Case& c : cases) {
        const std::string context = joined(c.arguments);
        const ParsedOptions parsed = parse(c.arguments);
        EXPECT_EQ(parsed.error, "") << context;
        const ProgramOptions& o = parsed.options;
        EXPECT_EQ(o.mode, c.mode) << context;
        EXPECT_EQ(o.width, c.width) << context;
        EXPECT_EQ(o.height, c.height) << context;
        EXPECT_EQ(o.font, c.font) << context;
        EXPECT_EQ(o.windowId, c.windowId) << context;
        EXPECT_EQ(o.ticks, c.ticks) << context;
    }
    EXPECT_EQ(parse({"--png", "out/b.png"}).options.pngFile, "out/b.png");
    // Without --dpi the value stays unset instead of taking a default number, so later code can
    // tell that nobody asked for one.
    EXPECT_EQ(parse({"--png", "a.png"}).options.dpi, std::nullopt);
    // 48 and 480 are the ends of the accepted range and are both taken. The pairs hold vectors,
    // which own their elements; an initializer_list would only point at an array that may be gone.
    for (const auto& [arguments, dpi] : {std::pair{std::vector<std::string_view>{"--png", "a.png", "--dpi", "48"}, 48},
                                         std::pair{std::vector<std::string_view>{"--window", "--dpi=480"}, 480},
                                         std::pair{std::vector<std::string_view>{"--fullscreen", "--dpi", "192"}, 192},
                                         std::pair{std::vector<std::string_view>{"-root", "--dpi", "144"}, 144}}) {
        EXPECT_EQ(parseOptions(arguments).options.dpi, dpi) << arguments[0];
    }
    EXPECT_EQ(parse({"--wallpaper", "--dpi", "120"}).options.dpi, 120);
    // The size alone cannot show whether it was asked for, since asking for 1920x1080 gives the
    // same numbers as the default. This flag can.
    EXPECT_FALSE(parse({"--window"}).options.geometryGiven);
    EXPECT_TRUE(parse({"--window", "--geometry", "300x200"}).options.geometryGiven);
}

TEST(ProgramOptions, TheHackTakesItsWindowFromXScreenSaverFirst) {
    struct Case {
        // Null means the variable is not set, which is what getenv returns then.
        const char* environment;
        std::optional<uint32_t> option;
        std::optional<uint32_t> chosen;
        bool error;
    };
    // The environment goes before the option: with 0x2c00007 set, the 77 is ignored. The next row
    // holds the same window in decimal, 46137351. A value that cannot be read is an error even
    // with a usable option beside it, so there is no quiet fall back to another window.
    const Case cases[] = {
        {nullptr, {}, {}, false},           // the root window
        {"", {}, {}, false},                // set but empty: as unset
        {nullptr, 77u, 77u, false},
        {"0x2c00007", 77u, 0x2c00007u, false},
        {"46137351", {}, 46137351u, false},
        {"window", 77u, {}, true},
        {"0", {}, {}, true},
    };
    for (const Case& c : cases) {
        // Filled in by hand instead of parsed, so this test depends on chooseHackWindow alone.
        ProgramOptions options;
        options.mode = RunMode::Hack;
        options.windowId = c.option;
        const HackWindowChoice choice = chooseHackWindow(c.environment, options);
        // A std::string must not be built from a null pointer, so the unset case gets a text of
        // its own.
        const std::string context = c.environment ? c.environment : "(unset)";
        EXPECT_EQ(!choice.error.empty(), c.error) << context;
        if (c.error) {
            // The user may never have set the variable knowingly, so the message has to name it.
            // The window id means nothing after an error and is not compared.
            EXPECT_NE(choice.error.find("XSCREENSAVER_WINDOW"), std::string::npos) << choice.error;
            continue;
        }
        EXPECT_EQ(choice.windowId, c.chosen) << context;
    }
}

TEST(ProgramOptions, HelpSaysWhatMattersOnItsFirstScreen) {
    const std::string help = helpText();
    std::string firstScreen;
    size_t at = 0;
    // Takes up to 24 lines, the height of a classic terminal. The loop ends early if the text
    // does, which npos in at stands for.
    for (int line = 0; line < 24 && at != std::string::npos; ++line) {
        const size_t end = help.find('\n', at);
        // The + 1 keeps the newline. When no newline is left, npos as the length takes all the
        // rest.
        firstScreen += help.substr(at, end == std::string::npos ? end : end - at + 1);
        at = end == std::string::npos ? end : end + 1;
    }
    // Every way to run it, and what the pixel modes are, before the first screen ends.
    for (const char* needed : {"terminal", "--window", "--fullscreen", "--root", "--png", "--print", "--gallery",
                               "--fish", "--exit-on-esc", "--dpi", "settings.ini", "lock-command", "Exit status"}) {
        EXPECT_NE(firstScreen.find(needed), std::string::npos) << needed;
    }
    size_t start = 0;
    while (start < help.size()) {
        const size_t end = help.find('\n', start);
        // Counts bytes without the newline. 79 keeps the last column of an 80-column terminal
        // free, where some terminals would wrap.
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
        start = end + 1;
    }
}

TEST(ProgramOptions, HelpDescribesEveryOption) {
    const std::string help = helpText();
    // A list kept by hand, so a new option has to be added here too. It also holds names that are
    // not options: environment variables, the keys of the stored settings, and the exit status.
    for (const char* option : {"--fish", "--no-water", "--exit-on-esc", "--seed", "--print", "--size", "--ticks",
                               "--colors", "--gallery", "--help", "--version", "--png", "--geometry", "--font",
                               "--window", "--root", "-root", "--window-id", "XSCREENSAVER_WINDOW", "nbpoisson", "sansEau", "exitOnlyOnESC",
                               "XDG_CONFIG_HOME", "COLORTERM", "NO_COLOR", "terminfo", "--dpi", "--fullscreen", "Xft.dpi",
                               "Exit status", "128 + ", "--wallpaper", "--display-server", "WAYLAND_DISPLAY",
                               "WAYLAND_SOCKET"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

TEST(ProgramOptions, TakesTheDisplayServerForTheWindowModes) {
    // Unset is not an error: it is the same empty value that planDisplayServers takes when no
    // server is forced.
    EXPECT_EQ(parse({"--window"}).options.displayServer, std::nullopt);
    EXPECT_EQ(parse({"--window", "--display-server", "wayland"}).options.displayServer, DisplayServer::Wayland);
    EXPECT_EQ(parse({"--display-server=x11", "--fullscreen"}).options.displayServer, DisplayServer::X11);
    // Given twice, the last one counts, as with --fish. The row before shows that the option may
    // also come ahead of its mode.
    EXPECT_EQ(parse({"--wallpaper", "--display-server", "x11", "--display-server", "wayland"}).options.displayServer,
              DisplayServer::Wayland);
}

TEST(ProgramOptions, OverridesApplyOnlyToWhatWasGiven) {
    // In the order nbpoisson, sansEau, exitOnlyOnESC. The 5000 is unlike any default a fresh
    // ProgramOptions could bring in, so it shows that the stored value came through.
    const common::SaverSettings stored{5000, 0, 0};
    ProgramOptions none;
    const common::SaverSettings unchanged = applyOverrides(stored, none);
    EXPECT_EQ(unchanged.nbpoisson, 5000);
    EXPECT_EQ(unchanged.sansEau, 0);
    EXPECT_EQ(unchanged.exitOnlyOnESC, 0);

    ProgramOptions all;
    // 0 is a number of fish like any other and has to replace the 5000. Code that tested the value
    // instead of whether the option is present would lose it.
    all.fish = 0;
    all.noWater = true;
    all.exitOnEsc = true;
    const common::SaverSettings changed = applyOverrides(stored, all);
    EXPECT_EQ(changed.nbpoisson, 0);
    EXPECT_EQ(changed.sansEau, 1);
    EXPECT_EQ(changed.exitOnlyOnESC, 1);

    // Flags can only switch a stored setting on, never off.
    const common::SaverSettings on = applyOverrides(common::SaverSettings{6, 1, 1}, none);
    EXPECT_EQ(on.sansEau, 1);
    EXPECT_EQ(on.exitOnlyOnESC, 1);
}

TEST(ProgramOptions, ErrorsEscapeControlBytesAndCutLongValues) {
    // Declared before the table, whose views point into it. Its digits also overflow the number,
    // so the value is refused and has to be quoted in the error.
    const std::string digits(65000, '7');
    struct Case {
        std::vector<std::string_view> arguments;
        const char* mentions;
    };
    // The expected texts hold a real backslash, "\\x1b", where the argument holds the single byte
    // 0x1b. Printable characters such as "[31m" stay as they are, since without the escape byte a
    // terminal shows them as plain text. A long value is cut, and its full length is stated: 65000
    // bytes.
    const Case cases[] = {
        {{"--window", "--geometry", "\x1b[31mRED"}, "'\\x1b[31mRED'"},
        {{"--\x07\x1b]0;title\x07"}, "'--\\x07\\x1b]0;title\\x07'"},
        {{"--fish", digits}, "... (65000 bytes)'"},
        {{"stray\xff\n"}, "'stray\\xff\\x0a'"},
    };
    for (const Case& c : cases) {
        const ParsedOptions parsed = parseOptions(c.arguments);
        EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << parsed.error;
        // The whole message stays short, however long the value: 65000 digits must not fill the
        // terminal.
        EXPECT_LT(parsed.error.size(), 200u) << parsed.error;
        for (const char byte : parsed.error) {
            // Where char is signed, 0xff is -1 and fails the first half; where it is unsigned, it
            // fails the second. The cast to unsigned char makes the message say 255 in both cases.
            EXPECT_TRUE(byte >= 0x20 && byte < 0x7f) << "byte " << int(static_cast<unsigned char>(byte));
        }
    }
}

}  // namespace
}  // namespace bw::main

namespace bw::main {
namespace {

// --idle and --lock each choose the full-screen mode by themselves. They may be combined with each
// other and with --fullscreen, but not with another mode such as --window or --wallpaper.
TEST(ProgramOptions, IdleAndLockAreTheFullScreenSavers) {
    struct Case {
        std::initializer_list<std::string_view> arguments;
        // Unset when only --lock is given: locking does not bring an idle time with it.
        std::optional<int32_t> idle;
        bool lock;
        std::string error;  // the start of the one line, or "" when accepted
    };
    // Both ends of the range, 1 and 32767, are accepted, and 0 and 32768 just outside it are
    // refused. A unit as in "5m" is refused too, instead of being read as 5. --geometry stays
    // refused here because the mode is still full screen.
    const Case cases[] = {
        {{"--idle", "300"}, 300, false, ""},
        {{"--idle=1", "--fullscreen"}, 1, false, ""},
        {{"--idle", "32767", "--lock", "--exit-on-esc", "--display-server", "wayland"}, 32767, true, ""},
        {{"--lock"}, std::nullopt, true, ""},
        {{"--fullscreen", "--lock", "--dpi", "120"}, std::nullopt, true, ""},
        {{"--idle", "0"}, std::nullopt, false, "brinewhistle: --idle wants a whole number from 1 to 32767, not '0'"},
        {{"--idle", "32768"}, std::nullopt, false, "brinewhistle: --idle wants a whole number from 1 to 32767"},
        {{"--idle", "5m"}, std::nullopt, false, "brinewhistle: --idle wants a whole number"},
        {{"--idle"}, std::nullopt, false, "brinewhistle: --idle needs a value"},
        {{"--lock=yes"}, std::nullopt, false, "brinewhistle: --lock takes no value"},
        {{"--lock", "--window"}, std::nullopt, false, "brinewhistle: choose one of"},
        {{"--idle", "60", "--wallpaper"}, std::nullopt, false, "brinewhistle: choose one of"},
        {{"--idle", "60", "--geometry", "800x600"}, std::nullopt, false, "brinewhistle: --geometry is only for"},
    };
    for (const Case& c : cases) {
        const std::string context = joined(c.arguments);
        const ParsedOptions parsed = parse(c.arguments);
        if (!c.error.empty()) {
            // Only the start has to match, so a row may leave out the rest of the message. The
            // options are not looked at after an error.
            EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << context << ": " << parsed.error;
            continue;
        }
        EXPECT_EQ(parsed.error, "") << context;
        // The same mode for every accepted row, although some of them never name --fullscreen.
        EXPECT_EQ(parsed.options.mode, RunMode::FullScreen) << context;
        EXPECT_EQ(parsed.options.idleSeconds, c.idle) << context;
        EXPECT_EQ(parsed.options.lock, c.lock) << context;
    }
}

}  // namespace
}  // namespace bw::main
