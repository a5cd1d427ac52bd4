// The font of the pixel front ends (PNG, X11, Wayland): the pattern or file --font names,
// else bold monospace.
#pragma once

#include <memory>
#include <string>

#include "display/raster/raster_font.h"

namespace bw::posix {

// Null, with one line on standard error saying why, when it cannot be had.
std::unique_ptr<RasterFont> openFont(const std::string& pattern = std::string(kDefaultFontPattern));

}  // namespace bw::posix
