#include "shell/lock/lock_plan.h"

namespace bw::lock {

LockPlan planLock(const LockOffer& offer) {
    LockPlan plan;
    if (!offer.asked) return plan;
    if (offer.sessionLock) {
        if (offer.pamBuilt) {
            plan.method = LockMethod::SessionLock;
        } else {
            plan.message = "brinewhistle: --lock: this build has no PAM support, so it cannot check a password";
            plan.errorStatus = 2;
        }
        return plan;
    }
    plan.message = std::string("brinewhistle: --lock: ") +
                   (offer.onWayland ? "this compositor lets no other program lock the session (no "
                                      "ext_session_lock_manager_v1)"
                                    : "X11 lets no other program lock the session") +
                   "; use the desktop's own lock";
    if (!offer.idle) {
        plan.errorStatus = 2;
    } else if (!offer.busBuilt) {
        plan.message += " (this build has no D-Bus support to ask logind for it)";
        plan.errorStatus = 2;
    } else {
        plan.method = LockMethod::Logind;
        plan.message += ": the saver asks logind to lock the session as it starts (as loginctl lock-session "
                        "does), so that lock is under it";
    }
    return plan;
}

}  // namespace bw::lock
