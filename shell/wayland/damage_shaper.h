// The damage of each commit, shaped for how wlroots compositors (sway among them) repaint:
// each output frame repaints its damage together with the frame's before (its buffers
// come back two frames old), and when that union has more than kMaxRects rectangles as
// pixman bands it, the bounding box of it all. Many small changes far apart would have
// the compositor copy most of the output; instead, neighbouring changes are grouped into
// boxes, and boxes are merged, with each other or over the previous commit's damage (which
// is repainted anyway), where that adds the least area, until the union stays within the
// rule. Compositors that repaint differently still get damage that covers every change.
// Plain bookkeeping, apart from any Wayland call, so tests can replay commits.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "display/rect_groups.h"
#include "display/render_backend.h"
#include "shell/wayland/region_bands.h"

namespace bw::wayland {

class DamageShaper {
public:
    static constexpr int64_t kMaxRects = 20;
    // Changes in at most this many rectangles are merged from where they are; more are
    // first grouped (see RectGrouper), which costs far less than merging them pair by pair
    // and repaints about as much.
    static constexpr size_t kMostExact = 12;

    // This commit's damage: rectangles that cover every changed one, and together with the
    // previous commit's damage make at most kMaxRects banded rectangles where that can be
    // had. Valid until the next call; remembered as the previous commit's.
    std::span<const PixelRect> shape(std::span<const PixelRect> changed);
    // Nothing is known of what the compositor repainted last (a new buffer).
    void forget() { previous_.clear(); }

private:
    // Merges the pair whose bounding box adds the least area; false when none is left.
    bool mergeCheapest();
    // Drops the previous commit's rectangles and the boxes that a box covers.
    void dropCovered();
    RegionSize unionSize();

    RectGrouper grouper_;
    RegionBands bands_;
    std::vector<PixelRect> previous_;
    // Of the previous commit's rectangles, those no box covers yet.
    std::vector<PixelRect> uncovered_;
    std::vector<PixelRect> boxes_;
    std::vector<PixelRect> all_;
};

}  // namespace bw::wayland
