// The aquarium's way to the terminal on standard output. A terminal that nobody reads
// (a stalled ssh session, a pty left alone) must never hold the program: the output is
// written without blocking, a full terminal is waited for with the signals let through,
// and a quit signal ends the wait.
#pragma once

#include <string_view>

#include "shell/posix/signal_flags.h"

namespace bw::terminal {

class TerminalOutput {
public:
    TerminalOutput(int outputFd, const posix::SignalScope& signals);
    ~TerminalOutput();
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;

    // The descriptor to ask for the window size.
    int sizeFd() const { return outputFd_; }

    // Writes all of bytes, waiting as long as the terminal needs, unless a quit signal
    // comes first: then the rest is dropped. False once the output is gone (hung up,
    // closed); everything written later is dropped.
    bool write(std::string_view bytes);
    bool gone() const { return gone_; }

    // The sequence that gives the terminal back. It must arrive even when the terminal
    // still holds an unread frame, and it must not hold the program: what the terminal
    // has not taken yet is dropped first, a cut-off escape sequence is cancelled, and the
    // wait is short. When standard output is gone the controlling terminal gets it.
    void writeRestore(std::string_view bytes);

private:
    enum class Outcome { Written, Stalled, Failed };
    // Writes what fd takes within waitMs (-1: no limit), or until a quit signal when
    // stopOnQuit; bytes keeps what did not go.
    Outcome writeFor(int fd, std::string_view& bytes, int waitMs, bool stopOnQuit) const;
    void restoreThroughControllingTerminal(std::string_view bytes) const;

    const posix::SignalScope& signals_;
    int outputFd_;
    int writeFd_ = -1;      // non-blocking, its own open file description when possible
    bool ownWriteFd_ = false;
    int restoreFlags_ = -1;  // standard output's flags to put back, when they had to change
    bool gone_ = false;
    bool cutShort_ = false;  // a write stopped part way: the terminal may hold half a sequence
};

}  // namespace bw::terminal
