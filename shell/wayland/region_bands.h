// The union of rectangles as pixman holds a region (wlroots keeps damage so): bands of
// rows, each split at every row where the set of covered columns changes, holding the
// covered column ranges left to right; touching ranges are one, and neighbouring bands
// with the same ranges are one. What a compositor's rules count is the rectangles of that
// form, and what it repaints is their area.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "display/render_backend.h"

namespace bw::wayland {

struct RegionSize {
    int64_t rects = 0;
    int64_t area = 0;
};

class RegionBands {
public:
    // The banded rectangles and the area of the union of these (empty ones add nothing).
    RegionSize measure(std::span<const PixelRect> rects);

private:
    struct Range {
        int32_t left, right;
        bool operator==(const Range&) const = default;
    };
    std::vector<PixelRect> sorted_;
    std::vector<int32_t> edges_;
    std::vector<Range> band_;
    std::vector<Range> previous_;
};

}  // namespace bw::wayland
