/*
 * Moves one lock through its phases as events come and returns what the caller must do. An event
 * that does not fit the current phase changes nothing and gives None, so a repeated finished()
 * reports the end once.
 */
#include "shell/lock/lock_state.h"

namespace bw::lock {

LockAction LockState::locked() {
    if (phase_ == Phase::Asked) phase_ = Phase::Locked;
    return LockAction::None;
}

LockAction LockState::finished() {
    switch (phase_) {
        case Phase::Asked: phase_ = Phase::Refused; return LockAction::Refused;
        case Phase::Locked: phase_ = Phase::Ended; return LockAction::Ended;
        default: return LockAction::None;
    }
}

LockAction LockState::passwordChecked(bool accepted) {
    // A right password alone is not enough: accepted while Asked, or after the lock ended, it
    // unlocks nothing.
    if (!accepted || phase_ != Phase::Locked) return LockAction::None;
    phase_ = Phase::Unlocked;
    return LockAction::Unlock;
}

LockTeardown LockState::teardown() const {
    switch (phase_) {
        case Phase::Asked:
        case Phase::Refused: return LockTeardown::Destroy;
        case Phase::Locked: return LockTeardown::LeaveLocked;
        default: return LockTeardown::Nothing;  // unlock_and_destroy was sent
    }
}

}  // namespace bw::lock
