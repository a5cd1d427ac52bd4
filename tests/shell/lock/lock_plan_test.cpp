/*
 * Checks how a request to lock is carried out: by the compositor's session lock, by logind, or not
 * at all. planLock turns a LockOffer into a method, an exit status and a one-line message. The
 * session lock comes first, and logind is used only together with idle mode and D-Bus support.
 */
#include "shell/lock/lock_plan.h"

#include <gtest/gtest.h>

#include <string>

namespace bw::lock {
namespace {

TEST(LockPlan, LocksThroughTheCompositorOrSaysToUseTheDesktopsOwn) {
    struct Case {
        std::string name;
        LockOffer offer;
        LockMethod method;
        int status;
        std::string says;  // in the one line ("" for none)
    };
    const LockOffer sway{.asked = true, .onWayland = true, .sessionLock = true, .pamBuilt = true, .busBuilt = true};
    LockOffer swayIdle = sway;
    swayIdle.idle = true;
    // Without PAM no password could be checked, so the plan must refuse even though the compositor
    // offers a session lock.
    LockOffer noPam = sway;
    noPam.pamBuilt = false;
    const LockOffer kwin{.asked = true, .onWayland = true, .pamBuilt = true, .busBuilt = true};
    LockOffer kwinIdle = kwin;
    kwinIdle.idle = true;
    const LockOffer x11{.asked = true, .pamBuilt = true, .busBuilt = true};
    LockOffer x11Idle = x11;
    x11Idle.idle = true;
    LockOffer x11IdleNoBus = x11Idle;
    x11IdleNoBus.busBuilt = false;
    LockOffer notAsked = kwin;
    notAsked.asked = false;
    // Status 2 goes with a lock that was asked for and can't be had. The logind rows succeed with
    // status 0 and still carry a message, so a message alone does not mean failure. Not asking
    // gives no method, no message and status 0.
    const Case cases[] = {
        {"sway: its session lock", sway, LockMethod::SessionLock, 0, ""},
        {"sway with --idle: its session lock", swayIdle, LockMethod::SessionLock, 0, ""},
        {"no PAM in the build: no lock that cannot be opened", noPam, LockMethod::None, 2, "no PAM support"},
        {"KWin alone: the desktop's own lock", kwin, LockMethod::None, 2,
         "no ext_session_lock_manager_v1): use the desktop's own lock"},
        {"KWin with --idle: logind, under the saver", kwinIdle, LockMethod::Logind, 0, "loginctl lock-session"},
        {"X11 alone", x11, LockMethod::None, 2, "X11 lets no other program lock the session: use the desktop's own lock"},
        {"X11 with --idle", x11Idle, LockMethod::Logind, 0, "asks logind to lock the session (as loginctl lock-session does)"},
        {"X11 with --idle, no D-Bus in the build", x11IdleNoBus, LockMethod::None, 2, "no D-Bus support"},
        {"not asked", notAsked, LockMethod::None, 0, ""},
    };
    for (const Case& c : cases) {
        const LockPlan plan = planLock(c.offer);
        EXPECT_EQ(plan.method, c.method) << c.name;
        EXPECT_EQ(plan.errorStatus, c.status) << c.name;
        if (c.says.empty()) {
            // An empty says means that the plan must be silent, not that its message goes
            // unchecked.
            EXPECT_EQ(plan.message, "") << c.name;
        } else {
            EXPECT_NE(plan.message.find(c.says), std::string::npos) << c.name << ": " << plan.message;
            EXPECT_EQ(plan.message.find('\n'), std::string::npos) << c.name;
        }
    }
}

}  // namespace
}  // namespace bw::lock
