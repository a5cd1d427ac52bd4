/*
 * Keeps, for each character cell of a pixel area, what is to be drawn there, and composes
 * rectangles of pixels from that. A cell holds either kBackground or the offset of its picture in
 * a pixel store that the caller passes to compose. reset must succeed before place can record
 * anything; place, erase and clear then change the cells, and compose only reads them.
 */
#include "display/cell_picture.h"

#include <algorithm>

#include "display/pixel_rows.h"

namespace bw {

bool CellPicture::reset(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight, uint32_t background) {
    // Releasing first means that a refused size leaves an empty picture, not the previous one.
    release();
    if (width <= 0 || height <= 0 || cellWidth <= 0 || cellHeight <= 0) return false;
    if (width / cellWidth == 0 || height / cellHeight == 0) return false;
    width_ = width;
    height_ = height;
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    // Division drops partial cells: a width of 805 with cells of 8 gives 100 columns, and compose
    // paints the remaining 5 pixels as background.
    columns_ = width / cellWidth;
    rows_ = height / cellHeight;
    background_ = background;
    looks_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), kBackground);
    return true;
}

void CellPicture::release() {
    width_ = height_ = cellWidth_ = cellHeight_ = columns_ = rows_ = 0;
    background_ = 0;
    // Assigning a new vector drops the old storage as well, whereas calling clear on it would keep
    // the capacity.
    looks_ = std::vector<int64_t>{};
}

void CellPicture::clear() { std::fill(looks_.begin(), looks_.end(), kBackground); }

bool CellPicture::place(const PixelRect& cell, size_t look) {
    if (!ready() || cell.left < 0 || cell.top < 0) return false;
    // Only a rectangle that covers exactly one cell on the grid is accepted; otherwise the result
    // is false and no cell changes.
    if (cell.right - cell.left != cellWidth_ || cell.bottom - cell.top != cellHeight_) return false;
    if (cell.left % cellWidth_ != 0 || cell.top % cellHeight_ != 0) return false;
    const int32_t column = cell.left / cellWidth_;
    const int32_t row = cell.top / cellHeight_;
    if (column >= columns_ || row >= rows_) return false;
    looks_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)] =
        static_cast<int64_t>(look);
    return true;
}

void CellPicture::erase(const PixelRect& rect) {
    if (!ready()) return;
    const int32_t firstColumn = std::max(rect.left, 0) / cellWidth_;
    const int32_t firstRow = std::max(rect.top, 0) / cellHeight_;
    // Cells the rectangle reaches into, partly or whole.
    const int32_t endColumn = std::min(columns_, (std::max(rect.right, 0) + cellWidth_ - 1) / cellWidth_);
    // Rounding up includes a cell that is only touched: with cells 16 high, a bottom of 17 gives
    // (17 + 15) / 16 = 2, so rows 0 and 1 are erased. The min keeps the end inside the grid.
    const int32_t endRow = std::min(rows_, (std::max(rect.bottom, 0) + cellHeight_ - 1) / cellHeight_);
    for (int32_t row = firstRow; row < endRow; ++row) {
        const size_t start = static_cast<size_t>(row) * static_cast<size_t>(columns_);
        for (int32_t column = firstColumn; column < endColumn; ++column) {
            looks_[start + static_cast<size_t>(column)] = kBackground;
        }
    }
}

// The first pixel of out is the rectangle's top left corner, and stride counts pixels from one
// output row to the next. The store must be the one that the placed offsets refer to.
void CellPicture::compose(const PixelRect& rect, const uint32_t* store, uint32_t* out, size_t stride) const {
    const int32_t width = rect.right - rect.left;
    if (width <= 0 || rect.bottom <= rect.top || rect.left < 0 || rect.top < 0) return;
    const int32_t gridRight = columns_ * cellWidth_;
    const int32_t gridBottom = rows_ * cellHeight_;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        uint32_t* line = out + static_cast<size_t>(y - rect.top) * stride;
        // After release gridBottom is 0, so all rows end here and the division by a zero cell
        // height below is not reached.
        if (y >= gridBottom) {
            fillPixelRow(line, background_, width);
            continue;
        }
        const int32_t row = y / cellHeight_;
        // Offset of this pixel row inside a cell's picture, whose rows lie one after another: with
        // cells of 8 by 16, y = 35 is row 3 of cell row 2, so the offset is 24.
        const size_t lookRow = static_cast<size_t>(y - row * cellHeight_) * static_cast<size_t>(cellWidth_);
        const int64_t* looks = looks_.data() + static_cast<size_t>(row) * static_cast<size_t>(columns_);
        // One division per row: a frame composes thousands of cell rows.
        int32_t x = rect.left;
        int32_t column = x / cellWidth_;
        int32_t within = x - column * cellWidth_;
        while (x < rect.right) {
            if (x >= gridRight) {
                fillPixelRow(line + (x - rect.left), background_, rect.right - x);
                break;
            }
            // The first piece may start inside a cell and the last may end inside one: with cells
            // 8 wide and a left edge of 5, the first piece has 3 pixels.
            const int32_t count = std::min(cellWidth_ - within, rect.right - x);
            const int64_t look = looks[column];
            if (look == kBackground) {
                fillPixelRow(line + (x - rect.left), background_, count);
            } else {
                copyPixelRow(line + (x - rect.left), store + static_cast<size_t>(look) + lookRow + static_cast<size_t>(within),
                             count);
            }
            x += count;
            ++column;
            // After the first piece each further one starts at a cell's left edge.
            within = 0;
        }
    }
}

}  // namespace bw
