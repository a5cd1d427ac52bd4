#include "shell/common/exit_policy.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace bw::common
