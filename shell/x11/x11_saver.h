// The aquarium on an X display: a top-level window of its own, or as an XScreenSaver hack
// in a window that someone else made. Each returns the exit status.
#pragma once

#include "shell/x11/x11_config.h"

namespace bw::x11 {

// A window titled "brinewhistle" that closes on the window manager's close, Escape or q.
int runWindow(const X11Config& config);

// One window over the whole screen, the pointer hidden, that ends as the Windows saver
// does: on a key, a click or a pointer move of more than 5 pixels (only on Escape when
// the settings say so).
int runFullScreen(const X11Config& config);

// The full-screen saver each time the seat has been idle for config.idleSeconds, until a
// signal (which ends it with status 0).
int runIdle(const X11Config& config);
// One showing of the full-screen saver for runIdle.
int showIdleSaver(const X11Config& config);

// The desktop's live background: one window over the whole screen of type
// _NET_WM_WINDOW_TYPE_DESKTOP, kept under all others, that takes no keys and no clicks.
int runWallpaper(const X11Config& config);

// Draws into config.hackWindow, or the root window, until a signal ends it or the window
// is destroyed.
int runHack(const X11Config& config);

}  // namespace bw::x11
