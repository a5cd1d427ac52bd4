#include "shell/wayland/damage_shaper.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace bw::wayland {
namespace {

int64_t area(const PixelRect& r) {
    return static_cast<int64_t>(r.right - r.left) * static_cast<int64_t>(r.bottom - r.top);
}

bool empty(const PixelRect& r) { return r.right <= r.left || r.bottom <= r.top; }

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
}

int64_t overlap(const PixelRect& a, const PixelRect& b) {
    const PixelRect both{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                         std::min(a.bottom, b.bottom)};
    return empty(both) ? 0 : area(both);
}

bool covers(const PixelRect& outer, const PixelRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// What repainting the bounding box of a and b adds to repainting a and b.
int64_t waste(const PixelRect& a, const PixelRect& b) {
    return area(unite(a, b)) - area(a) - area(b) + overlap(a, b);
}

}  // namespace

std::span<const PixelRect> DamageShaper::shape(std::span<const PixelRect> changed) {
    uncovered_ = previous_;
    boxes_.clear();
    if (changed.size() <= kMostExact) {
        for (const PixelRect& r : changed) {
            if (!empty(r)) boxes_.push_back(r);
        }
    } else {
        // Past that many, merging pair by pair would cost more than drawing the frame.
        const std::span<const PixelRect> groups = grouper_.group(changed);
        boxes_.assign(groups.begin(), groups.end());
    }
    dropCovered();
    for (int64_t rects = unionSize().rects; rects > kMaxRects; rects = unionSize().rects) {
        // Far past the rule, several merges go before the next count.
        bool merged = false;
        for (int64_t n = std::max<int64_t>(1, (rects - kMaxRects) / 8); n > 0 && mergeCheapest(); --n) {
            dropCovered();
            merged = true;
        }
        if (!merged) break;
    }
    previous_ = boxes_;
    return boxes_;
}

RegionSize DamageShaper::unionSize() {
    all_.assign(boxes_.begin(), boxes_.end());
    all_.insert(all_.end(), uncovered_.begin(), uncovered_.end());
    return bands_.measure(all_);
}

bool DamageShaper::mergeCheapest() {
    int64_t best = std::numeric_limits<int64_t>::max();
    size_t into = 0;
    size_t from = 0;
    bool fromPrevious = false;
    // This commit's damage is repainted twice, in this frame and with the next: what a
    // merge adds to it counts twice. A box grown over the previous commit's damage adds
    // to this frame only what lies outside both, but all it grew to the next frame.
    for (size_t i = 0; i < boxes_.size(); ++i) {
        for (size_t j = i + 1; j < boxes_.size(); ++j) {
            const int64_t added = 2 * waste(boxes_[i], boxes_[j]);
            if (added < best) {
                best = added;
                into = i;
                from = j;
                fromPrevious = false;
            }
        }
        for (size_t k = 0; k < uncovered_.size(); ++k) {
            const int64_t added =
                waste(boxes_[i], uncovered_[k]) + area(unite(boxes_[i], uncovered_[k])) - area(boxes_[i]);
            if (added < best) {
                best = added;
                into = i;
                from = k;
                fromPrevious = true;
            }
        }
    }
    if (best == std::numeric_limits<int64_t>::max()) return false;
    if (fromPrevious) {
        boxes_[into] = unite(boxes_[into], uncovered_[from]);
    } else {
        boxes_[into] = unite(boxes_[into], boxes_[from]);
        boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(from));
    }
    return true;
}

void DamageShaper::dropCovered() {
    std::erase_if(uncovered_, [this](const PixelRect& r) {
        return std::any_of(boxes_.begin(), boxes_.end(), [&r](const PixelRect& box) { return covers(box, r); });
    });
    for (size_t i = 0; i < boxes_.size();) {
        bool inside = false;
        // Of two equal boxes the first stays.
        for (size_t j = 0; j < boxes_.size() && !inside; ++j) {
            inside = j != i && covers(boxes_[j], boxes_[i]) && (j < i || !covers(boxes_[i], boxes_[j]));
        }
        if (inside) {
            boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

}  // namespace bw::wayland
