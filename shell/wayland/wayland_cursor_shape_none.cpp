// Built when wayland-protocols has no cursor shapes: the compositor keeps its own cursor.
#include "shell/wayland/wayland_cursor_shape.h"

namespace bw::wayland {

wp_cursor_shape_manager_v1* bindCursorShape(wl_registry*, uint32_t, uint32_t) { return nullptr; }
void destroyCursorShape(wp_cursor_shape_manager_v1*) {}
wp_cursor_shape_device_v1* cursorShapeDevice(wp_cursor_shape_manager_v1*, wl_pointer*) { return nullptr; }
void destroyCursorShapeDevice(wp_cursor_shape_device_v1*) {}
void setDefaultCursor(wp_cursor_shape_device_v1*, uint32_t) {}

}  // namespace bw::wayland
