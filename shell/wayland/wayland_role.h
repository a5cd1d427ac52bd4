// What places a surface on screen: a layer-shell surface, an xdg toplevel (full screen or
// a window, with server-side decorations), or a libdecor frame. Each tells the surface
// its configured size and when the compositor closed it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/wayland/wayland_protocols.h"

namespace bw::wayland {

class Client;

class RoleEvents {
public:
    virtual ~RoleEvents() = default;
    // The compositor's size for the surface in logical pixels, already acknowledged;
    // 0 on a side leaves it to us. The next commit must follow it.
    virtual void configured(int32_t width, int32_t height) = 0;
    // The compositor took the surface away (its output went), or the user closed it.
    virtual void compositorClosed() = 0;
};

class SurfaceRole {
public:
    virtual ~SurfaceRole() = default;
    // Called after each of our dispatches: libdecor works through its own.
    virtual void dispatch() {}
    // Whether the compositor's close is the user's (a window or toplevel closed), which
    // ends the program, rather than the output going away (a layer surface).
    virtual bool closedByUser() const { return true; }
    // Whether the surface is committed bare to ask for its first configure (a lock
    // surface has its configure at once, and must not be committed before it).
    virtual bool committedBeforeConfigure() const { return true; }
    // Whether the configured size is a requirement every commit must meet exactly (a lock
    // surface), rather than a size the buffer may fall short of.
    virtual bool sizeIsExact() const { return false; }
};

enum class LayerKind { Overlay, Background };

// An overlay (taking the keyboard) or background surface (no keyboard) on this output,
// covering it whole. Null when layer-shell is absent.
std::unique_ptr<SurfaceRole> makeLayerRole(Client& client, wl_surface* surface, wl_output* output, LayerKind kind,
                                           RoleEvents& events);

// A full-screen xdg toplevel on this output.
std::unique_ptr<SurfaceRole> makeFullScreenToplevel(Client& client, wl_surface* surface, wl_output* output,
                                                    RoleEvents& events);
// A resizable window titled "brinewhistle", decorated by the compositor when it offers
// that, else by libdecor. Null with error when neither can be had.
std::unique_ptr<SurfaceRole> makeWindow(Client& client, wl_surface* surface, int32_t width, int32_t height,
                                        RoleEvents& events, std::string& error);
std::unique_ptr<SurfaceRole> makeLibdecorWindow(Client& client, wl_surface* surface, int32_t width, int32_t height,
                                                RoleEvents& events, std::string& error);

inline constexpr const char* kAppId = "brinewhistle";

}  // namespace bw::wayland
