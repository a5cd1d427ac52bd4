#include "shell/terminal/terminal_saver.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "creatures/aquarium.h"
#include "display/terminal/terminal_presenter.h"
#include "engine/scene.h"
#include "shell/posix/saver_start.h"
#include "shell/posix/signal_flags.h"
#include "shell/terminal/key_decoder.h"
#include "shell/terminal/terminal_io.h"
#include "shell/terminal/terminal_kind.h"
#include "shell/terminal/terminal_output.h"

namespace bw::posix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFramePeriod = std::chrono::milliseconds(100);
// Some terminals (tmux among them) resize their screen and the size the program reads at
// different moments, and may clip a picture drawn in between without a further SIGWINCH;
// one more full redraw after the resizes have settled repairs that.
constexpr auto kResizeSettle = std::chrono::milliseconds(500);
// How long an ESC at the end of a read waits for the rest of a key sequence before it
// counts as the Escape key; a paste or a busy terminal may split a sequence anywhere.
constexpr auto kEscapeDelay = std::chrono::milliseconds(100);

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

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// The aquarium until a key, a quit signal or the loss of the terminal; endedBy is the
// signal that ended it, if one did. Everything it changed is put back on return.
int runUntilDone(const SaverSettings& settings, ColorMode mode, int& endedBy) {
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

    TerminalSize size = terminalSize(output.sizeFd());
    TerminalPresenter presenter(
        mode, [&output](std::string_view bytes) { output.write(bytes); }, size.columns, size.rows);

    installAquariumRoutines();
    const StartOptions start = fullScreenStart(settings);
    KeyDecoder keys(settings.exitOnlyOnESC != 0);
    // When a waiting ESC becomes the Escape key, if the terminal stays quiet until then;
    // max() while no ESC waits.
    constexpr Clock::time_point kNoEscapeWaits = Clock::time_point::max();
    Clock::time_point escapeDecidedAt = kNoEscapeWaits;

    session.enter();
    Scene scene;
    startScene(scene, presenter, start);

    // The first tick comes at once, so the start picture shows without waiting.
    Clock::time_point nextTick = Clock::now();
    bool sizeMayHaveChanged = false;
    // max() while no redraw is due (GCC 12 takes an optional time point for uninitialised).
    Clock::time_point settleRedrawAt = Clock::time_point::max();

    while (!SignalScope::quitRequested() && !output.gone()) {
        if (SignalScope::takeStop()) {
            session.leave();
            signals.stopSelf();
            resumeAfterPause(scene);
            session.enter();
            presenter.redrawInFull();
            sizeMayHaveChanged = true;
            nextTick = Clock::now();
        }
        if (SignalScope::takeContinue()) {
            // Stopped from outside (SIGSTOP): the shell may have reset the terminal modes,
            // and the time spent stopped is no frame.
            resumeAfterPause(scene);
            session.reassert();
            presenter.redrawInFull();
            sizeMayHaveChanged = true;
            nextTick = Clock::now();
        }
        if (SignalScope::takeResize()) {
            sizeMayHaveChanged = true;
            settleRedrawAt = Clock::now() + kResizeSettle;
        }

        if (Clock::now() >= escapeDecidedAt) {
            escapeDecidedAt = kNoEscapeWaits;
            if (keys.quiet()) break;
        }
        const int waitMs = millisecondsUntil(std::min(nextTick, escapeDecidedAt));
        if (waitMs > 0) {
            short revents = 0;
            const int ready = signals.wait(input.fd(), POLLIN, waitMs, revents);
            if (ready < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (ready > 0) {
                if (revents & POLLIN) {
                    if (readKeys(input.fd(), keys) == KeyOutcome::End) break;
                    escapeDecidedAt = keys.waitingAfterEscape() ? Clock::now() + kEscapeDelay : kNoEscapeWaits;
                } else if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
                    break;
                }
            }
            continue;
        }

        // Resizes are taken at frame boundaries, so a burst of them restarts the
        // scene at most once per frame.
        if (sizeMayHaveChanged) {
            sizeMayHaveChanged = false;
            const TerminalSize now = terminalSize(output.sizeFd());
            if (!(now == size)) {
                size = now;
                stopScene(scene);
                presenter.setSize(size.columns, size.rows);
                startScene(scene, presenter, start);
            }
        }
        if (Clock::now() >= settleRedrawAt) {
            settleRedrawAt = Clock::time_point::max();
            presenter.redrawInFull();
        }
        stepScene(scene);

        nextTick += kFramePeriod;
        // After a stop or a slow frame, keep the rhythm from now rather than catching up.
        if (nextTick < Clock::now()) nextTick = Clock::now() + kFramePeriod;
    }

    stopScene(scene);
    session.leave();
    endedBy = SignalScope::quitSignal();
    return 0;
}

}  // namespace

int runTerminalSaver(const SaverSettings& settings) {
    // Refused before the terminal is touched: a terminal that cannot place the cursor
    // would show the escape codes as text.
    const TerminalKind kind = describeTerminal(std::getenv("TERM"));
    if (!kind.refusal.empty()) {
        std::fprintf(stderr, "%s\n", kind.refusal.c_str());
        return 1;
    }
    const ColorMode mode = chooseColorMode(std::getenv("NO_COLOR"), std::getenv("COLORTERM"), kind.colors);
    int endedBy = 0;
    const int status = runUntilDone(settings, mode, endedBy);
    // The terminal is back and the handlers are gone: end as the signal would have.
    SignalScope::endBySignal(endedBy);
    return status;
}

}  // namespace bw::posix
