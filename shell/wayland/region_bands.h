// The union of rectangles as pixman holds a region (wlroots keeps damage so): bands of
// rows, each split at every row where the set of covered columns changes, holding the
// covered column ranges left to right; touching ranges are one, and neighbouring bands
// with the same ranges are one. What a compositor's rules count is the rectangles of that
// form, and what it repaints is their area. Here too the pieces the damage shaper and the
// buffer catch-up build such regions from.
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

// A range of columns, left inclusive, right exclusive.
struct Range {
    int32_t left, right;
    bool operator==(const Range&) const = default;
};

// Adds a range to ranges sorted from the left, joining those it touches or overlaps.
void addRange(std::vector<Range>& ranges, Range range);
// The columns the ranges cover.
int64_t rangesWidth(std::span<const Range> ranges);
// Adds the tops and bottoms of the rectangles (empty ones left out) to edges.
void addEdges(std::vector<int32_t>& edges, std::span<const PixelRect> rects);
// Sorts edges and drops repeats.
void sortEdges(std::vector<int32_t>& edges);
// Into into[s], for each slab s between neighbouring edges (sorted, unique, and holding
// every rectangle's top and bottom), the column ranges of the rectangles that cover it.
// Entries of into past the last slab are left as they were.
void slabRanges(std::span<const int32_t> edges, std::span<const PixelRect> rects, std::vector<std::vector<Range>>& into);

// The banded rectangles and area of slabs given from the top, each touching the one
// before: one that covers the same columns as the one above joins its band.
class BandCount {
public:
    void add(std::span<const Range> ranges, int64_t height);
    const RegionSize& size() const { return size_; }
    void clear() {
        size_ = RegionSize{};
        above_.clear();
    }

private:
    RegionSize size_;
    std::vector<Range> above_;
};

class RegionBands {
public:
    // The banded rectangles and the area of the union of these (empty ones add nothing).
    RegionSize measure(std::span<const PixelRect> rects);

private:
    std::vector<int32_t> edges_;
    std::vector<std::vector<Range>> slabs_;
    BandCount count_;
};

}  // namespace bw::wayland
