// Built only when the layer-shell protocol was found (see cmake/wayland.cmake).
#include "shell/wayland/wayland_layer.h"

#include <cstdlib>
#include <cstring>

#include "shell/wayland/wayland_client.h"
#include "shell/wayland/wayland_role.h"
// Its header names a parameter "namespace"; the build renames it.
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace bw::wayland {
namespace {

// Owns the layer surface and passes its events on to RoleEvents, which it only borrows.
class LayerRole : public SurfaceRole {
public:
    LayerRole(zwlr_layer_surface_v1* layer, RoleEvents& events) : layer_(layer), events_(events) {
        zwlr_layer_surface_v1_add_listener(layer_, &kListener, this);
    }
    ~LayerRole() override { zwlr_layer_surface_v1_destroy(layer_); }
    bool closedByUser() const override { return false; }

private:
    static const zwlr_layer_surface_v1_listener kListener;
    zwlr_layer_surface_v1* layer_;
    RoleEvents& events_;
};

const zwlr_layer_surface_v1_listener LayerRole::kListener = {
    .configure =
        [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
            // The acknowledgement goes out before configured(), which may lead to a commit: that
            // commit must follow the ack to count as the answer to this serial.
            zwlr_layer_surface_v1_ack_configure(layer, serial);
            // The protocol's sides are unsigned, ours signed. A value past INT32_MAX, such as
            // 3000000000, becomes 0 (left to us) instead of a negative size; 1920 stays 1920.
            const auto side = [](uint32_t value) { return value > INT32_MAX ? 0 : static_cast<int32_t>(value); };
            static_cast<LayerRole*>(data)->events_.configured(side(width), side(height));
        },
    .closed = [](void* data, zwlr_layer_surface_v1*) { static_cast<LayerRole*>(data)->events_.compositorClosed(); },
};

}  // namespace

bool layerShellBuilt() { return true; }

bool layerShellWanted() {
    // The end-to-end tests take the path of compositors without layer-shell under sway.
    const char* off = std::getenv("BW_TEST_NO_LAYER_SHELL");
    // Only the exact value "1" switches it off; unset, empty or "0" leaves it on.
    return !(off && std::strcmp(off, "1") == 0);
}

zwlr_layer_shell_v1* bindLayerShell(wl_registry* registry, uint32_t name, uint32_t version) {
    // Binding above the version on offer is a protocol error, and 4 is the highest asked for: an
    // offer of 2 binds 2, an offer of 5 binds 4.
    return static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, version < 4 ? version : 4));
}

void destroyLayerShell(zwlr_layer_shell_v1* shell) {
    // The destroy request came with version 3. Sent to an older global it would be a protocol
    // error, so there only the client's own proxy is freed.
    if (zwlr_layer_shell_v1_get_version(shell) >= 3) {
        zwlr_layer_shell_v1_destroy(shell);
    } else {
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell));
    }
}

std::unique_ptr<SurfaceRole> makeLayerRole(Client& client, wl_surface* surface, wl_output* output, LayerKind kind,
                                           RoleEvents& events) {
    if (!client.layerShell()) return nullptr;
    const bool overlay = kind == LayerKind::Overlay;
    zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
        client.layerShell(), surface, output, overlay ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
        overlay ? "brinewhistle" : "wallpaper");
    // From here the role owns the layer surface, and its listener is in place before a configure
    // can be dispatched.
    auto role = std::make_unique<LayerRole>(layer, events);
    // All four edges are anchored because the protocol allows a size of 0 only on a side whose two
    // opposite edges are both anchored.
    zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Size 0 on both sides: the compositor gives the whole output; over panels and their
    // reserved edges as well.
    zwlr_layer_surface_v1_set_size(layer, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer, overlay ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                                                                    : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    // Nothing is committed here: these settings wait for the surface's next commit, the bare one
    // that asks for the first configure.
    return role;
}

}  // namespace bw::wayland
