// Built only when wayland-protocols has ext-idle-notify (see cmake/wayland.cmake).
#include "shell/wayland/wayland_idle.h"

#include "ext-idle-notify-v1-client-protocol.h"

namespace bw::wayland {
namespace {

class Notification : public IdleNotification {
public:
    // The listener keeps this object's bare address, so the object must stay where it was built;
    // watchIdle makes it on the heap and it is not moved after. The notifier and the seat must not
    // be null here, which watchIdle sees to.
    Notification(ext_idle_notifier_v1* notifier, wl_seat* seat, uint32_t timeoutMs, idle::IdleEvents& events)
        : notification_(ext_idle_notifier_v1_get_idle_notification(notifier, timeoutMs, seat)), events_(events) {
        ext_idle_notification_v1_add_listener(notification_, &kListener, this);
    }
    // Once the proxy is gone libwayland calls its listener no more, so no callback reaches a
    // destroyed object.
    ~Notification() override { ext_idle_notification_v1_destroy(notification_); }

private:
    static const ext_idle_notification_v1_listener kListener;
    ext_idle_notification_v1* notification_;
    // Borrowed: the receiver must outlive this notice.
    idle::IdleEvents& events_;
};

// Both callbacks run inside a dispatch of the connection and only pass the event on.
const ext_idle_notification_v1_listener Notification::kListener = {
    .idled = [](void* data, ext_idle_notification_v1*) { static_cast<Notification*>(data)->events_.idled(); },
    .resumed = [](void* data, ext_idle_notification_v1*) { static_cast<Notification*>(data)->events_.resumed(); },
};

}  // namespace

bool idleNotifyBuilt() { return true; }

ext_idle_notifier_v1* bindIdleNotifier(wl_registry* registry, uint32_t name, uint32_t) {
    // Version 1's get_idle_notification is the one that honours idle inhibitors.
    return static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
}

void destroyIdleNotifier(ext_idle_notifier_v1* notifier) { ext_idle_notifier_v1_destroy(notifier); }

std::unique_ptr<IdleNotification> watchIdle(ext_idle_notifier_v1* notifier, wl_seat* seat, uint32_t timeoutMs,
                                            idle::IdleEvents& events) {
    // A request on a null proxy would crash, so without either one there is no notice, and the
    // caller gets null.
    if (!notifier || !seat) return nullptr;
    return std::make_unique<Notification>(notifier, seat, timeoutMs, events);
}

}  // namespace bw::wayland
