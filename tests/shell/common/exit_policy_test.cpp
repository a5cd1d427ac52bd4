/*
 * Checks when input ends the saver: ExitPolicy turns keys, clicks and pointer moves into a
 * Verdict, and PointerWatch measures the moves alone. Distance is the sum of both axes'
 * differences, and a move counts once that sum passes 5. Both measure from a reference point,
 * which is the first position seen or, for PointerWatch, one given beforehand through startFrom.
 * State carries over from call to call, so the order of steps inside a table row or list matters.
 */
#include "shell/common/exit_policy.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <string>

namespace bw::common {
namespace {

// What a run of events does to the saver, with and without the Escape-only setting.
TEST(ExitPolicy, EndsOnAKeyAClickOrAMoveOfMoreThanFivePixelsUnlessOnlyEscapeDoes) {
    enum class Event { Key, Escape, Button, Move };
    struct Step {
        Event event;
        ScreenPoint at;  // for a move
        Verdict whenAny;
        Verdict whenOnlyEscape;
    };
    // One policy runs through all the rows, so the first Move must stay first: it sets the
    // reference (1000, 800) that the later moves are measured from. (1003, 802) gives 3 + 2 = 5
    // and goes on, (1003, 803) gives 3 + 3 = 6 and ends.
    const Step steps[] = {
        {Event::Move, {1000, 800}, Verdict::GoOn, Verdict::GoOn},  // the first place seen is the reference
        {Event::Move, {1003, 802}, Verdict::GoOn, Verdict::GoOn},  // 5 away
        {Event::Move, {1003, 803}, Verdict::End, Verdict::GoOn},   // 6 away
        {Event::Button, {}, Verdict::End, Verdict::GoOn},
        {Event::Key, {}, Verdict::End, Verdict::GoOn},
        {Event::Escape, {}, Verdict::End, Verdict::End},
    };
    for (const bool onlyEscape : {false, true}) {
        ExitPolicy policy(onlyEscape);
        for (const Step& step : steps) {
            Verdict got = Verdict::GoOn;
            switch (step.event) {
                case Event::Key: got = policy.onKey(false); break;
                case Event::Escape: got = policy.onKey(true); break;
                case Event::Button: got = policy.onButton(); break;
                case Event::Move: got = policy.onPointerMove(step.at); break;
            }
            EXPECT_EQ(got, onlyEscape ? step.whenOnlyEscape : step.whenAny)
                << (onlyEscape ? "only Escape, " : "any input, ") << "event " << static_cast<int>(step.event) << " at "
                << step.at.x << "," << step.at.y;
        }
    }
}

TEST(ExitPolicy, AFirstPlaceFarAwayIsOnlyTheReference) {
    ExitPolicy policy(false);
    EXPECT_EQ(policy.onPointerMove({-1920, 0}), Verdict::GoOn);
    EXPECT_EQ(policy.onPointerMove({-1917, 2}), Verdict::GoOn);
    EXPECT_EQ(policy.onPointerMove({1920, 1080}), Verdict::End);
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so "6 closes"
// becomes "6_closes". Names must also stay distinct after this replacement. The cast is needed
// because isalnum is undefined for negative char values.
const auto kRowName = [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
};

// PointerWatch, which the policy and the Windows saver both measure moves with.
struct PointerStep {
    ScreenPoint at;
    bool closes;
};

struct PointerCase {
    const char* name;
    std::array<PointerStep, 3> steps;
};

// In each row the first point becomes the reference, and a step after a closing one is still
// judged by its own distance. From (100, 100), (97, 97) is 6 away and closes, while (102, 103) is
// 5 away and does not. In the extreme row each axis differs by 4294967295, more than 32-bit signed
// arithmetic can hold.
const PointerCase kPointerCases[] = {
    {"first jump only records", {{{{900, 500}, false}, {{903, 502}, false}, {{903, 503}, true}}}},
    {"3 right 2 down keeps running", {{{{10, 10}, false}, {{13, 12}, false}, {{10, 10}, false}}}},
    {"exactly 5 does not close", {{{{0, 0}, false}, {{5, 0}, false}, {{0, -5}, false}}}},
    {"6 closes", {{{{0, 0}, false}, {{-6, 0}, true}, {{0, 6}, true}}}},
    {"sum of both axes", {{{{100, 100}, false}, {{97, 97}, true}, {{102, 103}, false}}}},
    {"negative desktop coordinates", {{{{-1920, -50}, false}, {{-1917, -47}, true}, {{-1918, -48}, false}}}},
    {"reference stays the first point", {{{{0, 0}, false}, {{4, 0}, false}, {{8, 0}, true}}}},
    {"extreme coordinates do not overflow",
     {{{{INT32_MIN, INT32_MIN}, false}, {{INT32_MAX, INT32_MAX}, true}, {{INT32_MIN, INT32_MIN + 5}, false}}}},
};

class PointerWatchTable : public testing::TestWithParam<PointerCase> {};

TEST_P(PointerWatchTable, ClosesOnlyBeyondFivePixelsFromTheFirstPosition) {
    PointerWatch watch;
    EXPECT_FALSE(watch.seen());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(watch.movedTooFar(GetParam().steps[i].at), GetParam().steps[i].closes) << "step " << i;
        EXPECT_TRUE(watch.seen());
        // Even a move that closes must leave the reference at the first point.
        EXPECT_EQ(watch.reference(), GetParam().steps[0].at);
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, PointerWatchTable, testing::ValuesIn(kPointerCases), kRowName);

TEST(PointerWatch, StartPositionFromTheShownWindowIsTheReference) {
    // The window shows with the pointer at (500, 400): the first move is measured from there.
    PointerWatch watch;
    watch.startFrom({500, 400});
    EXPECT_TRUE(watch.seen());
    EXPECT_FALSE(watch.movedTooFar({503, 402}));
    EXPECT_TRUE(watch.movedTooFar({506, 400}));
    // A jump far away at the first move closes; without the start it would only record.
    PointerWatch jumped;
    jumped.startFrom({500, 400});
    EXPECT_TRUE(jumped.movedTooFar({900, 900}));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(jumped.reference(), (ScreenPoint{500, 400}));
}
}  // namespace
}  // namespace bw::common
