/*
 * Turns the forced choice, the build's abilities and the environment into either a list of window
 * systems to try or an error with its exit status. A forced server returns early with itself as
 * the single try; otherwise Wayland is listed ahead of X11. The caller checks error first, then
 * walks tries in order.
 */
#include "shell/main/display_plan.h"

namespace bw::main {

DisplayPlan planDisplayServers(std::optional<DisplayServer> forced, const DisplayOffer& offer) {
    DisplayPlan plan;
    // The environment is not consulted for a forced server: with DISPLAY unset, "--display-server
    // x11" still yields a try, and the connection attempt reports the failure.
    if (forced == DisplayServer::Wayland) {
        if (!offer.builtWayland) {
            plan.error = "brinewhistle: this build has no Wayland support (--display-server wayland)";
            plan.errorStatus = 2;
        } else {
            plan.tries.push_back(DisplayServer::Wayland);
        }
        return plan;
    }
    if (forced == DisplayServer::X11) {
        if (!offer.builtX11) {
            plan.error = "brinewhistle: this build has no X11 support (--display-server x11)";
            plan.errorStatus = 2;
        } else {
            plan.tries.push_back(DisplayServer::X11);
        }
        return plan;
    }
    // Without WAYLAND_DISPLAY libwayland would try "wayland-0": a leftover socket of another
    // session must not win over the X display this session names.
    if (offer.builtWayland && (offer.waylandSocket || offer.waylandDisplay)) plan.tries.push_back(DisplayServer::Wayland);
    if (offer.builtX11 && offer.x11Display) plan.tries.push_back(DisplayServer::X11);
    if (plan.tries.empty() && !offer.builtWayland && !offer.builtX11) {
        plan.error = "brinewhistle: this build has no X11 or Wayland support, so no window modes";
        plan.errorStatus = 2;
    } else if (plan.tries.empty()) {
        // Names just the variables this build could use: a Wayland-only build speaks of
        // WAYLAND_DISPLAY even when DISPLAY is set.
        plan.error = offer.builtWayland && offer.builtX11
                         ? "brinewhistle: no display: neither WAYLAND_DISPLAY nor DISPLAY is set"
                     : offer.builtWayland ? "brinewhistle: no display: WAYLAND_DISPLAY is not set"
                                          : "brinewhistle: DISPLAY is not set; the window modes need an X display";
        plan.errorStatus = 1;
    }
    return plan;
}

std::optional<DisplayServer> parseDisplayServer(std::string_view text) {
    if (text == "wayland") return DisplayServer::Wayland;
    if (text == "x11") return DisplayServer::X11;
    return std::nullopt;
}

}  // namespace bw::main
