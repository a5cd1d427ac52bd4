#include "shell/terminal/terminal_kind.h"

#include <unistd.h>

// terminfo's header defines macros for every capability name ("lines", "columns", ...):
// it stays in this file, after everything else.
#include <curses.h>
#include <term.h>

namespace bw::terminal {
namespace {

std::string quoted(const char* text) {
    std::string result = "'";
    result += text;
    result += '\'';
    return result;
}

}  // namespace

TerminalKind describeTerminal(const char* term) {
    TerminalKind kind;
    if (term == nullptr || *term == '\0') {
        kind.refusal = "brinewhistle: TERM is not set, so the terminal's abilities are unknown";
        return kind;
    }
    int status = 0;
    // Loaded, read and freed again: nothing of terminfo stays in memory while the
    // aquarium runs.
    if (setupterm(term, STDOUT_FILENO, &status) != OK) {
        kind.refusal = "brinewhistle: the terminal type " + quoted(term) +
                       (status == -1 ? " cannot be looked up: there is no terminfo database"
                                     : " is unknown to terminfo; set TERM to your terminal's type");
        return kind;
    }
    char* moveCursor = tigetstr(const_cast<char*>("cup"));
    const int colors = tigetnum(const_cast<char*>("colors"));
    del_curterm(cur_term);
    cur_term = nullptr;
    if (moveCursor == nullptr || moveCursor == reinterpret_cast<char*>(-1)) {
        kind.refusal = "brinewhistle: the terminal type " + quoted(term) +
                       " cannot place the cursor, which the aquarium needs";
        return kind;
    }
    kind.colors = colors >= 0 ? colors : -1;
    return kind;
}

}  // namespace bw::terminal
