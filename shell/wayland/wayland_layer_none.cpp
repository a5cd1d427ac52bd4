// Built when the layer-shell protocol was not found: every surface is an xdg toplevel.
#include <memory>

#include "shell/wayland/wayland_layer.h"
#include "shell/wayland/wayland_role.h"

namespace bw::wayland {

bool layerShellBuilt() { return false; }

bool layerShellWanted() { return false; }

zwlr_layer_shell_v1* bindLayerShell(wl_registry*, uint32_t, uint32_t) { return nullptr; }

void destroyLayerShell(zwlr_layer_shell_v1*) {}

std::unique_ptr<SurfaceRole> makeLayerRole(Client&, wl_surface*, wl_output*, LayerKind, RoleEvents&) { return nullptr; }

}  // namespace bw::wayland
