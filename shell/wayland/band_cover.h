// The region of least area that covers given rectangles and holds at most so many
// rectangles in the banded form pixman keeps regions in (see region_bands.h): bands of rows,
// each with its ranges of columns. Between neighbouring edges of the rectangles the
// covered columns do not change (a slab); a band spans one or more slabs, covers the
// union of their columns, and bridges its narrowest gaps until its ranges fit the count it
// is given. Which bands, and how many ranges each, is chosen exactly, slab by slab from the
// top, for every count up to the most allowed.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "display/render_backend.h"
#include "shell/wayland/region_bands.h"

namespace bw::wayland {

class BandCover {
public:
    // The rectangles of that region, band by band from the top, each band's ranges from
    // the left; valid until the next call. Empty rectangles are left out; none when
    // nothing is left. most >= 1. Within: the area of a region known to be such a cover
    // (the search skips what covers as much): none when nothing covers less.
    std::span<const PixelRect> cover(std::span<const PixelRect> rects, int most,
                                     int64_t within = std::numeric_limits<int64_t>::max());

private:
    // The union of the slabs from..to-1 into band_.
    void uniteSlabs(size_t from, size_t to);

    std::vector<int32_t> edges_;
    std::vector<std::vector<Range>> slabs_;
    std::vector<Range> band_;
    std::vector<Range> merged_;
    std::vector<int64_t> gaps_;
    std::vector<int64_t> rest_;
    std::vector<int64_t> best_;
    struct Step {
        int32_t from = -1;  // the band's first slab; -1: not reached
        int32_t ranges = 0;  // 0: an empty slab passed over
    };
    std::vector<Step> steps_;
    std::vector<PixelRect> out_;
};

}  // namespace bw::wayland
