#include "shell/terminal/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace bw::terminal {
namespace {

using Clock = std::chrono::steady_clock;

// How long the restore sequence may wait for the terminal, before and after dropping
// what it holds: short, so a quit signal still ends the program within a second.
constexpr int kRestoreWaitMs = 150;
// CAN: a terminal abandons an escape sequence it is in the middle of.
constexpr char kCancel = '\x18';

int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

}  // namespace

TerminalOutput::TerminalOutput(int outputFd, const posix::SignalScope& signals) : signals_(signals), outputFd_(outputFd) {
    // A new open of the same terminal gets its own file flags, so making it non-blocking
    // does not change standard output for the shell that shares it.
    if (const char* name = ::ttyname(outputFd)) {
        writeFd_ = ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        ownWriteFd_ = writeFd_ >= 0;
    }
    if (!ownWriteFd_) {
        writeFd_ = outputFd;
        const int flags = ::fcntl(outputFd, F_GETFL);
        if (flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(outputFd, F_SETFL, flags | O_NONBLOCK) == 0) {
            restoreFlags_ = flags;
        }
    }
}

TerminalOutput::~TerminalOutput() {
    if (ownWriteFd_) ::close(writeFd_);
    if (restoreFlags_ >= 0) ::fcntl(outputFd_, F_SETFL, restoreFlags_);
}

TerminalOutput::Outcome TerminalOutput::writeFor(int fd, std::string_view& bytes, int waitMs, bool stopOnQuit) const {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Outcome::Failed;
        // Full: wait until it takes more, a signal arrives or the time is up.
        if (stopOnQuit && posix::SignalScope::quitRequested()) return Outcome::Stalled;
        const int timeout = waitMs < 0 ? -1 : msLeft(deadline);
        if (waitMs >= 0 && timeout == 0) return Outcome::Stalled;
        short revents = 0;
        if (signals_.wait(fd, POLLOUT, timeout, revents) < 0 && errno != EINTR) return Outcome::Failed;
    }
    return Outcome::Written;
}

bool TerminalOutput::write(std::string_view bytes) {
    if (gone_) return false;
    const size_t size = bytes.size();
    switch (writeFor(writeFd_, bytes, -1, true)) {
        case Outcome::Written:
            break;
        case Outcome::Stalled:
            cutShort_ = cutShort_ || bytes.size() < size;
            break;
        case Outcome::Failed:
            gone_ = true;
            break;
    }
    return !gone_;
}

void TerminalOutput::writeRestore(std::string_view bytes) {
    if (!gone_) {
        std::string_view rest = bytes;
        Outcome outcome = cutShort_ ? Outcome::Stalled : writeFor(writeFd_, rest, kRestoreWaitMs, false);
        if (outcome == Outcome::Stalled) {
            // The terminal is not reading: drop the frames it has not taken, so the
            // restore fits, and cancel whatever sequence it was left in the middle of.
            ::tcflush(writeFd_, TCOFLUSH);
            std::string again(1, kCancel);
            again.append(bytes);
            std::string_view all = again;
            outcome = writeFor(writeFd_, all, kRestoreWaitMs, false);
            cutShort_ = false;
        }
        if (outcome != Outcome::Failed) return;
        gone_ = true;
    }
    restoreThroughControllingTerminal(bytes);
}

void TerminalOutput::restoreThroughControllingTerminal(std::string_view bytes) const {
    const int tty = ::open("/dev/tty", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return;
    writeFor(tty, bytes, kRestoreWaitMs, false);
    ::close(tty);
}

}  // namespace bw::terminal
