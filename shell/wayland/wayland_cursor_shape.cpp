// Built only when wayland-protocols has cursor shapes (see cmake/wayland.cmake).
#include "shell/wayland/wayland_cursor_shape.h"

#include "cursor-shape-v1-client-protocol.h"

namespace bw::wayland {

wp_cursor_shape_manager_v1* bindCursorShape(wl_registry* registry, uint32_t name, uint32_t) {
    // Version 1 names every shape we use; later versions only add shapes.
    return static_cast<wp_cursor_shape_manager_v1*>(wl_registry_bind(registry, name, &wp_cursor_shape_manager_v1_interface, 1));
}

void destroyCursorShape(wp_cursor_shape_manager_v1* manager) { wp_cursor_shape_manager_v1_destroy(manager); }

wp_cursor_shape_device_v1* cursorShapeDevice(wp_cursor_shape_manager_v1* manager, wl_pointer* pointer) {
    return wp_cursor_shape_manager_v1_get_pointer(manager, pointer);
}

void destroyCursorShapeDevice(wp_cursor_shape_device_v1* device) { wp_cursor_shape_device_v1_destroy(device); }

void setDefaultCursor(wp_cursor_shape_device_v1* device, uint32_t serial) {
    wp_cursor_shape_device_v1_set_shape(device, serial, WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_DEFAULT);
}

}  // namespace bw::wayland
