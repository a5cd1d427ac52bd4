/*
 * Keeps for each buffer the rectangles it lacks, or a flag that it lacks the whole picture.
 * drawn() adds a frame's changes to the lag of the other buffers; catchUp() hands out one buffer's
 * lag and resets it, so the caller must carry out that copy. remainder() works apart from these
 * lists, cutting one set of rectangles out of another slab by slab.
 */
#include "shell/wayland/buffer_sync.h"

#include <algorithm>

namespace bw::wayland {

const BufferSync::Copy& BufferSync::catchUp(size_t index) {
    copy_.rects.clear();
    copy_.whole = index >= buffers_.size() || buffers_[index].all;
    if (index < buffers_.size()) {
        Lag& lag = buffers_[index];
        if (!copy_.whole) copy_.rects.swap(lag.rects);
        lag.all = false;
        lag.rects.clear();
    }
    return copy_;
}

void BufferSync::drawn(size_t index, std::span<const PixelRect> changes) {
    for (size_t i = 0; i < buffers_.size(); ++i) {
        Lag& lag = buffers_[i];
        if (i == index || lag.all) continue;
        // With 1000 rectangles held, 30 more would make 1030, past 1024: the list gives way to a
        // whole copy.
        if (lag.rects.size() + changes.size() > kMaxStale) {
            lag.all = true;
            lag.rects.clear();
        } else {
            lag.rects.insert(lag.rects.end(), changes.begin(), changes.end());
        }
    }
}

std::span<const PixelRect> BufferSync::remainder(std::span<const PixelRect> missed, std::span<const PixelRect> redrawn) {
    remainder_.clear();
    edges_.clear();
    addEdges(edges_, missed);
    addEdges(edges_, redrawn);
    sortEdges(edges_);
    slabRanges(edges_, missed, missedRanges_);
    slabRanges(edges_, redrawn, redrawnRanges_);
    for (size_t s = 0; s + 1 < edges_.size(); ++s) {
        const std::vector<Range>& cut = redrawnRanges_[s];
        size_t c = 0;
        for (Range range : missedRanges_[s]) {
            // Both lists run left to right without overlaps.
            while (c < cut.size() && cut[c].right <= range.left) ++c;
            // Missed columns 0..10 with a cut at 3..5 give 0..3, then go on from 5 and give 5..10.
            // c stays put, since a cut may reach into the next missed range too.
            for (size_t k = c; k < cut.size() && cut[k].left < range.right; ++k) {
                if (cut[k].left > range.left) remainder_.push_back(PixelRect{range.left, edges_[s], cut[k].left, edges_[s + 1]});
                range.left = std::max(range.left, cut[k].right);
            }
            if (range.left < range.right) remainder_.push_back(PixelRect{range.left, edges_[s], range.right, edges_[s + 1]});
        }
    }
    return remainder_;
}

}  // namespace bw::wayland
