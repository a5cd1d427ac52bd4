// How --lock locks: through the compositor's ext-session-lock, where the saver's own
// surfaces become the lock and a password ends it; or, where no desktop lets another
// program hold the lock (GNOME, KDE, X11), not at all, with a line saying to use the
// desktop's own lock, except that the idle saver then asks logind to lock the session as
// it starts, so the desktop's own lock is under it. Plain logic, so tests can state it.
#pragma once

#include <string>

namespace bw::lock {

enum class LockMethod { None, SessionLock, Logind };

struct LockOffer {
    bool asked = false;        // --lock
    bool idle = false;         // --idle
    bool onWayland = false;    // else an X display
    bool sessionLock = false;  // the compositor offers ext_session_lock_manager_v1 (and it is built)
    bool pamBuilt = false;     // this build checks passwords through PAM
    bool busBuilt = false;     // this build speaks D-Bus (to logind)
};

struct LockPlan {
    LockMethod method = LockMethod::None;
    // One line to say before anything else, or empty.
    std::string message;
    // Not 0: the program ends at once with this status after the line.
    int errorStatus = 0;
};

LockPlan planLock(const LockOffer& offer);

}  // namespace bw::lock
