#include "shell/wayland/region_bands.h"

#include <algorithm>

namespace bw::wayland {

// Between two neighbouring edges (tops and bottoms of the rectangles) the covered columns
// do not change: each such slice is a band, or joins the one above when it covers the
// same columns and touches it.
RegionSize RegionBands::measure(std::span<const PixelRect> rects) {
    sorted_.clear();
    edges_.clear();
    for (const PixelRect& r : rects) {
        if (r.right <= r.left || r.bottom <= r.top) continue;
        sorted_.push_back(r);
        edges_.push_back(r.top);
        edges_.push_back(r.bottom);
    }
    std::sort(sorted_.begin(), sorted_.end(), [](const PixelRect& a, const PixelRect& b) { return a.left < b.left; });
    std::sort(edges_.begin(), edges_.end());
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());

    RegionSize size;
    previous_.clear();
    for (size_t e = 0; e + 1 < edges_.size(); ++e) {
        const int32_t top = edges_[e];
        const int32_t bottom = edges_[e + 1];
        band_.clear();
        int64_t width = 0;
        for (const PixelRect& r : sorted_) {
            if (r.top > top || r.bottom <= top) continue;
            if (!band_.empty() && r.left <= band_.back().right) {
                band_.back().right = std::max(band_.back().right, r.right);
            } else {
                band_.push_back(Range{r.left, r.right});
            }
        }
        for (const Range& range : band_) width += range.right - range.left;
        size.area += width * (bottom - top);
        if (band_ != previous_) size.rects += static_cast<int64_t>(band_.size());
        band_.swap(previous_);
    }
    return size;
}

}  // namespace bw::wayland
