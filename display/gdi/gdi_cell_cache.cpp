#include "display/gdi/gdi_cell_cache.h"

#include "display/pixel_rows.h"

namespace bw {
namespace {

// Inner cells are drawn this many cells from the scratch buffer's left and top edges,
// room for a glyph up to five cells wide to start at a positive position as it would in
// the middle of the window.
constexpr int32_t kInnerOffset = 2;
constexpr int32_t kScratchCells = 2 * kInnerOffset + 1;

size_t lookKey(uint8_t character, bool leftEdge, bool topEdge) {
    return static_cast<size_t>(character) * 4 + (leftEdge ? 2u : 0u) + (topEdge ? 1u : 0u);
}

}  // namespace

void drawCellText(HDC dc, uint8_t character, RECT cell) {
    constexpr UINT kFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    const char text = static_cast<char>(character);
    DrawTextA(dc, &text, 1, &cell, kFormat);
}

bool GdiCellCache::prepare(HDC model, HGDIOBJ font, HGDIOBJ backgroundBrush, int32_t cellWidth,
                           int32_t cellHeight) {
    release();
    if (cellWidth <= 0 || cellHeight <= 0 || cellWidth > 4096 || cellHeight > 4096) return false;
    dc_.reset(CreateCompatibleDC(model));
    if (!dc_.get()) return false;
    uint32_t* bits = nullptr;
    bitmap_.reset(gdi::createPixelBitmap(dc_.get(), kScratchCells * cellWidth, kScratchCells * cellHeight, &bits));
    if (!bits) {
        release();
        return false;
    }
    bitmapSelection_.select(dc_.get(), bitmap_.get());
    fontSelection_.select(dc_.get(), font);
    SetBkMode(dc_.get(), TRANSPARENT);
    brush_ = backgroundBrush;
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    stride_ = kScratchCells * cellWidth;
    bits_ = bits;
    looks_.reset(cellWidth, cellHeight);
    return true;
}

size_t GdiCellCache::lookAt(uint8_t character, ColorValue color, bool leftEdge, bool topEdge) {
    const CellLooks::Place place = looks_.find(color, lookKey(character, leftEdge, topEdge));
    if (!place.fresh) return place.offset;

    const int32_t left = leftEdge ? 0 : kInnerOffset * cellWidth_;
    const int32_t top = topEdge ? 0 : kInnerOffset * cellHeight_;
    RECT cell{left, top, left + cellWidth_, top + cellHeight_};
    FillRect(dc_.get(), &cell, static_cast<HBRUSH>(brush_));
    SetTextColor(dc_.get(), color);
    drawCellText(dc_.get(), character, cell);
    GdiFlush();  // the pixels are read next, outside GDI

    uint32_t* look = looks_.pixels() + place.offset;
    for (int32_t row = 0; row < cellHeight_; ++row) {
        copyPixelRow(look + static_cast<size_t>(row) * static_cast<size_t>(cellWidth_),
                     bits_ + static_cast<size_t>(top + row) * static_cast<size_t>(stride_) + left, cellWidth_);
    }
    return place.offset;
}

void GdiCellCache::release() {
    // Selections first: the bitmap leaves the context before either is deleted.
    fontSelection_.restore();
    bitmapSelection_.restore();
    bitmap_.reset();
    dc_.reset();
    bits_ = nullptr;
    brush_ = nullptr;
    cellWidth_ = cellHeight_ = stride_ = 0;
    looks_.reset(0, 0);
}

}  // namespace bw
