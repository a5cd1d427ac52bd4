/*
 * Takes the first source whose conditions hold, so the order of the tests is the order of
 * preference. When none holds, source stays empty and error is built from the same flags, naming
 * what this kind of session would need.
 */
#include "shell/idle/idle_source.h"

namespace bw::idle {

IdleChoice chooseIdleSource(const IdleOffer& offer) {
    IdleChoice choice;
    if (offer.onWayland && offer.waylandNotifier && offer.waylandSeat) {
        choice.source = IdleSource::WaylandNotifier;
        return choice;
    }
    // Not tied to onWayland: under X11 too, GNOME's monitor wins over the screen saver extension.
    if (offer.gnomeMonitor) {
        choice.source = IdleSource::GnomeMonitor;
        return choice;
    }
    if (!offer.onWayland && offer.x11ScreenSaver) {
        choice.source = IdleSource::X11ScreenSaver;
        return choice;
    }
    const std::string gnome = offer.busBuilt ? "GNOME's org.gnome.Mutter.IdleMonitor on the session bus"
                                             : "GNOME's idle monitor (which needs D-Bus, and this build has none)";
    if (offer.onWayland) {
        std::string compositor = "the compositor's ext_idle_notifier_v1";
        if (!offer.notifierBuilt) compositor += " (this build lacks that protocol)";
        // With both notifier and seat the first test would have returned, so a notifier here means
        // the seat is missing.
        const std::string found = offer.waylandNotifier ? "this compositor offers ext_idle_notifier_v1 but no seat"
                                                        : "there is neither";
        choice.error = "brinewhistle: --idle needs " + compositor + " or " + gnome + "; " + found;
    } else {
        choice.error = "brinewhistle: --idle needs " + gnome +
                       " or the X server's MIT-SCREEN-SAVER extension; there is neither";
    }
    return choice;
}

}  // namespace bw::idle
