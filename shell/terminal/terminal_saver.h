// The aquarium over the whole terminal until a key or a signal ends it.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/common/saver_settings.h"

namespace bw::terminal {

struct TerminalConfig {
    common::SaverSettings settings;
    std::optional<uint64_t> seed;  // the same aquarium each time
};

// Standard output must be a terminal, and $TERM one that can place the cursor; the
// colours follow NO_COLOR, COLORTERM and terminfo. Returns the exit status; when a
// signal ends the aquarium, the terminal is restored and the process then ends by that
// same signal.
int runTerminalSaver(const TerminalConfig& config);

}  // namespace bw::terminal
