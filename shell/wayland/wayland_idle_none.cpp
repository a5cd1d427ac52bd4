// Built when wayland-protocols has no ext-idle-notify: the compositor's notice is never asked.
#include "shell/wayland/wayland_idle.h"

namespace bw::wayland {

bool idleNotifyBuilt() { return false; }
ext_idle_notifier_v1* bindIdleNotifier(wl_registry*, uint32_t, uint32_t) { return nullptr; }
void destroyIdleNotifier(ext_idle_notifier_v1*) {}
std::unique_ptr<IdleNotification> watchIdle(ext_idle_notifier_v1*, wl_seat*, uint32_t, idle::IdleEvents&) {
    return nullptr;
}

}  // namespace bw::wayland
