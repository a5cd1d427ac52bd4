/*
 * Turns rectangles into slabs of rows with joined column ranges, and counts these as banded
 * rectangles and area. The edges must come first: addEdges() collects them and sortEdges() orders
 * them, which slabRanges() relies on to find each rectangle's slabs before it fills them through
 * addRange(). BandCount then takes the slabs from the top down, comparing each with the one
 * before.
 */
#include "shell/wayland/region_bands.h"

#include <algorithm>

namespace bw::wayland {

void addRange(std::vector<Range>& ranges, Range range) {
    // Rectangles mostly come left to right.
    if (ranges.empty() || range.left > ranges.back().right) {
        ranges.push_back(range);
        return;
    }
    // Finds the first range that ends at or after the new left, so touching ranges join too: 2..4
    // added to 0..2, 4..6, 9..12 leaves 0..6, 9..12.
    auto first = std::lower_bound(ranges.begin(), ranges.end(), range.left,
                                  [](const Range& r, int32_t left) { return r.right < left; });
    auto last = first;
    for (; last != ranges.end() && last->left <= range.right; ++last) {
        range.left = std::min(range.left, last->left);
        range.right = std::max(range.right, last->right);
    }
    ranges.insert(ranges.erase(first, last), range);
}

int64_t rangesWidth(std::span<const Range> ranges) {
    int64_t total = 0;
    for (const Range& r : ranges) total += r.right - r.left;
    return total;
}

void addEdges(std::vector<int32_t>& edges, std::span<const PixelRect> rects) {
    for (const PixelRect& r : rects) {
        if (r.right <= r.left || r.bottom <= r.top) continue;
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
}

void sortEdges(std::vector<int32_t>& edges) {
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
}

void slabRanges(std::span<const int32_t> edges, std::span<const PixelRect> rects, std::vector<std::vector<Range>>& into) {
    const size_t slabs = edges.size() < 2 ? 0 : edges.size() - 1;
    if (into.size() < slabs) into.resize(slabs);
    for (size_t s = 0; s < slabs; ++s) into[s].clear();
    for (const PixelRect& r : rects) {
        if (r.right <= r.left || r.bottom <= r.top) continue;
        auto s = static_cast<size_t>(std::lower_bound(edges.begin(), edges.end(), r.top) - edges.begin());
        // Both ends of the rectangle are edges, so a slab lies wholly inside or outside it: rows
        // 10..30 over edges 10, 20, 30, 40 fill slabs 0 and 1.
        for (; s < slabs && edges[s + 1] <= r.bottom; ++s) addRange(into[s], Range{r.left, r.right});
    }
}

void BandCount::add(std::span<const Range> ranges, int64_t height) {
    // An empty slab is remembered as well, so the same columns below a gap count as a new band.
    if (!std::equal(ranges.begin(), ranges.end(), above_.begin(), above_.end())) {
        size_.rects += static_cast<int64_t>(ranges.size());
        above_.assign(ranges.begin(), ranges.end());
    }
    size_.area += rangesWidth(ranges) * height;
}

// Between two neighbouring edges (tops and bottoms of the rectangles) the covered columns
// do not change: each such slice is a band, or joins the one above when it covers the
// same columns and touches it.
RegionSize RegionBands::measure(std::span<const PixelRect> rects) {
    edges_.clear();
    addEdges(edges_, rects);
    sortEdges(edges_);
    slabRanges(edges_, rects, slabs_);
    count_.clear();
    for (size_t s = 0; s + 1 < edges_.size(); ++s) count_.add(slabs_[s], edges_[s + 1] - edges_[s]);
    return count_.size();
}

}  // namespace bw::wayland
