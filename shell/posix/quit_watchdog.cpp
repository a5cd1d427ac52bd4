#include "shell/posix/quit_watchdog.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "shell/posix/signal_flags.h"

namespace bw::posix {

QuitWatchdog::QuitWatchdog(bool quietOnTermOrInt, std::chrono::milliseconds grace)
    : quietOnTermOrInt_(quietOnTermOrInt), grace_(grace) {
    if (pipe2(quitPipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    if (pipe2(donePipe_, O_CLOEXEC) != 0) {
        close(quitPipe_[0]);
        close(quitPipe_[1]);
        quitPipe_[0] = quitPipe_[1] = -1;
        return;
    }
    // The thread takes no signals: they go to the front end's own thread, as before.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    thread_ = std::thread([this] { watch(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    SignalScope::notifyQuitTo(quitPipe_[1]);
}

QuitWatchdog::~QuitWatchdog() {
    SignalScope::notifyQuitTo(-1);
    if (thread_.joinable()) {
        close(donePipe_[1]);
        thread_.join();
        close(donePipe_[0]);
    }
    if (quitPipe_[0] >= 0) {
        close(quitPipe_[0]);
        close(quitPipe_[1]);
    }
}

void QuitWatchdog::watch() {
    // Until a quit signal comes or the front end ends.
    pollfd waits[2] = {{quitPipe_[0], POLLIN, 0}, {donePipe_[0], POLLIN, 0}};
    if (poll(waits, 2, -1) < 0 || waits[1].revents != 0) return;
    // The grace period: the front end ends by itself, or is ended here.
    pollfd done{donePipe_[0], POLLIN, 0};
    if (poll(&done, 1, static_cast<int>(grace_.count())) != 0) return;
    const int signal = SignalScope::quitSignal();
    if (signal == 0) return;
    if (quietOnTermOrInt_ && (signal == SIGTERM || signal == SIGINT)) _exit(0);
    // By the signal itself, with its default action, from this thread.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace bw::posix
