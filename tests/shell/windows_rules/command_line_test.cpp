#include "shell/windows_rules/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace bw::windows_rules {
namespace {

struct Case {
    const char* commandLine;  // as typed; lower-cased before parsing, as the entry does
    char letter;
    uint64_t handle;
    LaunchMode mode;
    uint64_t owner = 0;  // the configuration's owner window
};

constexpr LaunchMode kBare = LaunchMode::ConfigureWithoutOwner;
constexpr LaunchMode kOwned = LaunchMode::ConfigureOwned;
constexpr LaunchMode kPreview = LaunchMode::Preview;
constexpr LaunchMode kFull = LaunchMode::FullScreen;

const Case kCases[] = {
    // No switch: the configuration dialog without an owner.
    {"", kNoSwitch, 0, kBare},
    {"   ", kNoSwitch, 0, kBare},
    {"hello", kNoSwitch, 0, kBare},
    {"c", kNoSwitch, 0, kBare},
    {"text/", kNoSwitch, 0, kBare},
    {"text-", kNoSwitch, 0, kBare},
    {"/", kNoSwitch, 0, kBare},
    {"-", kNoSwitch, 0, kBare},
    // Configuration owned by the window after the c, or by the active window without one.
    {"/c", 'c', 0, kOwned},
    {"-c", 'c', 0, kOwned},
    {"/C", 'c', 0, kOwned},
    {"  /c", 'c', 0, kOwned},
    {"/c:1234", 'c', 0, kOwned, 1234},
    {"/C:1234", 'c', 0, kOwned, 1234},
    {"/c 1234", 'c', 0, kOwned, 1234},
    {"-c:65792", 'c', 0, kOwned, 65792},
    {"/c:\t77", 'c', 0, kOwned, 77},
    {"/c: 77", 'c', 0, kOwned, 77},
    {"/c:5", 'c', 0, kOwned, 5},
    {"/c:", 'c', 0, kOwned, 0},
    {"/c:abc", 'c', 0, kOwned, 0},
    {"/c:-5", 'c', 0, kOwned, 0},
    {"/c::5", 'c', 0, kOwned, 0},
    {"/c:12ab", 'c', 0, kOwned, 12},
    {"/c:4294967295", 'c', 0, kOwned, 4294967295u},
    {"/c:4294967296", 'c', 0, kOwned, 0},
    {"/c /p 1234", 'c', 0, kOwned, 0},
    // The full-screen saver.
    {"/s", 's', 0, kFull},
    {"-S", 's', 0, kFull},
    {"/a", 'a', 0, kFull},
    {"/x", 'x', 0, kFull},
    {"/1", '1', 0, kFull},
    {"/ s", ' ', 0, kFull},
    {"--c", '-', 0, kFull},
    {"x-y /s", 'y', 0, kFull},
    {"/s /p 1234", 's', 0, kFull},
    {"/s /c", 's', 0, kFull},
    // The preview: a handle needs at least two characters after the p.
    {"/p 1234", 'p', 1234, kPreview},
    {"/P 1234", 'p', 1234, kPreview},
    {"-p 1234", 'p', 1234, kPreview},
    {"/p 1234 /c", 'p', 1234, kPreview},
    {"/p12", 'p', 12, kPreview},
    {"/p\t\t77", 'p', 77, kPreview},
    {"/p 12ab", 'p', 12, kPreview},
    {"/p:1234", 'p', 1234, kPreview},
    {"/P:1234", 'p', 1234, kPreview},
    {"/p: 1234", 'p', 1234, kPreview},
    {"/p:5", 'p', 5, kPreview},
    {"/p:", 'p', 0, kFull},
    {"/p::5", 'p', 0, kFull},
    {"/p:0", 'p', 0, kFull},
    {"/p:4294967296", 'p', 0, kFull},
    {"/p 0001234", 'p', 1234, kPreview},
    {"/p", 'p', 0, kFull},
    {"/p5", 'p', 0, kFull},
    {"/p ", 'p', 0, kFull},
    {"/p 0", 'p', 0, kFull},
    {"/p  ", 'p', 0, kFull},
    {"/p abc", 'p', 0, kFull},
    {"/p -5", 'p', 0, kFull},
    {"/p +5", 'p', 0, kFull},
    // Handles are 32-bit: the largest one is read, anything above is no handle at all.
    {"/p 4294967295", 'p', 4294967295u, kPreview},
    {"/p 4294967296", 'p', 0, kFull},
    {"/p 18446744073709551616", 'p', 0, kFull},
    {"/p 99999999999999999999999999999999999999", 'p', 0, kFull},
    {"/p 00000000000000000000000000000000000042", 'p', 42, kPreview},
};

class CommandLineTable : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTable, GivesLetterHandleAndMode) {
    const Case& c = GetParam();
    const LaunchRequest request = parseCommandLine(lowerAscii(c.commandLine));
    EXPECT_EQ(request.switchLetter, c.letter);
    EXPECT_EQ(request.previewParent, c.handle);
    EXPECT_EQ(request.configOwner, c.owner);
    EXPECT_EQ(launchModeOf(request), c.mode);
}

INSTANTIATE_TEST_SUITE_P(SwitchTable, CommandLineTable, testing::ValuesIn(kCases), [](const auto& info) {
    // The command line itself, made into a test name, with the index keeping names unique.
    std::string name = std::to_string(info.index) + "_";
    for (const char* p = info.param.commandLine; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(CommandLine, NoSwitchLetterCannotComeFromLowerCasedText) {
    for (int c = 0; c < 256; ++c) {
        const std::string text{'/', static_cast<char>(c)};
        EXPECT_NE(parseCommandLine(lowerAscii(text)).switchLetter, kNoSwitch) << c;
    }
}

TEST(CommandLine, LowerAsciiTouchesOnlyCapitals) {
    EXPECT_EQ(lowerAscii("AZaz09/-@[`{\xC4\xE9"), "azaz09/-@[`{\xC4\xE9");
}

TEST(CommandLine, ParsingDoesNotLowerCaseItself) {
    // The entry lower-cases first; an upper-case letter reaching the parser stays as it is.
    EXPECT_EQ(parseCommandLine("/S").switchLetter, 'S');
    EXPECT_EQ(launchModeOf(parseCommandLine("/P 12")), LaunchMode::FullScreen);
}

}  // namespace
}  // namespace bw::windows_rules
