/*
 * Checks how the settings text becomes three integers, which warnings it gives, and where the
 * settings file is looked for. parseSettingsText takes the text, a file name used in the warnings,
 * and a vector that receives them; most tests compare both the settings and that vector. Expected
 * lists nbpoisson, sansEau and exitOnlyOnESC in that order, with 6, 0 and 0 as the defaults. The
 * decoding to UTF-8 and the choice of path are also tested on their own, through
 * settingsTextAsUtf8 and settingsFilePath, and no test here opens a file.
 */
#include "shell/common/ini_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/expect_settings.h"
#include "support/utf16.h"

namespace bw {
namespace {

TEST(IniSettings, ReadsTheParamSection) {
    struct Case {
        const char* name;
        const char* text;
        Expected expected;
    };
    // Each of these texts must parse without a warning, even the empty one and the one holding
    // only comments, which have no [param] section. Numbers are not clamped or turned into flags
    // here: 5000, -3 and 2 come back as written.
    const Case cases[] = {
        {"empty file keeps every default", "", {6, 0, 0}},
        {"all three keys", "[param]\nnbpoisson=12\nsansEau=1\nexitOnlyOnESC=1\n", {12, 1, 1}},
        {"missing keys keep their defaults", "[param]\nsansEau=1\n", {6, 1, 0}},
        {"values read as stored, however large or negative", "[param]\nnbpoisson=5000\nsansEau=-3\n", {5000, -3, 0}},
        {"keys outside [param] are ignored", "nbpoisson=1\n[other]\nnbpoisson=2\n[param]\nsansEau=1\n[x]\nnbpoisson=3\n",
         {6, 1, 0}},
        {"names match without regard to case", "[PARAM]\nNbPoisson=4\nEXITONLYONESC=2\n", {4, 0, 2}},
        {"spaces, tabs, CRLF and a plus sign", "  [ param ]  \r\n\tnbpoisson \t=  +9 \r\n", {9, 0, 0}},
        {"CR-only line ends", "[param]\rnbpoisson = 2\rsansEau=1\r", {2, 1, 0}},
        {"CR, LF and CRLF mixed", "; note\r[param]\nnbpoisson=3\r\nexitOnlyOnESC=1\r", {3, 0, 1}},
        {"comments and blank lines", "; note\n# note\n\n[param]\n\nnbpoisson = 7 ; seven\n", {7, 0, 0}},
        {"a file of comments only", "; nothing set yet\n\n# really\n", {6, 0, 0}},
        {"unknown keys of other sections are theirs", "[param]\nsansEau=1\n[display]\ncolour=red\n", {6, 1, 0}},
        {"the last of repeated keys wins", "[param]\nnbpoisson=1\nnbpoisson=2\n", {2, 0, 0}},
        {"a byte-order mark before the section", "\xEF\xBB\xBF[param]\nnbpoisson=3\n", {3, 0, 0}},
        {"the last line needs no line break", "[param]\nexitOnlyOnESC=1", {6, 0, 1}},
        {"a line without '=' is skipped", "[param]\nnbpoisson\nsansEau=1\n", {6, 1, 0}},
        {"the 32-bit extremes", "[param]\nnbpoisson=2147483647\nsansEau=-2147483648\n", {2147483647, INT32_MIN, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        expectSettings(common::parseSettingsText(c.text, "settings.ini", warnings), c.expected, c.name);
        EXPECT_TRUE(warnings.empty()) << c.name << ": " << (warnings.empty() ? "" : warnings.front());
    }
}

TEST(IniSettings, ANonIntegerValueWarnsOnceAndKeepsTheDefault) {
    // Each value breaks the integer rule in its own way: no digits, trailing text, a second sign,
    // an inner space, or a number out of range. -2147483649 is one below the smallest 32-bit
    // integer, which the test above accepts.
    const char* const badValues[] = {"abc", "", "6.5", "12fish", "0x10", "99999999999", "-2147483649", "+-3", "--3", "1 2"};
    for (const char* value : badValues) {
        std::vector<std::string> warnings;
        const std::string text = std::string("[param]\nsansEau=1\nnbpoisson=") + value + "\n";
        const common::SaverSettings settings = common::parseSettingsText(text, "/home/u/.config/brinewhistle/settings.ini", warnings);
        expectSettings(settings, {6, 1, 0}, value);
        // This has to be an ASSERT, because front() on an empty vector is undefined.
        ASSERT_EQ(warnings.size(), 1u) << value;
        const std::string& line = warnings.front();
        EXPECT_NE(line.find("/home/u/.config/brinewhistle/settings.ini"), std::string::npos) << line;
        EXPECT_NE(line.find("nbpoisson"), std::string::npos) << line;
        // The quotes are part of the search, so the empty value must show up as "" in the warning.
        EXPECT_NE(line.find(std::string("\"") + value + "\""), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line: " << line;
    }
    // A bad value after a good one brings back the default, not the earlier value.
    std::vector<std::string> warnings;
    expectSettings(common::parseSettingsText("[param]\nexitOnlyOnESC=1\nexitOnlyOnESC=yes\n", "f", warnings), {6, 0, 0},
                   "bad after good");
    EXPECT_EQ(warnings.size(), 1u);
}

// Each case: the warnings a text gives, as pieces each line must hold; "" for none.
TEST(IniSettings, WarnsInOneLineAboutAMissingSectionAndUnknownKeys) {
    struct Case {
        const char* name;
        std::string text;
        Expected expected;
        std::vector<std::vector<std::string>> warnings;
    };
    // Warnings are compared by position, so a bad value must be reported before unknown keys.
    // Unknown keys share one line that names the first three and counts the rest: of a, b, c, d
    // and e, the last two become "and 2 more", and the known sansEau between them is not counted.
    // A repeated key is judged by its last value, so x followed by 4 gives no warning.
    const Case cases[] = {
        {"keys but no [param] section", "nbpoisson=12\nsansEau=1\n", {6, 0, 0}, {{"settings.ini", "no [param] section"}}},
        {"another section only", "[params]\nnbpoisson=12\n", {6, 0, 0}, {{"no [param] section"}}},
        {"a misspelt key", "[param]\nnbpoison=12\n", {6, 0, 0}, {{"settings.ini", "unknown key \"nbpoison\"", "nbpoisson"}}},
        {"several unknown keys in one line", "[param]\na=1\nb=2\nsansEau=1\nc=3\nd=4\ne=5\n", {6, 1, 0},
         {{"unknown keys \"a\", \"b\", \"c\" and 2 more"}}},
        {"a bad value and an unknown key", "[param]\nnbpoisson=many\nfish=3\n", {6, 0, 0},
         {{"nbpoisson = \"many\""}, {"unknown key \"fish\""}}},
        {"only the value that counts is judged", "[param]\nnbpoisson=x\nnbpoisson=4\n", {4, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        expectSettings(common::parseSettingsText(c.text, "/cfg/settings.ini", warnings), c.expected, c.name);
        // The loop below indexes c.warnings by the same i, so the sizes must match before it runs.
        ASSERT_EQ(warnings.size(), c.warnings.size()) << c.name << ": " << (warnings.empty() ? "" : warnings.front());
        for (size_t i = 0; i < warnings.size(); ++i) {
            EXPECT_EQ(warnings[i].find('\n'), std::string::npos) << c.name;
            // rfind with position 0 can match only at the start, so this checks the prefix without
            // searching the whole line.
            EXPECT_EQ(warnings[i].rfind("brinewhistle: ", 0), 0u) << c.name;
            for (const std::string& piece : c.warnings[i]) {
                EXPECT_NE(warnings[i].find(piece), std::string::npos) << c.name << ": " << warnings[i];
            }
        }
    }
}

TEST(IniSettings, WarningsShowFileTextEscapedAndCutShort) {
    struct Case {
        const char* name;
        std::string value;
        std::string shown;  // how the value appears in the warning
    };
    // None of these values is an integer, so each one is quoted in a warning. Escaping works byte
    // by byte, which turns a two-byte character into two \x groups, and a backslash is doubled so
    // that it can't be mistaken for the start of an escape. The NUL row gives its length, 8,
    // because the string would otherwise stop after "12". The long value shows its first 40 bytes
    // and then its full size, 20,000,000 sevens plus the x.
    const Case cases[] = {
        {"an escape sequence", "\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {"a NUL in the middle", std::string("12\0after", 8), "12\\x00after"},
        {"a backslash", "1\\2", "1\\\\2"},
        {"bytes beyond ASCII and C1 controls", "\xc3\xa9\xc2\x9b", "\\xc3\\xa9\\xc2\\x9b"},
        {"a 20 MB value", std::string(20'000'000, '7') + "x", std::string(40, '7') + "... (20000001 bytes)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        common::parseSettingsText("[param]\nsansEau=" + c.value + "\n", "settings.ini", warnings);
        ASSERT_EQ(warnings.size(), 1u) << c.name;
        const std::string& line = warnings.front();
        EXPECT_NE(line.find("\"" + c.shown + "\""), std::string::npos) << c.name << ": " << line;
        // 0 is the default of sansEau. Finding it proves that a NUL or a very long value did not
        // cut off the rest of the message.
        EXPECT_NE(line.find("using 0"), std::string::npos) << c.name << ": the message goes on after the value";
        EXPECT_LT(line.size(), 200u) << c.name;
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and
        // could not be compared with 0x7f as intended.
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7f;
        })) << c.name << ": only printable ASCII";
    }
    // Unknown key names and the file name are shown the same way.
    std::vector<std::string> warnings;
    common::parseSettingsText("[param]\n\x1b[31mred=1\n", "/tmp/\x1b[2J.ini", warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings.front().find("\"\\x1b[31mred\""), std::string::npos) << warnings.front();
    EXPECT_NE(warnings.front().find("/tmp/\\x1b[2J.ini"), std::string::npos) << warnings.front();
}

TEST(IniSettings, ReadsUtf16WithAByteOrderMarkAsUtf8) {
    // The characters beyond ASCII sit in a comment line, so they exercise the decoder without
    // changing the settings.
    const std::u16string text = u"; r\u00e9glages \U0001F41F\r\n[param]\r\nnbpoisson=11\r\nexitOnlyOnESC=1\r\n";
    for (const bool bigEndian : {false, true}) {
        std::vector<std::string> warnings;
        expectSettings(common::parseSettingsText(utf16(text, bigEndian), "settings.ini", warnings), {11, 0, 1},
                       bigEndian ? "UTF-16 BE" : "UTF-16 LE");
        // GoogleTest evaluates the streamed message only on failure, so front() is not called on
        // an empty vector.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    struct Case {
        const char* name;
        std::string bytes;
        std::string utf8;
    };
    // Text without a mark passes through unchanged, even the invalid byte 0xFF. U+1F41F is stored
    // as the units D83D DC1F and must come out as the four bytes F0 9F 90 9F. What can't be
    // decoded, a lone surrogate or a single leftover byte, becomes U+FFFD (EF BF BD), and the text
    // around it is kept. Some literals are split in two because a following "a" would be read as
    // another hex digit of the escape.
    const Case cases[] = {
        {"UTF-8 mark dropped", "\xEF\xBB\xBFx=1", "x=1"},
        {"no mark: as it is", "x=\xFF", "x=\xFF"},
        {"two- and three-byte characters", utf16(u"\u00e9\u20ac", false), "\xC3\xA9\xE2\x82\xAC"},
        {"a surrogate pair", utf16(u"\U0001F41F", true), "\xF0\x9F\x90\x9F"},
        {"a lone surrogate", utf16(std::u16string(1, char16_t{0xD800}) + u"a", false), "\xEF\xBF\xBD" "a"},
        {"half a unit at the end", std::string("\xFF\xFE" "a\0b", 5), "a\xEF\xBF\xBD"},
        {"a mark alone", "\xFE\xFF", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(common::settingsTextAsUtf8(c.bytes), c.utf8) << c.name;
}

TEST(IniSettings, FindsTheFileInTheConfigFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An XDG folder counts only when it is an absolute path; unset, empty and relative values all
    // fall back to .config under the home folder. With no usable home either, the result is an
    // empty path.
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/brinewhistle/settings.ini"},
        {nullptr, "/home/u", "/home/u/.config/brinewhistle/settings.ini"},
        {"", "/home/u", "/home/u/.config/brinewhistle/settings.ini"},
        {"relative/dir", "/home/u", "/home/u/.config/brinewhistle/settings.ini"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::settingsFilePath(c.xdg, c.home), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

}  // namespace
}  // namespace bw
