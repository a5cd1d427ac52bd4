/*
 * Opens a raster font and reports a failure itself, so callers need only test for null.
 */
#include "shell/posix/font.h"

#include <cstdio>

namespace bw::posix {

std::unique_ptr<RasterFont> openFont(const std::string& pattern) {
    std::string error;
    std::unique_ptr<RasterFont> font = RasterFont::open(pattern, error);
    if (!font) std::fprintf(stderr, "%s\n", error.c_str());
    return font;
}

}  // namespace bw::posix
