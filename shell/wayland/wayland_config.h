// What the Wayland front end is told to do, built by the program's main from its command
// line and settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "display/raster/raster_font.h"
#include "shell/common/saver_settings.h"

namespace bw::wayland {

struct WaylandConfig {
    common::SaverSettings settings;
    std::optional<uint64_t> seed;  // the same aquarium each time, on every output
    std::string font = std::string(kDefaultFontPattern);
    std::optional<int32_t> dpi;  // unset: 96 at scale 1
    // The window's size until the compositor gives one; unset: 1024x640.
    std::optional<int32_t> width;
    std::optional<int32_t> height;
    // The full-screen saver locks the session, and waits for this many idle seconds first.
    bool lock = false;
    std::optional<int32_t> idleSeconds;
};

}  // namespace bw::wayland
