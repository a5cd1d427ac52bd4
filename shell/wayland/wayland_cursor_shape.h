// Cursor shapes (wp_cursor_shape_manager_v1): the compositor draws a named cursor from its
// own theme, so a window shows the usual arrow without a cursor theme of ours. Bound here,
// where its protocol header is included, so the rest of the front end needs neither that
// header nor to know whether it was built (wayland-protocols before 1.32 lacks it).
#pragma once

#include <cstdint>

#include "shell/wayland/wayland_protocols.h"

struct wp_cursor_shape_manager_v1;
struct wp_cursor_shape_device_v1;

namespace bw::wayland {

inline constexpr const char* kCursorShapeInterface = "wp_cursor_shape_manager_v1";

// Null when this build has no cursor shapes.
wp_cursor_shape_manager_v1* bindCursorShape(wl_registry* registry, uint32_t name, uint32_t version);
void destroyCursorShape(wp_cursor_shape_manager_v1* manager);
// The pointer's shape device; destroy it before the pointer.
wp_cursor_shape_device_v1* cursorShapeDevice(wp_cursor_shape_manager_v1* manager, wl_pointer* pointer);
void destroyCursorShapeDevice(wp_cursor_shape_device_v1* device);
// The default arrow for the pointer that entered with this serial.
void setDefaultCursor(wp_cursor_shape_device_v1* device, uint32_t serial);

}  // namespace bw::wayland
