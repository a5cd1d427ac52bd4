// The terminal's size, and the terminal session (raw input, alternate screen, hidden
// cursor) restored on every exit.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string_view>

namespace bw::terminal {

struct TerminalSize {
    int32_t columns = 80;
    int32_t rows = 24;
    bool operator==(const TerminalSize&) const = default;
};

// The window size of the terminal on fd, at least 1 x 1 and within the cell ceiling
// (common::kMaxGridSide a side, common::kMaxGridCells in all); 80 x 24 when it cannot be read.
TerminalSize terminalSize(int fd);

class TerminalOutput;

// Owns the terminal while the aquarium shows: enter() switches to raw input, the
// alternate screen and a hidden cursor; leave() puts back exactly what was there, even
// when the terminal is not reading its output. Both may be called repeatedly (a stop and
// continue leaves and enters again); the destructor leaves.
class TerminalSession {
public:
    TerminalSession(int inputFd, TerminalOutput& output);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // False when the input is not a terminal whose attributes can be read.
    bool usable() const { return usable_; }
    void enter();
    void leave();
    // After the process was stopped from outside and continued: raw input and the hidden
    // cursor again, without switching screens (that would overwrite the saved cursor).
    void reassert();

private:
    int inputFd_;
    TerminalOutput& output_;
    bool usable_ = false;
    bool entered_ = false;
    struct termios saved_ {};
    struct termios raw_ {};
};

}  // namespace bw::terminal
