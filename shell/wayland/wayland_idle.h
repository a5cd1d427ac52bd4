// The compositor's idle notice (ext_idle_notifier_v1): told when the seat has had no
// input for a while, and when input comes again. The compositor holds it back while an
// idle inhibitor is active on a visible surface (a video playing). Bound here, where its
// protocol header is included, so the rest of the front end needs neither that header nor
// to know whether it was built (wayland-protocols before 1.27 lacks it).
#pragma once

#include <cstdint>
#include <memory>

#include "shell/idle/idle_events.h"
#include "shell/wayland/wayland_protocols.h"

struct ext_idle_notifier_v1;

namespace bw::wayland {

inline constexpr const char* kIdleNotifierInterface = "ext_idle_notifier_v1";

bool idleNotifyBuilt();
// Null when this build has no idle notices.
ext_idle_notifier_v1* bindIdleNotifier(wl_registry* registry, uint32_t name, uint32_t version);
void destroyIdleNotifier(ext_idle_notifier_v1* notifier);

// One notice on the seat: idled once it has had no input for timeoutMs, resumed when
// input comes again, for as long as it lives.
class IdleNotification {
public:
    virtual ~IdleNotification() = default;
};
std::unique_ptr<IdleNotification> watchIdle(ext_idle_notifier_v1* notifier, wl_seat* seat, uint32_t timeoutMs,
                                            idle::IdleEvents& events);

}  // namespace bw::wayland
