// Built when wayland-protocols has no ext-session-lock: --lock says to use the desktop's own.
#include "shell/wayland/wayland_session_lock.h"

namespace bw::wayland {

bool sessionLockBuilt() { return false; }
ext_session_lock_manager_v1* bindSessionLockManager(wl_registry*, uint32_t, uint32_t) { return nullptr; }
void destroySessionLockManager(ext_session_lock_manager_v1*) {}
std::unique_ptr<SessionLock> SessionLock::request(ext_session_lock_manager_v1*) { return nullptr; }

}  // namespace bw::wayland
