// The Wayland client library and the protocol glue wayland-scanner made for this build.
// The layer-shell header is included only by wayland_layer.cpp, cursor shapes' only by
// wayland_cursor_shape.cpp.
#pragma once

#include <wayland-client.h>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
