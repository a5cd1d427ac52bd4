/*
 * Runs one check at a time on its own thread and signals its end with a byte through a pipe.
 * start() copies the secret and launches the thread; take() or discard() joins it, empties the
 * copy and makes room for the next check.
 */
#include "shell/lock/password_check.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <utility>

namespace bw::lock {

PasswordCheck::PasswordCheck(Checker checker) : checker_(std::move(checker)) {
    // Non-blocking, so that take() can look for the byte, and discard() can drain it, without
    // stalling the loop.
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
}

PasswordCheck::~PasswordCheck() {
    if (thread_.joinable()) thread_.join();
    for (const int fd : pipe_) {
        if (fd >= 0) close(fd);
    }
}

bool PasswordCheck::start(const SecretBuffer& secret) {
    if (!usable() || running()) return false;
    tried_.clear();
    if (!tried_.append(std::span<const char>(secret.c_str(), secret.size()))) return false;
    // The thread starts with every signal blocked, so they all reach the loop's wait.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    thread_ = std::thread([this] {
        result_ = checker_(tried_.c_str());
        // Sent after result_ is stored: the byte tells the loop that the verdict is complete.
        const char done = 1;
        [[maybe_unused]] const ssize_t written = write(pipe_[1], &done, 1);
    });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return true;
}

void PasswordCheck::discard() {
    if (!running()) return;
    // Joining first ensures the byte is already written; one left in the pipe would make the next
    // check look finished too early.
    thread_.join();
    char done = 0;
    while (read(pipe_[0], &done, 1) == 1) {
    }
    tried_.clear();
    result_ = CheckResult{};
}

std::optional<CheckResult> PasswordCheck::take() {
    char done = 0;
    if (!running() || read(pipe_[0], &done, 1) != 1) return std::nullopt;
    thread_.join();
    tried_.clear();
    return std::exchange(result_, CheckResult{});
}

}  // namespace bw::lock
