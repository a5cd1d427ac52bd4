// The compositor's connection in the one event loop. While aquariums tick, the loop wakes
// only for their ticks (and signals), and what the compositor sent meanwhile is read and
// dispatched then: one wake-up a tick, input taken within a tick. Otherwise (every surface
// out of sight or waiting for its size, or a window under the pointer, whose frame must
// answer at once) it also wakes for whatever the compositor sends. In libwayland's
// prepare-read protocol.
#pragma once

#include <cstddef>

#include "shell/posix/event_loop.h"
#include "shell/wayland/wayland_protocols.h"

namespace bw::wayland {

class Client;

class Connection {
public:
    Connection(Client& client, posix::EventLoop& loop);

    // Waits up to timeoutMs (-1: until something comes) or a signal, and while
    // watchSocket also until the compositor sends something; then reads and dispatches
    // all it sent. False when the connection broke.
    bool pump(int timeoutMs, bool watchSocket);

private:
    static constexpr int kMostReads = 16;

    bool prepareRead();
    bool readable() const;

    wl_display* display_;
    posix::EventLoop& loop_;
    size_t watch_ = 0;
    bool reading_ = false;
    bool broken_ = false;
};

// The one line on a connection that broke: the compositor's protocol error, or the
// system's reason.
void sayConnectionLost(const Client& client);

}  // namespace bw::wayland
