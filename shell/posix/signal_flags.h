// The signals the terminal saver reacts to. Handlers only set flags; the signals stay
// blocked except while the saver waits in waitForInput, so a flag set during a frame is
// seen as soon as the frame is done and never lost between a check and the wait.
#pragma once

#include <signal.h>

namespace bw::posix {

class SignalScope {
public:
    // Installs the handlers, blocks the signals and ignores SIGPIPE; the destructor puts
    // the previous actions and mask back.
    SignalScope();
    ~SignalScope();
    SignalScope(const SignalScope&) = delete;
    SignalScope& operator=(const SignalScope&) = delete;

    // Each take* reads and clears its flag.
    static bool quitRequested();  // SIGINT, SIGTERM, SIGHUP, SIGQUIT
    static bool takeResize();     // SIGWINCH
    static bool takeStop();       // SIGTSTP
    static bool takeContinue();   // SIGCONT

    // Stops the process as SIGTSTP's default would; returns once it is continued.
    void stopSelf();

    // poll on fd for input, with the signals let through for the wait only. Returns
    // poll's result; a signal makes it -1 with errno EINTR.
    int waitForInput(int fd, int timeoutMs, short& revents) const;

private:
    sigset_t handled_;
    sigset_t previousMask_;
    sigset_t waitMask_;
};

}  // namespace bw::posix
