#include "shell/wayland/damage_shaper.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace bw::wayland {
namespace {

bool empty(const PixelRect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

std::span<const PixelRect> DamageShaper::shape(std::span<const PixelRect> changed) {
    boxes_.clear();
    if (changed.size() <= kMostExact) {
        for (const PixelRect& r : changed) {
            if (!empty(r)) boxes_.push_back(r);
        }
    } else {
        const std::span<const PixelRect> groups = grouper_.group(changed);
        boxes_.assign(groups.begin(), groups.end());
    }
    if (boxes_.empty()) {
        forget();
        return previous_;
    }

    // The bands the previous damage was laid in; then the best bands for the changes and
    // the previous damage together, if they can repaint a twentieth less (the search for
    // them costs more than the rest of the shaping; a closer call is not worth it). Those
    // bands on their own are also the damage of last resort: they cover the previous
    // damage, so the union is themselves, within the rule.
    const Shaped* chosen = nullptr;
    if (!edges_.empty() && layIn(edges_, tries_[1])) chosen = &tries_[1];
    need_.assign(boxes_.begin(), boxes_.end());
    need_.insert(need_.end(), previous_.begin(), previous_.end());
    const std::span<const PixelRect> best =
        cover_.cover(need_, static_cast<int>(kPlannedRects),
                     chosen ? chosen->repainted - chosen->repainted / 20 : std::numeric_limits<int64_t>::max());
    if (!best.empty()) {
        freshEdges_.clear();
        addEdges(freshEdges_, best);
        sortEdges(freshEdges_);
        if (layIn(freshEdges_, tries_[0]) && (!chosen || tries_[0].cost < chosen->cost)) chosen = &tries_[0];
    }
    if (chosen) {
        previous_ = chosen->damage;
        edges_ = chosen->edges;
    } else {
        previous_.assign(best.begin(), best.end());
        edges_ = freshEdges_;
    }
    return previous_;
}

bool DamageShaper::layIn(std::span<const int32_t> edges, Shaped& into) {
    std::vector<int32_t>& bandEdges = into.edges;
    bandEdges.assign(edges.begin(), edges.end());
    int32_t top = boxes_.front().top;
    int32_t bottom = boxes_.front().bottom;
    for (const PixelRect& box : boxes_) {
        top = std::min(top, box.top);
        bottom = std::max(bottom, box.bottom);
    }
    // Changes above or below every band get a band of their own.
    if (bandEdges.empty() || top < bandEdges.front()) bandEdges.insert(bandEdges.begin(), top);
    if (bottom > bandEdges.back()) bandEdges.push_back(bottom);
    if (bandEdges.size() < 2) bandEdges.push_back(bottom);
    const size_t bands = bandEdges.size() - 1;

    if (bandRanges_.size() < bands) bandRanges_.resize(bands);
    for (size_t b = 0; b < bands; ++b) bandRanges_[b].clear();
    for (const PixelRect& box : boxes_) {
        size_t b = static_cast<size_t>(std::upper_bound(bandEdges.begin(), bandEdges.end(), box.top) - bandEdges.begin()) - 1;
        for (; b < bands && bandEdges[b] < box.bottom; ++b) addRange(bandRanges_[b], Range{box.left, box.right});
    }

    // The slabs where the bands and the previous damage meet.
    slabEdges_.assign(bandEdges.begin(), bandEdges.end());
    addEdges(slabEdges_, previous_);
    sortEdges(slabEdges_);
    const size_t slabs = slabEdges_.size() - 1;
    slabBand_.clear();
    size_t band = 0;
    for (size_t s = 0; s < slabs; ++s) {
        const int32_t y = slabEdges_[s];
        while (band < bands && bandEdges[band + 1] <= y) ++band;
        slabBand_.push_back(band < bands && bandEdges[band] <= y ? static_cast<int32_t>(band) : -1);
    }
    slabRanges(slabEdges_, previous_, slabRanges_);

    RegionSize size;
    for (size = measureUnion(); size.rects > kMaxRects; size = measureUnion()) {
        // Bridge the gap that adds the least area.
        int64_t least = std::numeric_limits<int64_t>::max();
        size_t where = 0;
        size_t gap = 0;
        for (size_t b = 0; b < bands; ++b) {
            const int64_t height = bandEdges[b + 1] - bandEdges[b];
            const std::vector<Range>& ranges = bandRanges_[b];
            for (size_t g = 1; g < ranges.size(); ++g) {
                const int64_t added = static_cast<int64_t>(ranges[g].left - ranges[g - 1].right) * height;
                if (added < least) {
                    least = added;
                    where = b;
                    gap = g;
                }
            }
        }
        if (least == std::numeric_limits<int64_t>::max()) return false;
        std::vector<Range>& ranges = bandRanges_[where];
        ranges[gap - 1].right = ranges[gap].right;
        ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(gap));
    }

    // What the compositor repaints now and, at least, with the next commit.
    into.repainted = size.area;
    into.cost = size.area;
    into.damage.clear();
    for (size_t b = 0; b < bands; ++b) {
        const std::vector<Range>& ranges = bandRanges_[b];
        into.cost += rangesWidth(ranges) * (bandEdges[b + 1] - bandEdges[b]);
        if (b > 0 && !ranges.empty() && ranges == bandRanges_[b - 1]) {
            // The same columns as the band above: its rectangles grow down (fewer requests).
            for (size_t i = into.damage.size() - ranges.size(); i < into.damage.size(); ++i) into.damage[i].bottom = bandEdges[b + 1];
            continue;
        }
        for (const Range& r : ranges) into.damage.push_back(PixelRect{r.left, bandEdges[b], r.right, bandEdges[b + 1]});
    }
    return true;
}

RegionSize DamageShaper::measureUnion() {
    count_.clear();
    for (size_t s = 0; s + 1 < slabEdges_.size(); ++s) {
        unionNow_.clear();
        if (slabBand_[s] >= 0) unionNow_ = bandRanges_[static_cast<size_t>(slabBand_[s])];
        for (const Range& r : slabRanges_[s]) addRange(unionNow_, r);
        count_.add(unionNow_, slabEdges_[s + 1] - slabEdges_[s]);
    }
    return count_.size();
}

}  // namespace bw::wayland
