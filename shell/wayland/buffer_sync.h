// Which parts of each shared-memory buffer lag behind the drawing. The compositor reads a
// buffer until it releases it, so each frame goes into whichever buffer is free, and that
// buffer must first catch up with every change it missed while the others were shown.
// Plain bookkeeping, apart from any Wayland call, so tests can replay frames.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "display/render_backend.h"

namespace bw::wl {

class BufferSync {
public:
    // A buffer that missed more rectangles than this is brought up to date whole.
    static constexpr size_t kMaxStale = 64;

    // Forgets every buffer (a new size).
    void clear() { buffers_.clear(); }
    // A new buffer, holding nothing of the drawing yet; its index is the count before.
    void added() { buffers_.push_back(Lag{true, {}}); }
    size_t count() const { return buffers_.size(); }

    // What to copy from the drawing into buffer `index` so that it shows the drawing,
    // which changed in `changes` since the last attach; afterwards that buffer counts as
    // current and every other one as missing `changes` too.
    struct Copy {
        bool whole = false;             // the whole picture
        std::vector<PixelRect> rects;   // else these (they may overlap)
    };
    const Copy& attach(size_t index, std::span<const PixelRect> changes);

private:
    struct Lag {
        bool all = true;
        std::vector<PixelRect> rects;
    };
    std::vector<Lag> buffers_;
    Copy copy_;
};

}  // namespace bw::wl
