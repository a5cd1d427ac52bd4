#include "shell/terminal/terminal_io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "shell/terminal/terminal_output.h"
#include "shell/common/number_range.h"
#include <cerrno>

namespace bw::terminal {
namespace {

// Alternate screen (with the main screen's cursor saved), cursor hidden.
constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view kHideCursor = "\x1b[?25l";
// Default attributes, cursor shown, main screen and its cursor back.
constexpr std::string_view kLeaveScreen = "\x1b[0m\x1b[?25h\x1b[?1049l";

}  // namespace

TerminalSize terminalSize(int fd) {
    struct winsize size {};
    TerminalSize result;
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        // The same ceiling as a printed grid: a larger terminal shows the aquarium in its
        // top left part.
        result.columns = std::clamp<int32_t>(size.ws_col, 1, common::kMaxGridSide);
        const auto tallest = static_cast<int32_t>(std::min<int64_t>(common::kMaxGridSide, common::kMaxGridCells / result.columns));
        result.rows = std::clamp<int32_t>(size.ws_row, 1, tallest);
    }
    return result;
}

TerminalSession::TerminalSession(int inputFd, TerminalOutput& output) : inputFd_(inputFd), output_(output) {
    usable_ = ::tcgetattr(inputFd_, &saved_) == 0;
    raw_ = saved_;
    // Keys arrive one by one without echo; ISIG is on, so Ctrl-C, Ctrl-\ and Ctrl-Z
    // arrive as signals whatever the terminal had; IXON goes so Ctrl-S is a key rather
    // than a frozen screen.
    raw_.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    raw_.c_lflag |= ISIG;
    raw_.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
}

TerminalSession::~TerminalSession() { leave(); }

void TerminalSession::enter() {
    if (!usable_ || entered_) return;
    ::tcsetattr(inputFd_, TCSANOW, &raw_);
    output_.write(kEnterScreen);
    entered_ = true;
}

void TerminalSession::reassert() {
    if (!entered_) return;
    ::tcsetattr(inputFd_, TCSANOW, &raw_);
    output_.write(kHideCursor);
}

void TerminalSession::leave() {
    if (!entered_) return;
    output_.writeRestore(kLeaveScreen);
    // What the user typed at the aquarium (the rest of an arrow key) is dropped, so none
    // of it lands in the shell. Not TCSAFLUSH: it waits for the output to drain, which a
    // terminal that nobody reads never does.
    ::tcflush(inputFd_, TCIFLUSH);
    ::tcsetattr(inputFd_, TCSANOW, &saved_);
    entered_ = false;
}

}  // namespace bw::terminal
