// GNOME's idle monitor served by the program's one event loop: its bus is read whenever
// it has something, in whichever wait is under way (the idle wait, or the saver's own
// while it shows), so no message waits and no descriptor keeps waking the loop.
#pragma once

#include <cstddef>
#include <string>

#include "shell/idle/gnome_idle_monitor.h"
#include "shell/posix/event_loop.h"

namespace bw::idle {

class GnomeWatch {
public:
    GnomeWatch(GnomeIdleMonitor& monitor, posix::EventLoop& loop);
    GnomeWatch(const GnomeWatch&) = delete;
    GnomeWatch& operator=(const GnomeWatch&) = delete;

    // Handles what the bus had already read (its replies bring other messages along).
    // False, with one line in error, once the bus is lost.
    bool serve(std::string& error);

private:
    void process();

    GnomeIdleMonitor& monitor_;
    posix::EventLoop& loop_;
    size_t watch_ = 0;
    bool broken_ = false;
    std::string error_;
};

}  // namespace bw::idle
