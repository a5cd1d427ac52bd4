#include "shell/posix/signal_flags.h"

#include <poll.h>

#include <array>
#include <ctime>

namespace bw::posix {
namespace {

volatile sig_atomic_t gQuit = 0;
volatile sig_atomic_t gResize = 0;
volatile sig_atomic_t gStop = 0;
volatile sig_atomic_t gContinue = 0;


void onQuit(int) { gQuit = 1; }
void onResize(int) { gResize = 1; }
void onStop(int) { gStop = 1; }
void onContinue(int) { gContinue = 1; }

struct Handler {
    int signal;
    void (*handler)(int);
};
constexpr std::array kHandlers = {
    Handler{SIGINT, onQuit},      Handler{SIGTERM, onQuit},   Handler{SIGHUP, onQuit},
    Handler{SIGQUIT, onQuit},     Handler{SIGWINCH, onResize}, Handler{SIGTSTP, onStop},
    Handler{SIGCONT, onContinue},
};

std::array<struct sigaction, kHandlers.size()> gPrevious{};
struct sigaction gPreviousPipe {};

void installHandler(int signal, void (*handler)(int), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal, &action, previous);
}

bool take(volatile sig_atomic_t& flag) {
    const bool set = flag != 0;
    flag = 0;
    return set;
}

}  // namespace

SignalScope::SignalScope() {
    gQuit = 0;
    gResize = 0;
    gStop = 0;
    gContinue = 0;
    sigemptyset(&handled_);
    for (const Handler& h : kHandlers) sigaddset(&handled_, h.signal);
    sigprocmask(SIG_BLOCK, &handled_, &previousMask_);
    waitMask_ = previousMask_;
    for (const Handler& h : kHandlers) sigdelset(&waitMask_, h.signal);

    for (size_t i = 0; i < kHandlers.size(); ++i) installHandler(kHandlers[i].signal, kHandlers[i].handler, &gPrevious[i]);
    // A closed output shows up as EPIPE from write, which ends the saver quietly.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &gPreviousPipe);
}

SignalScope::~SignalScope() {
    for (size_t i = 0; i < kHandlers.size(); ++i) sigaction(kHandlers[i].signal, &gPrevious[i], nullptr);
    sigaction(SIGPIPE, &gPreviousPipe, nullptr);
    sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
}

bool SignalScope::quitRequested() { return gQuit != 0; }
bool SignalScope::takeResize() { return take(gResize); }
bool SignalScope::takeStop() { return take(gStop); }
bool SignalScope::takeContinue() { return take(gContinue); }

void SignalScope::stopSelf() {
    installHandler(SIGTSTP, SIG_DFL, nullptr);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    raise(SIGTSTP);
    // The raised signal is pending while blocked; unblocking delivers it and the
    // process stops here until SIGCONT.
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    installHandler(SIGTSTP, onStop, nullptr);
}

int SignalScope::waitForInput(int fd, int timeoutMs, short& revents) const {
    struct pollfd input {fd, POLLIN, 0};
    struct timespec timeout {timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1'000'000L};
    const int result = ppoll(&input, 1, timeoutMs < 0 ? nullptr : &timeout, &waitMask_);
    revents = input.revents;
    return result;
}

}  // namespace bw::posix
