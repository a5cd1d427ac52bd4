// The session lock (ext_session_lock_manager_v1): the saver's surfaces become the lock
// surfaces of every output, and the session stays locked until the password unlocks it,
// whatever becomes of this program (the compositor keeps it locked, for another lock
// client to take over). Bound here, where its protocol header is included, so the rest of
// the front end needs neither that header nor to know whether it was built
// (wayland-protocols before 1.25 lacks it).
#pragma once

#include <cstdint>
#include <memory>

#include "shell/lock/lock_state.h"
#include "shell/wayland/wayland_protocols.h"
#include "shell/wayland/wayland_role.h"

struct ext_session_lock_manager_v1;

namespace bw::wayland {

inline constexpr const char* kSessionLockInterface = "ext_session_lock_manager_v1";

bool sessionLockBuilt();
// Null when this build has no session lock.
ext_session_lock_manager_v1* bindSessionLockManager(wl_registry* registry, uint32_t name, uint32_t version);
void destroySessionLockManager(ext_session_lock_manager_v1* manager);

class SessionLock {
public:
    // Asks the compositor to lock the session; it answers in a later dispatch. Null when
    // there is no manager.
    static std::unique_ptr<SessionLock> request(ext_session_lock_manager_v1* manager);
    // Destroys its object only as the state allows: a session that was locked and not
    // unlocked is left locked.
    virtual ~SessionLock() = default;

    virtual const lock::LockState& state() const = 0;
    // What the compositor's answers since the last call ask for (Refused, Ended), once.
    virtual lock::LockAction takeAction() = 0;
    // The lock surface of this output: configured at the output's size, which its buffers
    // must match exactly. Null once the lock is over.
    virtual std::unique_ptr<SurfaceRole> surfaceFor(wl_surface* surface, wl_output* output, RoleEvents& events) = 0;
    // The password was accepted: unlocks, when the state allows it. True when it did; the
    // caller then makes sure the compositor has the request (a round trip) before it goes.
    virtual bool passwordAccepted() = 0;
};

}  // namespace bw::wayland
