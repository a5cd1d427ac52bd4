/*
 * Checks the credits text's exact length, its line breaks and the words on its lines. The line
 * tests cut the text with splitOnCrLf and stop unless there are five lines, so the indexing after
 * that stays in bounds.
 */
#include "shell/windows_rules/credits_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw::windows_rules {
namespace {

// Keeps whatever follows the last CR LF, even when empty: "a\r\n" gives "a" and "", so a trailing
// break would show up as a sixth line.
std::vector<std::string> splitOnCrLf(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find("\r\n", start);
        lines.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return lines;
        start = at + 2;
    }
}

TEST(CreditsText, HasItsExactLength) {
    EXPECT_EQ(kCreditsText.size(), kCreditsTextLength);
    EXPECT_EQ(kCreditsText.size(), 208u);
}

TEST(CreditsText, IsFiveCrLfLinesWithoutATrailingBreak) {
    const std::vector<std::string> lines = splitOnCrLf(kCreditsText);
    ASSERT_EQ(lines.size(), 5u);
    for (const std::string& line : lines) {
        EXPECT_FALSE(line.empty());
        // A lone CR or LF would break the line where the control does not expect it.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
    // The offset cannot wrap below zero here: five lines mean at least four breaks, so eight
    // characters.
    EXPECT_NE(kCreditsText.substr(kCreditsText.size() - 2), "\r\n");
}

TEST(CreditsText, LinesSayWhatTheyShould) {
    const std::vector<std::string> lines = splitOnCrLf(kCreditsText);
    ASSERT_EQ(lines.size(), 5u);
    struct Case {
        size_t line;
        std::string_view mustContain;
    };
    const Case cases[] = {
        {0, "brinewhistle"}, {0, "Windows"}, {0, "V1.3"}, {0, "the brinewhistle team"},
        {1, "brinewhistle"}, {3, "the brinewhistle team"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(lines[c.line].find(c.mustContain), std::string::npos) << "line " << c.line + 1 << ": " << c.mustContain;
    }
    // The address lines are one space and then the address, nothing else.
    for (size_t index : {size_t{2}, size_t{4}}) {
        const std::string& line = lines[index];
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(line.rfind(" https://brinewhistle.example/", 0), 0u) << line;
        // Starting at 1 skips the leading space, so a space found here would be a second one.
        EXPECT_EQ(line.find(' ', 1), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace bw::windows_rules
