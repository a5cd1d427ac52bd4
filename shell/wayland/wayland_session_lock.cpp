// Built only when wayland-protocols has ext-session-lock (see cmake/wayland.cmake).
#include "shell/wayland/wayland_session_lock.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "ext-session-lock-v1-client-protocol.h"

namespace bw::wayland {
namespace {

// A lock surface: the compositor sends its size at once, and the surface is committed
// only after that size was acknowledged (committing before is a protocol error).
class LockSurfaceRole : public SurfaceRole {
public:
    LockSurfaceRole(ext_session_lock_surface_v1* role, RoleEvents& events) : role_(role), events_(events) {
        ext_session_lock_surface_v1_add_listener(role_, &kListener, this);
    }
    ~LockSurfaceRole() override { ext_session_lock_surface_v1_destroy(role_); }
    bool closedByUser() const override { return false; }
    bool committedBeforeConfigure() const override { return false; }
    bool sizeIsExact() const override { return true; }

private:
    static const ext_session_lock_surface_v1_listener kListener;
    ext_session_lock_surface_v1* role_;
    RoleEvents& events_;
};

const ext_session_lock_surface_v1_listener LockSurfaceRole::kListener = {
    .configure =
        [](void* data, ext_session_lock_surface_v1* role, uint32_t serial, uint32_t width, uint32_t height) {
            ext_session_lock_surface_v1_ack_configure(role, serial);
            const auto side = [](uint32_t value) { return static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX)); };
            static_cast<LockSurfaceRole*>(data)->events_.configured(side(width), side(height));
        },
};

class ProtocolLock : public SessionLock {
public:
    explicit ProtocolLock(ext_session_lock_manager_v1* manager) : lock_(ext_session_lock_manager_v1_lock(manager)) {
        ext_session_lock_v1_add_listener(lock_, &kListener, this);
    }
    ~ProtocolLock() override {
        if (!lock_) return;
        switch (state_.teardown()) {
            case lock::LockTeardown::Destroy: ext_session_lock_v1_destroy(lock_); break;
            // Our side only: a destroy request would be a protocol error, which the
            // compositor answers by keeping the session locked anyway.
            case lock::LockTeardown::LeaveLocked: wl_proxy_destroy(reinterpret_cast<wl_proxy*>(lock_)); break;
            case lock::LockTeardown::Nothing: break;
        }
    }

    const lock::LockState& state() const override { return state_; }
    lock::LockAction takeAction() override { return std::exchange(action_, lock::LockAction::None); }

    std::unique_ptr<SurfaceRole> surfaceFor(wl_surface* surface, wl_output* output, RoleEvents& events) override {
        if (!lock_ || !state_.holding()) return nullptr;
        return std::make_unique<LockSurfaceRole>(ext_session_lock_v1_get_lock_surface(lock_, surface, output), events);
    }

    bool passwordAccepted() override {
        if (state_.passwordChecked(true) != lock::LockAction::Unlock) return false;
        unlockAndDestroy();
        return true;
    }

private:
    void unlockAndDestroy() {
        ext_session_lock_v1_unlock_and_destroy(lock_);
        lock_ = nullptr;
    }

    static const ext_session_lock_v1_listener kListener;
    ext_session_lock_v1* lock_;
    lock::LockState state_;
    lock::LockAction action_ = lock::LockAction::None;
};

const ext_session_lock_v1_listener ProtocolLock::kListener = {
    .locked = [](void* data, ext_session_lock_v1*) { static_cast<ProtocolLock*>(data)->state_.locked(); },
    .finished =
        [](void* data, ext_session_lock_v1*) {
            auto* self = static_cast<ProtocolLock*>(data);
            self->action_ = self->state_.finished();
            // A lock the compositor granted and now ends (its own way to unlock): the
            // protocol wants it unlocked from our side as well.
            if (self->action_ == lock::LockAction::Ended) self->unlockAndDestroy();
        },
};

}  // namespace

bool sessionLockBuilt() { return true; }

ext_session_lock_manager_v1* bindSessionLockManager(wl_registry* registry, uint32_t name, uint32_t) {
    return static_cast<ext_session_lock_manager_v1*>(
        wl_registry_bind(registry, name, &ext_session_lock_manager_v1_interface, 1));
}

void destroySessionLockManager(ext_session_lock_manager_v1* manager) { ext_session_lock_manager_v1_destroy(manager); }

std::unique_ptr<SessionLock> SessionLock::request(ext_session_lock_manager_v1* manager) {
    if (!manager) return nullptr;
    return std::make_unique<ProtocolLock>(manager);
}

}  // namespace bw::wayland
