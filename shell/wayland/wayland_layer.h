// The layer-shell global: bound here, where its protocol header is included, so the rest
// of the front end needs neither that header nor to know whether it was built.
#pragma once

#include <cstdint>

#include "shell/wayland/wayland_protocols.h"

struct zwlr_layer_shell_v1;

namespace bw::wayland {

// Whether this build has the layer-shell protocol.
bool layerShellBuilt();
// Whether to bind it: built, and not switched off for a test.
bool layerShellWanted();
zwlr_layer_shell_v1* bindLayerShell(wl_registry* registry, uint32_t name, uint32_t version);
void destroyLayerShell(zwlr_layer_shell_v1* shell);

}  // namespace bw::wayland
