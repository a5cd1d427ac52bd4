#include "display/gdi/gdi_cell_cache.h"

#include "display/pixel_rows.h"

namespace bw {
namespace {

// Inner cells are drawn this many cells from the scratch buffer's left and top edges,
// room for a glyph up to five cells wide to start at a positive position as it would in
// the middle of the window.
constexpr int32_t kInnerOffset = 2;
constexpr int32_t kScratchCells = 2 * kInnerOffset + 1;

// Looks per colour slot: every character, on and off each edge.
constexpr size_t kLooksPerColor = 256 * 4;

size_t lookIndex(size_t slot, uint8_t character, bool leftEdge, bool topEdge) {
    return slot * kLooksPerColor + static_cast<size_t>(character) * 4 + (leftEdge ? 2u : 0u) + (topEdge ? 1u : 0u);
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
    return true;
}

// Consecutive cells mostly share a colour, and a palette has sixteen.
size_t GdiCellCache::slotOf(ColorValue color) {
    if (lastSlot_ < colors_.size() && colors_[lastSlot_] == color) return lastSlot_;
    for (size_t slot = 0; slot < colors_.size(); ++slot) {
        if (colors_[slot] == color) return lastSlot_ = slot;
    }
    colors_.push_back(color);
    offsets_.resize(colors_.size() * kLooksPerColor, -1);
    return lastSlot_ = colors_.size() - 1;
}

size_t GdiCellCache::lookAt(uint8_t character, ColorValue color, bool leftEdge, bool topEdge) {
    const size_t index = lookIndex(slotOf(color), character, leftEdge, topEdge);
    if (offsets_[index] >= 0) return static_cast<size_t>(offsets_[index]);

    const int32_t left = leftEdge ? 0 : kInnerOffset * cellWidth_;
    const int32_t top = topEdge ? 0 : kInnerOffset * cellHeight_;
    RECT cell{left, top, left + cellWidth_, top + cellHeight_};
    FillRect(dc_.get(), &cell, static_cast<HBRUSH>(brush_));
    SetTextColor(dc_.get(), color);
    drawCellText(dc_.get(), character, cell);
    GdiFlush();  // the pixels are read next, outside GDI

    const size_t offset = pixels_.size();
    pixels_.resize(offset + static_cast<size_t>(cellWidth_) * static_cast<size_t>(cellHeight_));
    for (int32_t row = 0; row < cellHeight_; ++row) {
        copyPixelRow(pixels_.data() + offset + static_cast<size_t>(row) * static_cast<size_t>(cellWidth_),
                     bits_ + static_cast<size_t>(top + row) * static_cast<size_t>(stride_) + left, cellWidth_);
    }
    offsets_[index] = static_cast<int64_t>(offset);
    return offset;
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
    colors_.clear();
    lastSlot_ = 0;
    offsets_ = std::vector<int64_t>{};
    pixels_ = std::vector<uint32_t>{};
}

}  // namespace bw
