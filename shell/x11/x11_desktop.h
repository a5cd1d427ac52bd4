// What our windows tell the desktop and learn from it: the DPI to size the characters
// for, whether a window manager runs, the window's names, process and icon, and the
// cursor the full-screen window shows instead of the pointer.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include <optional>

namespace bw::x11 {

// The dpi asked for when given, else Xft.dpi, else the screen's size (see chooseDpi).
int32_t displayDpi(Display* display, std::optional<int32_t> asked);

// Whether an EWMH window manager runs: the root names its check window, and that window
// exists and names itself.
bool windowManagerRuns(Display* display);

// Sets the window's title (WM_NAME, _NET_WM_NAME), WM_CLASS, WM_CLIENT_MACHINE with
// _NET_WM_PID, the fish icon (_NET_WM_ICON) and WM_DELETE_WINDOW.
void describeToDesktop(Display* display, ::Window window);

// Marks the window as the desktop's background: window type _NET_WM_WINDOW_TYPE_DESKTOP,
// state below, sticky and out of the taskbar and pager, and no keyboard input asked for.
// Call before mapping it.
void describeAsDesktop(Display* display, ::Window window);

// A cursor with no visible pixel; the caller frees it.
Cursor invisibleCursor(Display* display, ::Window window);

}  // namespace bw::x11
