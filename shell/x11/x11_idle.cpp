// The idle saver on an X display: GNOME's idle monitor where it answers on the session
// bus, else the X server's own screen saver (MIT-SCREEN-SAVER), whose notice comes when
// the server would blank the screen. Its timeout is set to the idle time for as long as
// the program runs, and put back after; another client's XScreenSaverSuspend (a video
// player) holds the notice back, as the server's own blanking.
#include <poll.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "shell/idle/gnome_idle_monitor.h"
#include "shell/idle/gnome_watch.h"
#include "shell/idle/idle_source.h"
#include "shell/idle/idle_watch.h"
#include "shell/idle/logind_lock.h"
#include "shell/lock/lock_plan.h"
#include "shell/lock/pam_checker.h"
#include "shell/posix/event_loop.h"
#include "shell/posix/signal_flags.h"
#include "shell/x11/x11_saver.h"
// Xlib's macros (None, Status, True) stay out of the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "shell/x11/x11_connection.h"

namespace bw::x11 {
namespace {

class ServerScreenSaver {
public:
    // Null when the server has no MIT-SCREEN-SAVER.
    static std::unique_ptr<ServerScreenSaver> open(Display* display, int seconds) {
        int eventBase = 0, errorBase = 0;
        if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) return nullptr;
        return std::unique_ptr<ServerScreenSaver>(new ServerScreenSaver(display, eventBase, seconds));
    }
    ~ServerScreenSaver() {
        XScreenSaverSelectInput(display_, DefaultRootWindow(display_), 0);
        XSetScreenSaver(display_, timeout_, interval_, preferBlanking_, allowExposures_);
        XSync(display_, False);
    }

    // Reports the extension's notice; true when the event was one.
    bool handle(const XEvent& event, idle::IdleEvents& events) const {
        if (event.type != eventBase_ + ScreenSaverNotify) return false;
        const auto& notice = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
        if (notice.state == ScreenSaverOn) events.idled();
        if (notice.state == ScreenSaverOff) events.resumed();
        return true;
    }

    // While the saver shows, the server's own stays off: it would blank the screen over
    // the aquarium after the idle time again. Lifting the suspension counts idle time
    // afresh.
    void holdOff(bool on) const {
        XScreenSaverSuspend(display_, on ? True : False);
        if (on) XForceScreenSaver(display_, ScreenSaverReset);
        XSync(display_, False);
    }

private:
    ServerScreenSaver(Display* display, int eventBase, int seconds) : display_(display), eventBase_(eventBase) {
        XGetScreenSaver(display_, &timeout_, &interval_, &preferBlanking_, &allowExposures_);
        XSetScreenSaver(display_, seconds, interval_, preferBlanking_, allowExposures_);
        XScreenSaverSelectInput(display_, DefaultRootWindow(display_), ScreenSaverNotifyMask);
        XSync(display_, False);
    }

    Display* display_;
    int eventBase_;
    int timeout_ = 0;
    int interval_ = 0;
    int preferBlanking_ = 0;
    int allowExposures_ = 0;
};

}  // namespace

int runIdle(const X11Config& config) {
    const lock::LockPlan plan = lock::planLock(lock::LockOffer{
        .asked = config.lock,
        .idle = true,
        .pamBuilt = lock::pamBuilt(),
        .busBuilt = idle::busBuilt(),
    });
    if (!plan.message.empty()) std::fprintf(stderr, "%s\n", plan.message.c_str());
    if (plan.errorStatus != 0) return plan.errorStatus;

    Connection connection(1);
    if (!connection.display()) {
        std::fprintf(stderr, "brinewhistle: cannot open the X display '%s'\n", XDisplayName(nullptr));
        return 1;
    }
    Display* display = connection.display();
    const int seconds = config.idleSeconds.value_or(1);
    idle::IdleWatch watch;
    idle::IdleOffer offer{.busBuilt = idle::busBuilt()};
    std::unique_ptr<idle::GnomeIdleMonitor> gnome = idle::GnomeIdleMonitor::open(uint64_t{1000} * seconds, watch);
    offer.gnomeMonitor = gnome != nullptr;
    std::unique_ptr<ServerScreenSaver> server;
    if (!gnome) {
        server = ServerScreenSaver::open(display, seconds);
        offer.x11ScreenSaver = server != nullptr;
    }
    const idle::IdleChoice choice = idle::chooseIdleSource(offer);
    if (!choice.source) {
        std::fprintf(stderr, "%s\n", choice.error.c_str());
        return 1;
    }

    posix::SignalScope signals;
    posix::EventLoop loop(signals);
    // The events are read below, with XPending; the wait only learns that some came.
    loop.watch(ConnectionNumber(display), POLLIN, {});
    std::optional<idle::GnomeWatch> bus;
    if (gnome) bus.emplace(*gnome, loop);
    std::string error;
    while (!posix::SignalScope::quitRequested()) {
        loop.followStops({});
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (server) server->handle(event, watch);
        }
        if (bus && !bus->serve(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        // Xlib's None is a macro: no switch over IdleAction here.
        const idle::IdleAction action = watch.take();
        if (action == idle::IdleAction::Show) {
            if (server) server->holdOff(true);
            if (plan.method == lock::LockMethod::Logind && !idle::lockSessionThroughLogind(error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
            }
            const int status = showIdleSaver(config);
            if (server) server->holdOff(false);
            watch.saverEnded();
            if (status != 0) return status;
            continue;
        }
        if (action == idle::IdleAction::Rearm) {
            gnome->rearm();
            continue;
        }
        XFlush(display);
        if (XPending(display) > 0) continue;
        // Asleep until the server or the bus says something, or a signal comes.
        loop.wait(-1);
    }
    return 0;
}

}  // namespace bw::x11
