/*
 * Drives IdleGate through sequences of idle, input, inhibitor and saver-end notices and checks the
 * action it answers with. Show starts the saver, Rearm asks for a new idle notice, and None leaves
 * things as they are. The gate remembers whether the saver shows and whether an idle moment is
 * being held back, so each answer depends on the notices before it.
 */
#include "shell/idle/idle_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw::idle {
namespace {

enum class Event { Idled, Resumed, InhibitOn, InhibitOff, SaverEnded };

struct Step {
    Event event;
    IdleAction expected;
};

// resumed() and saverEnded() give no action of their own, so None stands in for them and every
// step can be compared the same way.
IdleAction apply(IdleGate& gate, Event event) {
    switch (event) {
        case Event::Idled: return gate.idled();
        case Event::Resumed: gate.resumed(); return IdleAction::None;
        case Event::InhibitOn: return gate.inhibited(true);
        case Event::InhibitOff: return gate.inhibited(false);
        case Event::SaverEnded: gate.saverEnded(); return IdleAction::None;
    }
    return IdleAction::None;
}

TEST(IdleGate, ShowsOncePerIdleMomentAndNeverWhileInhibited) {
    using enum Event;
    using A = IdleAction;
    struct Case {
        std::string name;
        std::vector<Step> steps;
    };
    // The end of an inhibitor answers Rearm only if an idle notice came while it held and no input
    // followed. It does not answer Show: the saver starts with the next Idled. In the last row the
    // second InhibitOff gives None because the first one already used up the held moment.
    const Case cases[] = {
        {"an idle moment shows the saver; the next one after it ended shows it again",
         {{Idled, A::Show}, {Resumed, A::None}, {SaverEnded, A::None}, {Idled, A::Show}}},
        {"a second notice while it shows is no second saver",
         {{Idled, A::Show}, {Idled, A::None}, {SaverEnded, A::None}, {Idled, A::Show}}},
        {"an inhibitor holds the idle moment back; its end asks for a fresh notice",
         {{InhibitOn, A::None}, {Idled, A::None}, {InhibitOff, A::Rearm}, {Idled, A::Show}}},
        {"input while inhibited ends the held moment: the end of the inhibitor asks nothing",
         {{InhibitOn, A::None}, {Idled, A::None}, {Resumed, A::None}, {InhibitOff, A::None}, {Idled, A::Show}}},
        {"an inhibitor that comes and goes while nothing was held asks nothing",
         {{InhibitOn, A::None}, {InhibitOff, A::None}, {Idled, A::Show}}},
        {"an inhibitor while the saver shows does not end it, nor does its end start another",
         {{Idled, A::Show}, {InhibitOn, A::None}, {InhibitOff, A::None}, {SaverEnded, A::None}, {Idled, A::Show}}},
        {"a second inhibitor notice changes nothing",
         {{InhibitOn, A::None}, {InhibitOn, A::None}, {Idled, A::None}, {InhibitOff, A::Rearm}, {InhibitOff, A::None}}},
    };
    for (const Case& c : cases) {
        // A fresh gate for each row keeps a saver left showing by one row from changing the next.
        IdleGate gate;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(apply(gate, c.steps[i].event), c.steps[i].expected) << c.name << ", step " << i + 1;
        }
    }
}

TEST(IdleGate, SaysWhileTheSaverShows) {
    IdleGate gate;
    EXPECT_FALSE(gate.showing());
    gate.idled();
    EXPECT_TRUE(gate.showing());
    gate.saverEnded();
    EXPECT_FALSE(gate.showing());
}

}  // namespace
}  // namespace bw::idle
