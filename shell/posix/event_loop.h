// The one wait of the Linux front ends: on every descriptor they watch and on the signals
// of their SignalScope, until a deadline. A front end registers its descriptors (the
// terminal's input, the X or Wayland connection) and keeps only its own event translation.
#pragma once

#include <poll.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "shell/posix/signal_flags.h"

namespace bw::posix {

// The steady clock in milliseconds: the time a Pacer counts in.
double monotonicMs();

class EventLoop {
public:
    explicit EventLoop(const SignalScope& signals) : signals_(signals) {}

    using Handler = std::function<void(short revents)>;
    // Watches fd for events; handler runs with poll's revents whenever any came (an error
    // or a hang-up included). Returns the watch, for setEvents.
    size_t watch(int fd, short events, Handler handler);
    // POLLOUT while output waits, POLLIN alone once it went.
    void setEvents(size_t watch, short events);
    // The descriptor is no longer waited on, nor its errors and hang-ups reported (a
    // connection that broke, which would otherwise wake every wait).
    void ignore(size_t watch);

    // Waits until a watched descriptor is ready, a signal is caught or timeoutMs passes
    // (-1: no limit), then runs the ready descriptors' handlers. False when the wait
    // itself failed; a signal is no failure (the caller reads the flags).
    bool wait(int timeoutMs);

    // What a stop and a continue mean to the front end: before a SIGTSTP stops the
    // process and after it goes on (a terminal is given back and taken again), and once it
    // runs again, stopped by either SIGTSTP or SIGSTOP (the time away is no frame).
    struct StopHooks {
        std::function<void()> beforeStop = {};
        std::function<void()> afterStop = {};
        std::function<void()> continued = {};
    };
    // Takes the stop and continue signals that came: stops here on SIGTSTP, as its
    // default would, and calls the hooks.
    void followStops(const StopHooks& hooks);

private:
    const SignalScope& signals_;
    std::vector<pollfd> descriptors_;
    std::vector<Handler> handlers_;
};

}  // namespace bw::posix
