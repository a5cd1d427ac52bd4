// Which parts of each shared-memory buffer lag behind the picture. The compositor reads a
// buffer until it releases it, so each frame is drawn into a buffer it has released, and
// that buffer must catch up, from the one that holds the picture, with every change it
// missed while the others were shown: all of it but what the frame draws anew anyway.
// Plain bookkeeping, apart from any Wayland call, so tests can replay frames.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "display/render_backend.h"
#include "shell/wayland/region_bands.h"

namespace bw::wayland {

class BufferSync {
public:
    // A buffer that missed more rectangles than this is brought up to date whole. A
    // frame's changes come as the renderer's rectangles, a few dozen as a rule.
    static constexpr size_t kMaxStale = 1024;

    // Forgets every buffer (a new size).
    void clear() { buffers_.clear(); }
    // A new buffer, holding nothing of the picture yet; its index is the count before.
    void added() { buffers_.push_back(Lag{true, {}}); }
    size_t count() const { return buffers_.size(); }

    // What to copy into buffer `index` from a buffer that holds the picture so that it
    // holds it too; afterwards it counts as up to date.
    struct Copy {
        bool whole = false;             // the whole picture
        std::vector<PixelRect> rects;   // else these (they may overlap)
    };
    const Copy& catchUp(size_t index);
    // A frame changed `changes` in buffer `index`, which held the picture: every other
    // buffer now misses them too.
    void drawn(size_t index, std::span<const PixelRect> changes);
    // What of `missed` lies outside every rectangle of `redrawn`, as rectangles that do not
    // overlap, from the top; valid until the next call.
    std::span<const PixelRect> remainder(std::span<const PixelRect> missed, std::span<const PixelRect> redrawn);

private:
    struct Lag {
        bool all = true;
        std::vector<PixelRect> rects;
    };
    std::vector<Lag> buffers_;
    Copy copy_;
    std::vector<int32_t> edges_;
    std::vector<std::vector<Range>> missedRanges_, redrawnRanges_;
    std::vector<PixelRect> remainder_;
};

}  // namespace bw::wayland
