/*
 * Makes one greedy pass over the rectangles, so their order can change the groups, and groups
 * already started are never merged with each other.
 */
#include "display/rect_groups.h"

#include <algorithm>

namespace bw {
namespace {

int64_t area(const PixelRect& r) {
    return static_cast<int64_t>(r.right - r.left) * static_cast<int64_t>(r.bottom - r.top);
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
}

}  // namespace

std::span<const PixelRect> RectGrouper::group(std::span<const PixelRect> rects) {
    groups_.clear();
    for (const PixelRect& rect : rects) {
        // Uniting with an empty rectangle could stretch a box while adding no covered area.
        if (rect.right <= rect.left || rect.bottom <= rect.top) continue;
        Group* best = nullptr;
        int64_t bestGrowth = 0;
        for (Group& g : groups_) {
            const int64_t grown = area(unite(g.box, rect));
            // Two 100x100 rectangles side by side with a gap of 100 need a 30000 pixel box, within
            // 2 * 20000 + 4096 = 44096; with a gap of 300 it is 50000, so they stay apart.
            if (grown > 2 * (g.covered + area(rect)) + kSlack) continue;
            const int64_t growth = grown - area(g.box);
            if (best == nullptr || growth < bestGrowth) {
                best = &g;
                bestGrowth = growth;
            }
        }
        if (best != nullptr) {
            best->box = unite(best->box, rect);
            // Overlapping pixels count twice in this sum, which loosens the limit unless the
            // rectangles are disjoint.
            best->covered += area(rect);
        } else {
            groups_.push_back(Group{rect, area(rect)});
        }
    }
    boxes_.clear();
    for (const Group& g : groups_) boxes_.push_back(g.box);
    return boxes_;
}

}  // namespace bw
