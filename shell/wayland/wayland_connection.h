// The compositor's connection in the one event loop: what it sent is read and dispatched
// after each wait, in libwayland's prepare-read protocol.
#pragma once

#include <cstddef>

#include "shell/posix/event_loop.h"
#include "shell/wayland/wayland_protocols.h"

namespace bw::wayland {

class Client;

class Connection {
public:
    Connection(Client& client, posix::EventLoop& loop);

    // Waits up to timeoutMs (-1: until something comes) or a signal, reading and
    // dispatching what came. False when the connection broke.
    bool pump(int timeoutMs);

private:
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
