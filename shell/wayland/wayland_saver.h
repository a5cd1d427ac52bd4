// The aquarium on a Wayland compositor: the screen saver over every output, the live
// wallpaper under everything, or a window.
#pragma once

#include <memory>
#include <string>

#include "shell/common/saver_settings.h"
#include "shell/posix/posix_options.h"

namespace bw::wl {

class Client;

// The connection WAYLAND_SOCKET hands in, else the one WAYLAND_DISPLAY names; null, with
// one line in error, when none can be made (the caller may then try X11).
std::shared_ptr<Client> connect(std::string& error);

// Each returns the exit status: 0 when the aquarium ends as it should (an exit rule, the
// window closed, SIGTERM or SIGINT), 1 when the compositor cannot be used or goes away,
// 2 when the font cannot be found.
int runFullScreen(Client& client, const PosixOptions& options, const SaverSettings& settings);
int runWallpaper(Client& client, const PosixOptions& options, const SaverSettings& settings);
int runWindow(Client& client, const PosixOptions& options, const SaverSettings& settings);

}  // namespace bw::wl
