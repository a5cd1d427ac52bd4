#include "shell/terminal/terminal_saver.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "aquarium/aquarium.h"
#include "display/terminal/terminal_presenter.h"
#include "engine/random.h"
#include "shell/common/pacer.h"
#include "shell/common/saver_start.h"
#include "shell/posix/event_loop.h"
#include "shell/posix/signal_flags.h"
#include "shell/terminal/key_decoder.h"
#include "shell/terminal/terminal_io.h"
#include "shell/terminal/terminal_kind.h"
#include "shell/terminal/terminal_output.h"

namespace bw::terminal {
namespace {

using posix::SignalScope;

// Some terminals (tmux among them) resize their screen and the size the program reads at
// different moments, and may clip a picture drawn in between without a further SIGWINCH;
// one more full redraw after the resizes have settled repairs that.
constexpr double kResizeSettleMs = 500;
// How long an ESC at the end of a read waits for the rest of a key sequence before it
// counts as the Escape key; a paste or a busy terminal may split a sequence anywhere.
constexpr double kEscapeDelayMs = 100;
constexpr double kNever = std::numeric_limits<double>::infinity();

// Closes the descriptor only when this program opened it.
class InputTerminal {
public:
    InputTerminal() {
        if (::isatty(STDIN_FILENO)) {
            fd_ = STDIN_FILENO;
        } else {
            fd_ = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
            owned_ = fd_ >= 0;
        }
    }
    ~InputTerminal() {
        if (owned_) ::close(fd_);
    }
    InputTerminal(const InputTerminal&) = delete;
    InputTerminal& operator=(const InputTerminal&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    bool owned_ = false;
};

enum class KeyOutcome { Nothing, End };

KeyOutcome readKeys(int fd, KeyDecoder& keys) {
    char buffer[256];
    const ssize_t count = ::read(fd, buffer, sizeof(buffer));
    if (count == 0) return KeyOutcome::End;  // the terminal went away
    if (count < 0) return errno == EINTR || errno == EAGAIN ? KeyOutcome::Nothing : KeyOutcome::End;
    return keys.feed(std::string_view(buffer, static_cast<size_t>(count))) ? KeyOutcome::End : KeyOutcome::Nothing;
}

// Whole milliseconds until a deadline, rounded up; -1 for none.
int millisecondsUntil(double deadlineMs, double nowMs) {
    if (deadlineMs == kNever) return -1;
    const double left = std::ceil(deadlineMs - nowMs);
    return left <= 0 ? 0 : static_cast<int>(std::min(left, 60'000.0));
}

// The aquarium until a key, a quit signal or the loss of the terminal; endedBy is the
// signal that ended it, if one did. Everything it changed is put back on return.
int runUntilDone(const TerminalConfig& config, ColorMode mode, int& endedBy) {
    InputTerminal input;
    if (input.fd() < 0) {
        std::fprintf(stderr, "brinewhistle: no terminal to read keys from\n");
        return 1;
    }

    SignalScope signals;
    TerminalOutput output(STDOUT_FILENO, signals);
    TerminalSession session(input.fd(), output);
    if (!session.usable()) {
        std::fprintf(stderr, "brinewhistle: cannot set up the terminal for reading keys\n");
        return 1;
    }

    Aquarium aquarium(config.seed ? seededRandomSource(*config.seed) : secureRandomSource());
    TerminalSize size = terminalSize(output.sizeFd());
    TerminalPresenter presenter(
        mode, [&output](std::string_view bytes) { output.write(bytes); }, size.columns, size.rows, aquarium.view());
    const StartOptions start = common::saverStart(config.settings);
    KeyDecoder keys(config.settings.exitOnlyOnESC != 0);
    // When a waiting ESC becomes the Escape key, if the terminal stays quiet until then.
    double escapeDecidedAt = kNever;
    bool ended = false;

    posix::EventLoop loop(signals);
    loop.watch(input.fd(), POLLIN, [&](short revents) {
        if (revents & POLLIN) {
            if (readKeys(input.fd(), keys) == KeyOutcome::End) ended = true;
            escapeDecidedAt = keys.waitingAfterEscape() ? posix::monotonicMs() + kEscapeDelayMs : kNever;
        } else {
            ended = true;  // a hang-up or an error: the terminal went away
        }
    });

    session.enter();
    aquarium.start(presenter, start);
    common::Pacer pacer;
    // The first tick comes at once, so the start picture shows without waiting.
    pacer.restartAt(posix::monotonicMs());
    bool sizeMayHaveChanged = false;
    double settleRedrawAt = kNever;
    const posix::EventLoop::StopHooks stops{
        .beforeStop = [&session] { session.leave(); },
        .afterStop = [&session] { session.enter(); },
        .continued =
            [&] {
                // The shell may have reset the terminal modes, and the time spent stopped
                // is no frame.
                aquarium.resumeAfterPause();
                session.reassert();
                presenter.invalidate();
                sizeMayHaveChanged = true;
                pacer.restartAt(posix::monotonicMs());
            },
    };

    while (!ended && !SignalScope::quitRequested() && !output.gone()) {
        loop.followStops(stops);
        if (SignalScope::takeResize()) {
            sizeMayHaveChanged = true;
            settleRedrawAt = posix::monotonicMs() + kResizeSettleMs;
        }
        double now = posix::monotonicMs();
        if (now >= escapeDecidedAt) {
            escapeDecidedAt = kNever;
            if (keys.quiet()) break;
        }
        if (!pacer.due(now)) {
            if (!loop.wait(millisecondsUntil(std::min(pacer.nextAt(), escapeDecidedAt), now))) break;
            continue;
        }

        // Resizes are taken at frame boundaries, so a burst of them restarts the
        // scene at most once per frame.
        if (sizeMayHaveChanged) {
            sizeMayHaveChanged = false;
            const TerminalSize current = terminalSize(output.sizeFd());
            if (!(current == size)) {
                size = current;
                aquarium.stop();
                presenter.setSize(size.columns, size.rows);
                aquarium.start(presenter, start);
            }
        }
        if (now >= settleRedrawAt) {
            settleRedrawAt = kNever;
            presenter.invalidate();
        }
        aquarium.step();
        // After a stop or a slow frame, keep the rhythm from now rather than catching up.
        pacer.ticked(posix::monotonicMs());
    }

    aquarium.stop();
    session.leave();
    endedBy = SignalScope::quitSignal();
    return 0;
}

}  // namespace

int runTerminalSaver(const TerminalConfig& config) {
    // Refused before the terminal is touched: a terminal that cannot place the cursor
    // would show the escape codes as text.
    const TerminalKind kind = describeTerminal(std::getenv("TERM"));
    if (!kind.refusal.empty()) {
        std::fprintf(stderr, "%s\n", kind.refusal.c_str());
        return 1;
    }
    const ColorMode mode = chooseColorMode(std::getenv("NO_COLOR"), std::getenv("COLORTERM"), kind.colors);
    int endedBy = 0;
    const int status = runUntilDone(config, mode, endedBy);
    // The terminal is back and the handlers are gone: end as the signal would have.
    SignalScope::endBySignal(endedBy);
    return status;
}

}  // namespace bw::terminal
