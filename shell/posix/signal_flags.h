// The signals the front ends react to. Handlers only set flags; the signals stay blocked
// except while the saver waits (for input, or for a full terminal to take more output),
// so a flag set during a frame is seen as soon as the frame is done and never lost
// between a check and the wait, and no wait outlasts a quit signal. A front end whose
// calls may block for good (an X server that stops reading) lets them through all the
// time instead, and a QuitWatchdog ends it if it does not end by itself.
#pragma once

#include <poll.h>
#include <signal.h>

#include <span>
#include <vector>

namespace bw::posix {

class SignalScope {
public:
    // Installs the handlers and blocks the signals; the destructor puts the previous
    // actions and mask back. Every signal whose default action ends the process asks the
    // saver to quit, so the terminal is restored first; one that was ignored when the
    // program started (SIGPIPE under many shells, SIGHUP under nohup) stays ignored,
    // except SIGINT and SIGTERM, which always end it.
    SignalScope();
    ~SignalScope();
    SignalScope(const SignalScope&) = delete;
    SignalScope& operator=(const SignalScope&) = delete;

    static bool quitRequested();
    // The signal that asked to quit, 0 when none did.
    static int quitSignal();
    // Each take* reads and clears its flag.
    static bool takeResize();    // SIGWINCH
    static bool takeStop();      // SIGTSTP
    static bool takeContinue();  // SIGCONT

    // Stops the process as SIGTSTP's default would; returns once it is continued.
    void stopSelf() const;

    // poll on the descriptors (timeoutMs -1: no limit), with the signals let through for
    // the wait. Returns poll's result; a signal makes it -1 with errno EINTR, as does a
    // quit signal that came before the wait.
    int wait(std::span<pollfd> descriptors, int timeoutMs) const;
    // The same for one descriptor and its events (POLLIN, POLLOUT).
    int wait(int fd, short events, int timeoutMs, short& revents) const;

    // From now on the signals are let through outside the waits too, so a quit signal is
    // seen (and a QuitWatchdog woken) while a call blocks.
    void letThrough() const;

    // After everything is put back: ends the process by the signal that asked to quit,
    // with its default action, so the caller sees how it ended. Returns only when that
    // signal does not end the process after all.
    static void endBySignal(int signal);

    // The descriptor a quit signal writes one byte to (-1: none), for a QuitWatchdog.
    static void notifyQuitTo(int fd);

private:
    std::vector<int> handled_;
    std::vector<struct sigaction> previous_;
    sigset_t blocked_;
    sigset_t previousMask_;
    sigset_t waitMask_;
};

}  // namespace bw::posix
