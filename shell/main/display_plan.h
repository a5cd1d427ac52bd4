// Which window system the pixel modes that open windows speak: Wayland when a Wayland
// connection is offered, else X11, unless the command line forces one. Plain logic, so
// the order of the attempts can be stated in a table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw::main {

enum class DisplayServer { Wayland, X11 };

// What this build has and what the environment offers.
struct DisplayOffer {
    bool builtWayland = false;
    bool builtX11 = false;
    bool waylandSocket = false;   // WAYLAND_SOCKET set: a connection handed in
    bool waylandDisplay = false;  // WAYLAND_DISPLAY set and not empty
    bool x11Display = false;      // DISPLAY set and not empty
};

struct DisplayPlan {
    // The window systems to try, in order: the first that connects is used.
    std::vector<DisplayServer> tries;
    // Set when nothing can be tried: one line, and the exit status (2 for a window system
    // this build lacks, 1 when there is no display).
    std::string error;
    int errorStatus = 0;
};

DisplayPlan planDisplayServers(std::optional<DisplayServer> forced, const DisplayOffer& offer);

// The --display-server value: "wayland" or "x11".
std::optional<DisplayServer> parseDisplayServer(std::string_view text);

}  // namespace bw::main
