// What the terminal named by $TERM can do, from its terminfo entry: whether it can place
// the cursor, which the aquarium needs, and how many colours it shows.
#pragma once

#include <string>

namespace bw::terminal {

struct TerminalKind {
    // Empty when the aquarium can be drawn; otherwise one line saying why not.
    std::string refusal;
    // terminfo's "colors"; -1 when the entry gives none.
    int colors = -1;
};

// term is $TERM (null when unset).
TerminalKind describeTerminal(const char* term);

}  // namespace bw::terminal
