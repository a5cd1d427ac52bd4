// Ends the process a grace period after a quit signal, as that signal was meant to, when
// the front end has not ended by then: one blocked for good in a call to a server that
// stopped reading (an X server held by SIGSTOP, say) cannot see the flag the signal set.
// A thread of its own sleeps on a pipe the signal handler writes to; it costs nothing
// until a quit signal comes.
#pragma once

#include <chrono>
#include <thread>

namespace bw::posix {

class QuitWatchdog {
public:
    // quietOnTermOrInt: SIGTERM and SIGINT end it with status 0 (a wallpaper, a Wayland
    // mode); otherwise every quit signal ends it by that same signal.
    explicit QuitWatchdog(bool quietOnTermOrInt, std::chrono::milliseconds grace = std::chrono::milliseconds(750));
    // The front end has ended by itself: the watch is over.
    ~QuitWatchdog();
    QuitWatchdog(const QuitWatchdog&) = delete;
    QuitWatchdog& operator=(const QuitWatchdog&) = delete;

private:
    void watch();

    bool quietOnTermOrInt_;
    std::chrono::milliseconds grace_;
    int quitPipe_[2] = {-1, -1};  // written by the signal handler
    int donePipe_[2] = {-1, -1};  // closed by the destructor
    std::thread thread_;
};

}  // namespace bw::posix
