// The saver's showings on one connection: what outlives each of them (the signals, the
// one event loop and the connection's pump in it, the font, what unlocks the locked
// saver) and one showing of the saver, the locked saver, the wallpaper or the window,
// until it ends. The idle saver shows many times over one Showings.
#pragma once

#include <memory>

#include "display/raster/raster_font.h"
#include "shell/lock/lock_plan.h"
#include "shell/lock/unlocker.h"
#include "shell/posix/event_loop.h"
#include "shell/posix/signal_flags.h"
#include "shell/wayland/wayland_config.h"
#include "shell/wayland/wayland_connection.h"

namespace bw::wayland {

class Client;

enum class ShowMode { FullScreen, Lock, Wallpaper, Window };

class Showings {
public:
    // unlocker: what checks the locked saver's password (null: no Lock showings).
    Showings(Client& client, RasterFont& font, const WaylandConfig& config, lock::Unlocker* unlocker);

    posix::EventLoop& loop() { return loop_; }
    Connection& connection() { return connection_; }

    // Shows until the exit rules, the window's close, the right password (Lock) or a
    // signal end it. The exit status: 0 then; 1 when the compositor is lost or will not
    // show it (or lock).
    int show(ShowMode mode);

private:
    Client& client_;
    RasterFont& font_;
    const WaylandConfig& config_;
    lock::Unlocker* unlocker_;
    posix::SignalScope signals_;
    posix::EventLoop loop_;
    Connection connection_;
    // Why the password could not be checked is said once, not at every try.
    bool problemSaid_ = false;
};

// How --lock locks on this compositor; said in one line where it cannot lock as asked.
lock::LockPlan lockPlanFor(const Client& client, const WaylandConfig& config);
// What unlocks the locked saver, made for the session lock's plan (null for any other);
// status 1, with one line, when the password cannot be kept in locked memory.
std::unique_ptr<lock::Unlocker> unlockerFor(const lock::LockPlan& plan, int& status);

}  // namespace bw::wayland
