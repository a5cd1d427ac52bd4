/*
 * Carries a submitted password from the prompt to the check and the verdict back, one step per
 * turn of the loop.
 */
#include "shell/lock/unlocker.h"

#include <sys/prctl.h>

#include "shell/lock/pam_checker.h"

namespace bw::lock {

std::optional<CheckResult> Unlocker::turn(PasswordPrompt& prompt, bool takesPasswords, double nowMs) {
    if (std::optional<CheckResult> result = check_.take()) {
        prompt.checkDone(result->verdict, result->problem, nowMs);
        return result;
    }
    // takeSubmit() comes last because it gives its true only once: asked earlier, it would use up
    // a Return that must wait for the lock.
    if (!takesPasswords || check_.running() || !prompt.takeSubmit()) return std::nullopt;
    if (check_.start(secret_)) {
        // Wipes the prompt's buffer, so it must follow start().
        prompt.checkStarted();
        return std::nullopt;
    }
    CheckResult failed{CheckVerdict::Unavailable, "no check could start"};
    prompt.checkDone(failed.verdict, failed.problem, nowMs);
    return failed;
}

void Unlocker::settle() {
    check_.discard();
    secret_.clear();
}

void closeToDebuggers() { prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

std::unique_ptr<Unlocker> pamUnlocker() {
    std::string user = sessionUserName();
    return std::make_unique<Unlocker>([user](const char* password) { return checkWithPam(user, password); }, user);
}

}  // namespace bw::lock
