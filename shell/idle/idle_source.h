// Which of the desktop's idle notices the idle saver waits on, in this order: the
// compositor's ext_idle_notifier_v1 (it honours idle inhibitors, so a playing video keeps
// the saver away), GNOME's idle monitor on the session bus (with GNOME's session
// inhibitors), and on X11 the server's MIT-SCREEN-SAVER notice (which honours
// XScreenSaverSuspend). Plain logic: what is offered in, the source or one line out.
#pragma once

#include <optional>
#include <string>

namespace bw::idle {

enum class IdleSource { WaylandNotifier, GnomeMonitor, X11ScreenSaver };

struct IdleOffer {
    bool onWayland = false;        // else an X display
    bool notifierBuilt = false;    // this build has the ext-idle-notify protocol
    bool waylandNotifier = false;  // the compositor offers ext_idle_notifier_v1
    bool waylandSeat = false;      // ... and a seat to watch
    bool busBuilt = false;         // this build speaks D-Bus
    bool gnomeMonitor = false;     // org.gnome.Mutter.IdleMonitor answers on the session bus
    bool x11ScreenSaver = false;   // the X server has MIT-SCREEN-SAVER
};

struct IdleChoice {
    std::optional<IdleSource> source;
    std::string error;  // when there is none: one line naming what is missing
};

IdleChoice chooseIdleSource(const IdleOffer& offer);

}  // namespace bw::idle
