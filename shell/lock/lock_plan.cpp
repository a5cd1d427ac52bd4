/*
 * Decides from the offered facts alone how to lock, what to say first and whether to stop. The
 * compositor's own lock is settled first; logind is considered only without it, and only for the
 * idle saver.
 */
#include "shell/lock/lock_plan.h"

namespace bw::lock {

LockPlan planLock(const LockOffer& offer) {
    LockPlan plan;
    if (!offer.asked) return plan;
    if (offer.sessionLock) {
        if (offer.pamBuilt) {
            plan.method = LockMethod::SessionLock;
        } else {
            // Refuses even with --idle and D-Bus present: an offered session lock without PAM
            // never falls back to logind.
            plan.message = "brinewhistle: --lock: this build has no PAM support, so it cannot check a password";
            plan.errorStatus = 2;
        }
        return plan;
    }
    // The shared opening of the line; each branch below completes it.
    plan.message = std::string("brinewhistle: --lock: ") +
                   (offer.onWayland ? "this compositor lets no other program lock the session (it has no "
                                      "ext_session_lock_manager_v1)"
                                    : "X11 lets no other program lock the session");
    if (!offer.idle) {
        plan.message += ": use the desktop's own lock";
        plan.errorStatus = 2;
    } else if (!offer.busBuilt) {
        plan.message += ", and this build has no D-Bus support to ask logind for the desktop's own lock";
        plan.errorStatus = 2;
    } else {
        plan.method = LockMethod::Logind;
        // errorStatus stays 0, so this line is only a notice and the program goes on.
        plan.message += ", so as the saver starts it asks logind to lock the session (as loginctl lock-session "
                        "does), and the desktop's own lock is under the saver";
    }
    return plan;
}

}  // namespace bw::lock
