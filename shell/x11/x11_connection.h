// One connection to the X display, and the error handling that goes with it: Xlib's
// default handlers print and exit, which a hack whose window vanishes must not do.
#pragma once

#include <X11/Xlib.h>

namespace bw::x11 {

class Connection {
public:
    // Opens $DISPLAY; display() is null when that fails. Installs handlers that record
    // protocol errors instead of printing them, and that end the process with exit status
    // lostStatus when the connection breaks: quietly for 0, with one line otherwise.
    explicit Connection(int lostStatus);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return display_; }

    // Protocol errors since the last take: the count, and the last error's code.
    static int takeErrors(unsigned char* lastCode = nullptr);

    // Whether the display is reached over a network, where shared memory cannot work.
    bool remote() const;

private:
    Display* display_ = nullptr;
    XErrorHandler previousError_ = nullptr;
    XIOErrorHandler previousIoError_ = nullptr;
};

}  // namespace bw::x11
