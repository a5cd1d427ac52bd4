/*
 * Gives a wl_surface the xdg_toplevel role, either full screen on an output or as a window framed
 * by the compositor; without a decoration manager the window is left to libdecor. A size from the
 * compositor arrives in the toplevel's configure, is stored, and reaches RoleEvents when the
 * xdg_surface's configure follows. Without xdg_wm_base both factories return null, and makeWindow
 * also fills in the error.
 */
#include <cstdint>
#include <memory>
#include <string>

#include "shell/wayland/wayland_client.h"
#include "shell/wayland/wayland_role.h"

namespace bw::wayland {
namespace {

// An xdg toplevel: full screen on one output, or a window of our own.
class ToplevelRole : public SurfaceRole {
public:
    // Both listeners get this as their data, so the role must stay at one address while its
    // proxies live. Events is kept by reference and must outlive the role. Nothing here commits
    // the surface, and the compositor sends the first configure only after a commit.
    ToplevelRole(Client& client, wl_surface* surface, RoleEvents& events) : events_(events) {
        xdgSurface_ = xdg_wm_base_get_xdg_surface(client.wmBase(), surface);
        xdg_surface_add_listener(xdgSurface_, &kSurfaceListener, this);
        toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
        xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
        xdg_toplevel_set_app_id(toplevel_, kAppId);
        xdg_toplevel_set_title(toplevel_, kAppId);
    }
    ~ToplevelRole() override {
        // The protocol wants this order: the decoration goes before its toplevel, the toplevel
        // before its xdg_surface. The wl_surface is not destroyed here.
        if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
        xdg_toplevel_destroy(toplevel_);
        xdg_surface_destroy(xdgSurface_);
    }

    xdg_toplevel* toplevel() const { return toplevel_; }
    // Call at most once, before a buffer is attached: the protocol allows one decoration object
    // per toplevel.
    void decorate(zxdg_decoration_manager_v1* manager) {
        decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(manager, toplevel_);
        zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }

private:
    static const xdg_surface_listener kSurfaceListener;
    static const xdg_toplevel_listener kToplevelListener;

    RoleEvents& events_;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    // 0 means that the compositor leaves the size to the client, and is also the value before any
    // configure.
    int32_t width_ = 0;
    int32_t height_ = 0;
};

const xdg_surface_listener ToplevelRole::kSurfaceListener = {
    .configure =
        [](void* data, xdg_surface* surface, uint32_t serial) {
            auto* role = static_cast<ToplevelRole*>(data);
            // Acknowledged first, so that a commit made from within configured() already counts as
            // the answer to this serial.
            xdg_surface_ack_configure(surface, serial);
            role->events_.configured(role->width_, role->height_);
        },
};

const xdg_toplevel_listener ToplevelRole::kToplevelListener = {
    .configure =
        [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
            auto* role = static_cast<ToplevelRole*>(data);
            // Only stored: the xdg_surface's configure closes the sequence. A configure of 1920 by
            // 1080 is thus reported as configured(1920, 1080) once that event comes.
            role->width_ = width;
            role->height_ = height;
        },
    .close = [](void* data, xdg_toplevel*) { static_cast<ToplevelRole*>(data)->events_.compositorClosed(); },
    // Bound at version 2: these two never come.
    .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

}  // namespace

std::unique_ptr<SurfaceRole> makeFullScreenToplevel(Client& client, wl_surface* surface, wl_output* output,
                                                    RoleEvents& events) {
    if (!client.wmBase()) return nullptr;
    auto role = std::make_unique<ToplevelRole>(client, surface, events);
    // With a null output the protocol lets the compositor choose one.
    xdg_toplevel_set_fullscreen(role->toplevel(), output);
    return role;
}

std::unique_ptr<SurfaceRole> makeWindow(Client& client, wl_surface* surface, int32_t width, int32_t height,
                                        RoleEvents& events, std::string& error) {
    if (!client.wmBase()) {
        error = "brinewhistle: the Wayland compositor offers no xdg_wm_base; cannot open a window";
        return nullptr;
    }
    // Without xdg-decoration the compositor draws no frame (GNOME): libdecor draws it.
    if (!client.decorationManager()) return makeLibdecorWindow(client, surface, width, height, events, error);
    auto role = std::make_unique<ToplevelRole>(client, surface, events);
    role->decorate(client.decorationManager());
    return role;
}

}  // namespace bw::wayland
