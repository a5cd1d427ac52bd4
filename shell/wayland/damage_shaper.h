// The damage of each commit, shaped for how wlroots compositors (sway among them) repaint:
// each output frame repaints its damage together with the frame's before (its buffers
// come back two frames old), and when that union has more than kMaxRects rectangles as
// pixman bands it, the bounding box of it all. Many small changes far apart would have
// the compositor copy most of the output.
//
// So a commit's damage is laid in bands of rows: each band covers the columns of the
// changes in it, as ranges, and bridges its narrowest gaps until the union with the
// previous commit's damage stays within the rule. Two sets of bands are tried: those the
// previous commit used (whose damage then lines up with this one's) and the best bands for
// this commit's changes and the previous damage together (see BandCover); the one that
// repaints less now and with the next commit is kept. Compositors that repaint differently
// still get damage that covers every change. Plain bookkeeping, apart from any Wayland
// call, so tests can replay commits.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "display/rect_groups.h"
#include "display/render_backend.h"
#include "shell/wayland/band_cover.h"

namespace bw::wayland {

class DamageShaper {
public:
    static constexpr int64_t kMaxRects = 20;
    // The fresh bands are planned for fewer rectangles than the rule allows: the previous
    // damage's bands split some of them in the union. (Replayed aquarium commits repaint
    // least with 16 to 18.)
    static constexpr int64_t kPlannedRects = 16;
    // Changes in at most this many rectangles are shaped as they are; more are first
    // grouped (see RectGrouper), which costs far less and repaints about as much.
    static constexpr size_t kMostExact = 12;

    // This commit's damage: rectangles that cover every changed one, and together with the
    // previous commit's damage make at most kMaxRects banded rectangles. Valid until the
    // next call; remembered as the previous commit's.
    std::span<const PixelRect> shape(std::span<const PixelRect> changed);
    // Nothing is known of what the compositor repainted last (a new buffer).
    void forget() {
        previous_.clear();
        edges_.clear();
    }

private:
    struct Shaped {
        std::vector<PixelRect> damage;
        std::vector<int32_t> edges;
        int64_t repainted = 0;  // the union with the previous damage
        int64_t cost = 0;       // that, and this damage again with the next commit
    };
    // The boxes laid in the bands between these edges (grown to cover every box), with
    // gaps bridged until the union with the previous damage keeps the rule; false when no
    // bridging gets there.
    bool layIn(std::span<const int32_t> edges, Shaped& into);
    // The union of the bands' ranges with the previous damage: its banded rectangles and
    // area, counted slab by slab as pixman would.
    RegionSize measureUnion();

    RectGrouper grouper_;
    BandCover cover_;
    std::vector<PixelRect> boxes_;
    std::vector<PixelRect> previous_;
    // The band edges the previous damage was laid in.
    std::vector<int32_t> edges_;
    Shaped tries_[2];
    std::vector<PixelRect> need_;
    std::vector<int32_t> freshEdges_;

    // Of the try being laid: each band's ranges; the slabs where the bands and the previous
    // damage meet, each with its band (or -1) and the previous damage's ranges in it.
    std::vector<std::vector<Range>> bandRanges_;
    std::vector<int32_t> slabEdges_;
    std::vector<int32_t> slabBand_;
    std::vector<std::vector<Range>> slabRanges_;
    std::vector<Range> unionNow_;
    BandCount count_;
};

}  // namespace bw::wayland
