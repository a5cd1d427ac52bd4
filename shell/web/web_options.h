// The page's URL parameters. Where the Linux command line has an option for the same
// thing, the parameter has its name and meaning (?fish=3&no-water&seed=7&ticks=40); a
// bad value is ignored with a warning, so a mistyped address still shows the aquarium.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/common/saver_settings.h"

namespace bw::web {

struct WebOptions {
    std::optional<int32_t> fish;
    bool noWater = false;
    std::optional<uint64_t> seed;
    // A still picture after this many ticks of 100 ms, for documentation and tests; at
    // most as many as --print takes (common::kTicksRange: stepped without drawing,
    // tests/web/measure_still.py shows how long the most take). README.md's "In a
    // browser" and the man page's index.html entry state the limit.
    std::optional<int32_t> ticks;
    // Every cell drawn anew each frame, without the glyph atlas: only to measure what the
    // atlas and changed-cell drawing save.
    bool fullRedraw = false;
    // One line for each parameter that was ignored, for the page's console.
    std::vector<std::string> warnings;
};

// A query string, with or without its leading '?'. Parameters are separated by '&' (or
// ';'), values are percent-decoded, '+' is a space; a later parameter overrides an
// earlier one of the same name, so the page can put stored choices before the address's.
WebOptions parseWebQuery(std::string_view query);

// The settings of this page: the defaults with the parameters applied.
common::SaverSettings webSettings(const WebOptions& options);

}  // namespace bw::web
