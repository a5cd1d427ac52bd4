#include "shell/x11/x11_connection.h"

#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace bw::x11 {
namespace {

int gErrors = 0;
unsigned char gLastCode = 0;
int gLostStatus = 1;

int recordError(Display*, XErrorEvent* event) {
    ++gErrors;
    gLastCode = event->error_code;
    return 0;
}

// Xlib does not allow this handler to return; nothing is left to clean up that the
// system does not take back. A hack ends quietly (its display went with its saver); a
// window says why it vanished.
int connectionLost(Display* display) {
    if (gLostStatus != 0) {
        std::fprintf(stderr, "brinewhistle: lost the connection to the X display '%s'\n",
                     display ? DisplayString(display) : "");
    }
    ::_exit(gLostStatus);
}

}  // namespace

Connection::Connection(int lostStatus) {
    gLostStatus = lostStatus;
    gErrors = 0;
    previousError_ = XSetErrorHandler(recordError);
    previousIoError_ = XSetIOErrorHandler(connectionLost);
    display_ = XOpenDisplay(nullptr);
}

Connection::~Connection() {
    if (display_) XCloseDisplay(display_);
    XSetErrorHandler(previousError_);
    XSetIOErrorHandler(previousIoError_);
}

int Connection::takeErrors(unsigned char* lastCode) {
    const int count = gErrors;
    if (lastCode) *lastCode = gLastCode;
    gErrors = 0;
    return count;
}

// "host:0" and "host/unix:0"-less names with a host part are remote; ":0", "unix:0" and
// socket paths are local.
bool Connection::remote() const {
    const std::string_view name = display_ ? DisplayString(display_) : "";
    const size_t colon = name.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view host = name.substr(0, colon);
    return host != "unix" && host != "localhost/unix" && host.front() != '/';
}

}  // namespace bw::x11
