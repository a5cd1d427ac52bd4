#include "shell/posix/signal_flags.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

namespace bw::posix {
namespace {

volatile sig_atomic_t gQuitSignal = 0;
volatile sig_atomic_t gQuitNotifyFd = -1;
volatile sig_atomic_t gResize = 0;
volatile sig_atomic_t gStop = 0;
volatile sig_atomic_t gContinue = 0;

void onQuit(int signal) {
    if (gQuitSignal == 0) gQuitSignal = signal;
    const int fd = gQuitNotifyFd;
    if (fd >= 0) {
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
        errno = saved;
    }
}
void onResize(int) { gResize = 1; }
void onStop(int) { gStop = 1; }
void onContinue(int) { gContinue = 1; }

// Signals sent from outside whose default action ends the process. The faults (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) are raised by the program itself and
// cannot wait for the loop.
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
    SIGXCPU, SIGXFSZ, SIGPIPE, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

struct sigaction actionFor(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a signal must end a wait rather than resume it.
    action.sa_flags = 0;
    return action;
}

bool inheritedIgnore(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

bool take(volatile sig_atomic_t& flag) {
    const bool set = flag != 0;
    flag = 0;
    return set;
}

}  // namespace

SignalScope::SignalScope() {
    gQuitSignal = 0;
    gResize = 0;
    gStop = 0;
    gContinue = 0;

    std::vector<std::pair<int, void (*)(int)>> wanted = {
        {SIGWINCH, onResize}, {SIGTSTP, onStop}, {SIGCONT, onContinue}};
    // SIGINT and SIGTERM always end it, also in a background job whose shell ignored
    // SIGINT for it: a saver that Ctrl-C or kill cannot stop is worse. A SIGHUP ignored
    // on purpose (nohup) stays ignored.
    for (const int signal : kEndingSignals) {
        const bool always = signal == SIGINT || signal == SIGTERM;
        if (always || !inheritedIgnore(signal)) wanted.emplace_back(signal, onQuit);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        if (!inheritedIgnore(signal)) wanted.emplace_back(signal, onQuit);
    }

    sigemptyset(&blocked_);
    for (const auto& [signal, handler] : wanted) sigaddset(&blocked_, signal);
    pthread_sigmask(SIG_BLOCK, &blocked_, &previousMask_);
    waitMask_ = previousMask_;
    for (const auto& [signal, handler] : wanted) sigdelset(&waitMask_, signal);

    for (const auto& [signal, handler] : wanted) {
        const struct sigaction action = actionFor(handler);
        struct sigaction previous {};
        if (sigaction(signal, &action, &previous) == 0) {
            handled_.push_back(signal);
            previous_.push_back(previous);
        }
    }
}

SignalScope::~SignalScope() {
    for (size_t i = 0; i < handled_.size(); ++i) sigaction(handled_[i], &previous_[i], nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

bool SignalScope::quitRequested() { return gQuitSignal != 0; }
int SignalScope::quitSignal() { return gQuitSignal; }
bool SignalScope::takeResize() { return take(gResize); }
bool SignalScope::takeStop() { return take(gStop); }
bool SignalScope::takeContinue() { return take(gContinue); }

void SignalScope::stopSelf() const {
    const struct sigaction standard = actionFor(SIG_DFL);
    const struct sigaction flagged = actionFor(onStop);
    sigaction(SIGTSTP, &standard, nullptr);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    raise(SIGTSTP);
    // The raised signal is pending while blocked; unblocking delivers it and the
    // process stops here until SIGCONT.
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    sigaction(SIGTSTP, &flagged, nullptr);
}

int SignalScope::wait(std::span<pollfd> descriptors, int timeoutMs) const {
    // Blocked for the check, so a signal let through before it cannot slip in between the
    // check and the wait.
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &blocked_, &before);
    for (pollfd& descriptor : descriptors) descriptor.revents = 0;
    int result = -1;
    if (gQuitSignal != 0) {
        errno = EINTR;
    } else {
        struct timespec timeout {timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1'000'000L};
        result = ppoll(descriptors.data(), descriptors.size(), timeoutMs < 0 ? nullptr : &timeout, &waitMask_);
    }
    const int reason = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = reason;
    return result;
}

int SignalScope::wait(int fd, short events, int timeoutMs, short& revents) const {
    pollfd target{fd, events, 0};
    const int result = wait(std::span<pollfd>(&target, 1), timeoutMs);
    revents = target.revents;
    return result;
}

void SignalScope::letThrough() const { pthread_sigmask(SIG_SETMASK, &waitMask_, nullptr); }

void SignalScope::notifyQuitTo(int fd) { gQuitNotifyFd = fd; }

void SignalScope::endBySignal(int signal) {
    if (signal <= 0) return;
    const struct sigaction standard = actionFor(SIG_DFL);
    sigaction(signal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    raise(signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

}  // namespace bw::posix
