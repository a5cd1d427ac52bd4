// The window's picture kept as cells: for each cell of the grid, the look it shows (its
// place in a store of cell looks) or the plain background. A backend whose cells all come
// from such a store composes any rectangle of the picture from it, into a small buffer,
// instead of keeping a drawing buffer of the whole window up to date: a frame changes a
// few hundred cells scattered over the window, and in a window-sized buffer every row of
// every cell lands on a line of memory of its own, mostly not in the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/render_backend.h"

namespace bw {

class CellPicture {
public:
    // A surface of width x height pixels in cells of cellWidth x cellHeight from its top
    // left corner; pixels right of the last whole column or below the last whole row are
    // background. Every cell shows the background. False (and not ready) for sizes that
    // make no grid.
    bool reset(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight, uint32_t background);
    // Back to the state before reset.
    void release();
    bool ready() const { return columns_ > 0; }

    // Every cell shows the background.
    void clear();
    // The cell whose rectangle this is shows the look that starts at `look` in the store
    // (cellWidth x cellHeight pixels, rows top-down). False when the rectangle is not one
    // of the grid's cells.
    bool place(const PixelRect& cell, size_t look);
    // Every cell the rectangle reaches into shows the background again.
    void erase(const PixelRect& rect);

    // Writes the pixels of rect, which must lie inside the surface, to out: rows of
    // rect's width, stride pixels apart. store is the looks' store.
    void compose(const PixelRect& rect, const uint32_t* store, uint32_t* out, size_t stride) const;

private:
    static constexpr int64_t kBackground = -1;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t cellWidth_ = 0;
    int32_t cellHeight_ = 0;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    uint32_t background_ = 0;
    std::vector<int64_t> looks_;  // by row, then column: the look's start, or kBackground
};

}  // namespace bw
