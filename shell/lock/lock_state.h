// The session lock as this program holds it, apart from the protocol's calls: asked for,
// locked (only then are passwords taken), and how it ends. Only a password the check
// accepted while locked unlocks; a refusal, a quit signal, a lost compositor or a crash
// leave the session locked, as the compositor keeps it, for the next lock client to take
// over. Plain logic, so tests can hold every event to that.
#pragma once

namespace bw::lock {

enum class LockAction {
    None,
    Unlock,   // unlock the session and end the saver
    Refused,  // the compositor would not lock (another lock client holds it): end, saying so
    Ended,    // the compositor ended a lock it had granted: unlock our side and end
};

// What the lock object needs when the saver goes: the protocol allows a plain destroy
// only before the session was locked; once locked, only unlock_and_destroy, which must
// not come without the password, so the object is then left to the compositor.
enum class LockTeardown { Destroy, LeaveLocked, Nothing };

class LockState {
public:
    LockAction locked();
    LockAction finished();
    LockAction passwordChecked(bool accepted);

    bool takesPasswords() const { return phase_ == Phase::Locked; }
    // Asked for and not over: the saver keeps showing whatever its exit rules say.
    bool holding() const { return phase_ == Phase::Asked || phase_ == Phase::Locked; }
    bool wasLocked() const { return phase_ != Phase::Asked && phase_ != Phase::Refused; }
    LockTeardown teardown() const;

private:
    enum class Phase { Asked, Locked, Unlocked, Refused, Ended };
    Phase phase_ = Phase::Asked;
};

}  // namespace bw::lock
