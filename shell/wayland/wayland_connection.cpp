/*
 * Fits libwayland's reading into the caller's event loop, so that one wait covers the socket as
 * well. pump announces a read, flushes, waits, then reads and dispatches; each successful prepare
 * must be ended by one read or cancel. reading_ tells pump whether the watch's callback has
 * already done that.
 */
#include "shell/wayland/wayland_connection.h"

#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "shell/wayland/wayland_client.h"

namespace bw::wayland {

Connection::Connection(Client& client, posix::EventLoop& loop) : display_(client.display()), loop_(loop) {
    watch_ = loop.watch(wl_display_get_fd(display_), POLLIN, [this](short revents) {
        if (revents & (POLLIN | POLLERR | POLLHUP)) {
            reading_ = false;
            if (wl_display_read_events(display_) < 0) broken_ = true;
        }
    });
}

bool Connection::pump(int timeoutMs, bool watchSocket) {
    if (!prepareRead()) return false;
    // Without POLLIN poll still says when the connection breaks.
    short events = watchSocket ? POLLIN : 0;
    // Requests still in the buffer must go out before the wait, or the replies waited for may not
    // come.
    if (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN) {
            wl_display_cancel_read(display_);
            return false;
        }
        // The socket is full: wait until it takes more, too.
        events |= POLLOUT;
    }
    loop_.setEvents(watch_, events);
    reading_ = true;
    broken_ = false;
    loop_.wait(timeoutMs);
    // Reading takes what came without waiting for more.
    if (reading_ && wl_display_read_events(display_) < 0) broken_ = true;
    reading_ = false;
    if (broken_ || wl_display_dispatch_pending(display_) < 0) return false;
    // What did not fit libwayland's buffer at once.
    for (int more = 0; more < kMostReads && readable(); ++more) {
        // Every read needs its own prepare. kMostReads limits the rounds, so a compositor that
        // keeps sending cannot hold pump here.
        if (!prepareRead() || wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0) {
            return false;
        }
    }
    return true;
}

bool Connection::prepareRead() {
    while (wl_display_prepare_read(display_) != 0) {
        // Preparing fails while events are queued, so they are dispatched first; handlers can
        // therefore run before pump waits.
        if (wl_display_dispatch_pending(display_) < 0) return false;
    }
    return true;
}

bool Connection::readable() const {
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    // A timeout of 0 only asks and does not wait.
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
}

void sayConnectionLost(const Client& client) {
    const std::string error = client.connectionError();
    std::fprintf(stderr, "%s\n", error.empty() ? "brinewhistle: lost the connection to the Wayland compositor" : error.c_str());
}

}  // namespace bw::wayland
