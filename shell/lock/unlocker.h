// What unlocks the locked saver, for the whole program (an idle saver locks many times):
// the password buffer, whose user it is, and the check beside the loop, whose descriptor
// the loop watches for good. Each turn of the loop hands it the prompt: a Return there
// starts a check once the session is locked, and a verdict that came goes back to the
// prompt and to the caller, which unlocks on Accepted.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "shell/lock/password_check.h"
#include "shell/lock/password_prompt.h"
#include "shell/lock/secret_buffer.h"

namespace bw::lock {

class Unlocker {
public:
    Unlocker(Checker checker, std::string user) : user_(std::move(user)), check_(std::move(checker)) {}

    // The buffer could be locked in memory and the check has its descriptor.
    bool usable() const { return secret_.usable() && check_.usable(); }
    int readyFd() const { return check_.readyFd(); }
    SecretBuffer& secret() { return secret_; }
    const std::string& user() const { return user_; }

    // takesPasswords: the session is locked (before that, a Return waits). Returns the
    // verdict of a check that ended, once.
    std::optional<CheckResult> turn(PasswordPrompt& prompt, bool takesPasswords, double nowMs);
    // The saver is over: a check still running is waited for and its verdict dropped, and
    // the password wiped.
    void settle();

private:
    SecretBuffer secret_;
    std::string user_;
    // Last: it is destroyed first, waiting for a check that still reads secret_.
    PasswordCheck check_;
};

// No core dump, and no other process of the user attaching to this one or reading its
// memory: either would reach the password. For as long as the process lives.
void closeToDebuggers();

// The unlocker of the user running the program, checking through PAM.
std::unique_ptr<Unlocker> pamUnlocker();

}  // namespace bw::lock
