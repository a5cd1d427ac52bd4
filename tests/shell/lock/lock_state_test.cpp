/*
 * Drives LockState through the compositor's notices and password results, and checks what it
 * answers and what is left to do at the end. Only a right password that arrives while the session
 * is locked gives Unlock. The state also tells whether passwords are accepted, whether the saver
 * must still be held, and how the lock object is to be torn down.
 */
#include "shell/lock/lock_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw::lock {
namespace {

enum class Event { Locked, Finished, Wrong, Right };

LockAction apply(LockState& state, Event event) {
    switch (event) {
        case Event::Locked: return state.locked();
        case Event::Finished: return state.finished();
        case Event::Wrong: return state.passwordChecked(false);
        case Event::Right: return state.passwordChecked(true);
    }
    return LockAction::None;
}

TEST(LockState, OnlyTheRightPasswordWhileLockedUnlocks) {
    using enum Event;
    using A = LockAction;
    struct Case {
        std::string name;
        std::vector<Event> events;
        std::vector<A> actions;
        bool takesPasswords;
        LockTeardown teardown;
    };
    // The expected teardown follows from how far the lock got: Destroy if it was never granted,
    // LeaveLocked while it still holds, Nothing once it was unlocked or ended by the compositor.
    // Finished means Refused before Locked and Ended after it. Once refused, a late Locked is
    // ignored, so the right password after it unlocks nothing.
    const Case cases[] = {
        {"asked, not yet locked: a password cannot unlock", {Right}, {A::None}, false, LockTeardown::Destroy},
        {"locked: a wrong password keeps it", {Locked, Wrong, Wrong}, {A::None, A::None, A::None}, true,
         LockTeardown::LeaveLocked},
        {"locked: the right password unlocks, once", {Locked, Wrong, Right, Right},
         {A::None, A::None, A::Unlock, A::None}, false, LockTeardown::Nothing},
        {"refused by the compositor (another lock client)", {Finished, Locked, Right},
         {A::Refused, A::None, A::None}, false, LockTeardown::Destroy},
        {"granted, then ended by the compositor", {Locked, Finished, Right}, {A::None, A::Ended, A::None}, false,
         LockTeardown::Nothing},
        {"a second locked notice changes nothing", {Locked, Locked, Wrong}, {A::None, A::None, A::None}, true,
         LockTeardown::LeaveLocked},
        {"after the unlock the compositor's end is nothing more", {Locked, Right, Finished},
         {A::None, A::Unlock, A::None}, false, LockTeardown::Nothing},
    };
    for (const Case& c : cases) {
        LockState state;
        // Events and actions are read with the same index, so a row of uneven lengths must stop
        // here.
        ASSERT_EQ(c.events.size(), c.actions.size()) << c.name;
        for (size_t i = 0; i < c.events.size(); ++i) {
            EXPECT_EQ(apply(state, c.events[i]), c.actions[i]) << c.name << ", event " << i + 1;
        }
        EXPECT_EQ(state.takesPasswords(), c.takesPasswords) << c.name;
        EXPECT_EQ(state.teardown(), c.teardown) << c.name;
    }
}

TEST(LockState, HoldsTheSaverUntilTheLockIsOver) {
    LockState state;
    EXPECT_TRUE(state.holding());
    EXPECT_FALSE(state.wasLocked());
    state.locked();
    EXPECT_TRUE(state.holding());
    EXPECT_TRUE(state.wasLocked());
    state.passwordChecked(true);
    EXPECT_FALSE(state.holding());
    // wasLocked() keeps its answer after the unlock, which tells this end apart from the refusal
    // below, where holding() is false as well.
    EXPECT_TRUE(state.wasLocked());

    LockState refused;
    refused.finished();
    EXPECT_FALSE(refused.holding());
    EXPECT_FALSE(refused.wasLocked());
}

}  // namespace
}  // namespace bw::lock
