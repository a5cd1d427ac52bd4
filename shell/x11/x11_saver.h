// The aquarium on an X display: a top-level window of its own, or as an XScreenSaver hack
// in a window that someone else made.
#pragma once

#include <string_view>

#include "shell/posix/posix_options.h"
#include "shell/common/saver_settings.h"

namespace bw::x11 {

// The top-level modes take waylandFailure, the line on why Wayland could not be used
// when X11 is the fallback: printed before the X11 line if the X display cannot be
// opened either, so both reasons are told.

// A window titled "brinewhistle" that closes on the window manager's close, Escape or q.
// Returns the exit status.
int runWindow(const PosixOptions& options, const SaverSettings& settings, std::string_view waylandFailure = {});

// One window over the whole screen, the pointer hidden, that ends as the Windows saver
// does: on a key, a click or a pointer move of more than 5 pixels (only on Escape when
// the settings say so). Returns the exit status.
int runFullScreen(const PosixOptions& options, const SaverSettings& settings, std::string_view waylandFailure = {});

// The desktop's live background: one window over the whole screen of type
// _NET_WM_WINDOW_TYPE_DESKTOP, kept under all others, that takes no keys and no clicks.
// SIGTERM and SIGINT end it with status 0. Returns the exit status.
int runWallpaper(const PosixOptions& options, const SaverSettings& settings, std::string_view waylandFailure = {});

// Draws into the window $XSCREENSAVER_WINDOW names, or the one of --window-id, or the
// root window, until a signal ends it or the window is destroyed. Returns the exit status.
int runHack(const PosixOptions& options, const SaverSettings& settings);

}  // namespace bw::x11
