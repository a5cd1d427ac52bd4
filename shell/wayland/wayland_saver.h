// The aquarium on a Wayland compositor: the screen saver over every output, the live
// wallpaper under everything, or a window.
#pragma once

#include <memory>
#include <string>

#include "shell/wayland/wayland_config.h"

namespace bw::wayland {

class Client;

// The connection WAYLAND_SOCKET hands in, else the one WAYLAND_DISPLAY names; null, with
// one line in error, when none can be made (the caller may then try X11).
std::shared_ptr<Client> connect(std::string& error);

// Each returns the exit status: 0 when the aquarium ends as it should (an exit rule, the
// window closed, SIGTERM or SIGINT), 1 when the compositor cannot be used or goes away,
// 2 when the font cannot be found.
int runFullScreen(Client& client, const WaylandConfig& config);
// The full-screen saver (locked with config.lock) each time the seat has been idle for
// config.idleSeconds, until a signal: 1 at once, with one line, when nothing here tells
// when the seat is idle.
int runIdle(Client& client, const WaylandConfig& config);
int runWallpaper(Client& client, const WaylandConfig& config);
int runWindow(Client& client, const WaylandConfig& config);

}  // namespace bw::wayland
