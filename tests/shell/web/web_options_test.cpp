/*
 * Checks how a page's query string becomes options, and how those become the saver's settings.
 * Each test gives parseWebQuery a string and reads the WebOptions it returns: numbers that stay
 * empty when not given, switches that stay off, and a list of warnings. Some tests pass the
 * options on through webSettings to see the values the saver gets. The tests share no state, so
 * their order does not matter.
 */
#include "shell/web/web_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "shell/common/number_range.h"

namespace bw::web {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(WebOptionsTest, TheCommandLineNamesReadAsTheirOptionsDo) {
    const WebOptions options = parseWebQuery("?fish=3&no-water&seed=18446744073709551615&ticks=40");
    EXPECT_EQ(options.fish, 3);
    EXPECT_TRUE(options.noWater);
    // This is 2^64 - 1, the largest seed; read through a signed 64-bit type it would not fit.
    EXPECT_EQ(options.seed, 18446744073709551615ull);
    EXPECT_EQ(options.ticks, 40);
    EXPECT_FALSE(options.fullRedraw);
    EXPECT_THAT(options.warnings, IsEmpty());
    const common::SaverSettings settings = webSettings(options);
    EXPECT_EQ(settings.nbpoisson, 3);
    EXPECT_EQ(settings.sansEau, 1);
}

// The ends of what a still picture takes; one past them is refused below.
TEST(WebOptionsTest, TicksTakeZeroToTheCap) {
    for (const int32_t ticks : {0, common::kTicksRange.most}) {
        const WebOptions options = parseWebQuery("ticks=" + std::to_string(ticks));
        EXPECT_EQ(options.ticks, ticks);
        EXPECT_THAT(options.warnings, IsEmpty()) << ticks;
    }
    // The cap is pinned as a literal too, because the warnings expected below spell out 100000.
    EXPECT_EQ(common::kTicksRange.most, 100000);
}

TEST(WebOptionsTest, NothingGivenKeepsTheDefaults) {
    for (const char* query : {"", "?", "&&", ";"}) {
        const WebOptions options = parseWebQuery(query);
        EXPECT_FALSE(options.fish) << query;
        EXPECT_FALSE(options.seed) << query;
        EXPECT_FALSE(options.ticks) << query;
        EXPECT_FALSE(options.noWater) << query;
        EXPECT_THAT(options.warnings, IsEmpty()) << query;
        // The parser leaves fish empty; the default of 6 appears only once webSettings fills it
        // in.
        EXPECT_EQ(webSettings(options).nbpoisson, 6);
        EXPECT_EQ(webSettings(options).sansEau, 0);
    }
}

// Each bad value is dropped with one warning naming the parameter, and leaves the rest.
TEST(WebOptionsTest, BadValuesAreIgnoredWithAWarningEach) {
    struct Case {
        const char* query;
        const char* warning;
    };
    // Two rows sit one past a type's end: 2147483648 for a signed 32-bit fish count,
    // 18446744073709551616 for an unsigned 64-bit seed.
    const Case cases[] = {
        {"fish=many", "fish wants a whole number"},
        {"fish=2147483648", "fish wants a whole number"},
        {"fish=", "fish wants a whole number"},
        {"fish=3x", "fish wants a whole number"},
        {"seed=-1", "seed wants a whole number"},
        {"seed=18446744073709551616", "seed wants a whole number"},
        {"ticks=100001", "ticks wants a whole number from 0 to 100000"},
        {"ticks=-5", "ticks wants a whole number from 0 to 100000"},
        {"ticks=1e3", "ticks wants a whole number from 0 to 100000"},
        {"no-water=maybe", "no-water wants nothing, 1 or 0"},
        {"colour=blue", "unknown parameter 'colour'"},
    };
    for (const Case& c : cases) {
        // The good seed comes after the bad value, so it is read only if parsing goes on past the
        // fault.
        const WebOptions options = parseWebQuery(std::string(c.query) + "&seed=5");
        // A fatal check, since the lines below read warnings[0].
        ASSERT_EQ(options.warnings.size(), 1u) << c.query;
        EXPECT_THAT(options.warnings[0], HasSubstr(c.warning)) << c.query;
        EXPECT_THAT(options.warnings[0], HasSubstr("ignored")) << c.query;
        EXPECT_FALSE(options.fish) << c.query;
        EXPECT_FALSE(options.ticks) << c.query;
        EXPECT_FALSE(options.noWater) << c.query;
        // In the seed rows the added seed=5 is a second value for the same name, so it cannot show
        // that other parameters are left alone.
        if (std::string_view(c.query).starts_with("seed")) continue;
        EXPECT_EQ(options.seed, 5u) << c.query;
    }
}

TEST(WebOptionsTest, SwitchesTakeYesAndNoWords) {
    // A bare name and an empty value both mean on, whereas an empty number such as "fish=" is
    // refused.
    for (const char* on : {"no-water", "no-water=", "no-water=1", "no-water=true", "no-water=yes", "no-water=on"}) {
        EXPECT_TRUE(parseWebQuery(on).noWater) << on;
    }
    for (const char* off : {"no-water=0", "no-water=false", "no-water=no", "no-water=off"}) {
        EXPECT_FALSE(parseWebQuery(off).noWater) << off;
    }
    EXPECT_TRUE(parseWebQuery("fullredraw=1").fullRedraw);
}

// The page puts the stored choices first, the address's after them.
TEST(WebOptionsTest, ALaterParameterOverridesAnEarlierOne) {
    // The last value wins for each name separately: fish goes from 9 to 2, and the 0 turns off a
    // switch already turned on.
    const WebOptions options = parseWebQuery("fish=9&no-water&fish=2&no-water=0");
    EXPECT_EQ(options.fish, 2);
    EXPECT_FALSE(options.noWater);
}

TEST(WebOptionsTest, ValuesArePercentDecodedAndEchoedSafely) {
    EXPECT_EQ(parseWebQuery("fish=%31%32").fish, 12);
    // Names are decoded as well as values: %66 is 'f'.
    EXPECT_EQ(parseWebQuery("%66ish=4").fish, 4);
    // A '+' is a space, which no number holds; a '%' without two hex digits stays itself.
    EXPECT_THAT(parseWebQuery("fish=+4").warnings, ElementsAre(HasSubstr("' 4'")));
    EXPECT_THAT(parseWebQuery("fish=4%").warnings, ElementsAre(HasSubstr("'4%'")));
    // Control bytes and a long value come back escaped and cut short.
    const WebOptions hostile = parseWebQuery("fish=%1b%5b2J" + std::string(500, 'x'));
    ASSERT_EQ(hostile.warnings.size(), 1u);
    // The expected text holds a backslash, 'x', '1' and 'b' as four characters, not the escape
    // byte; the decoded '[' is printable and stays as it is.
    EXPECT_THAT(hostile.warnings[0], HasSubstr("\\x1b[2J"));
    EXPECT_LT(hostile.warnings[0].size(), 200u);
}

}  // namespace
}  // namespace bw::web
