/*
 * Gives each colour and key pair its own block in one growing pixel vector. The colour becomes a
 * slot, slot and key index the offset table, and a pair's first request appends its block.
 */
#include "display/cell_looks.h"

namespace bw {

void CellLooks::reset(int32_t cellWidth, int32_t cellHeight) {
    cellWidth_ = cellWidth > 0 ? cellWidth : 0;
    cellHeight_ = cellHeight > 0 ? cellHeight : 0;
    colors_.clear();
    lastSlot_ = 0;
    // Assigning new vectors gives the memory back, which clear() would not.
    offsets_ = std::vector<int64_t>{};
    pixels_ = std::vector<uint32_t>{};
}

// Consecutive cells mostly share a colour, and a palette has sixteen.
size_t CellLooks::slotOf(ColorValue color) {
    if (lastSlot_ < colors_.size() && colors_[lastSlot_] == color) return lastSlot_;
    for (size_t slot = 0; slot < colors_.size(); ++slot) {
        if (colors_[slot] == color) return lastSlot_ = slot;
    }
    colors_.push_back(color);
    // New slots go at the end, so existing indexes stay valid.
    offsets_.resize(colors_.size() * keysPerColor_, -1);
    return lastSlot_ = colors_.size() - 1;
}

CellLooks::Place CellLooks::find(ColorValue color, size_t key) {
    if (key >= keysPerColor_ || cellWidth_ == 0 || cellHeight_ == 0) return Place{};
    const size_t index = slotOf(color) * keysPerColor_ + key;
    if (offsets_[index] >= 0) return Place{static_cast<size_t>(offsets_[index]), false};
    const size_t cell = static_cast<size_t>(cellWidth_) * static_cast<size_t>(cellHeight_);
    const size_t offset = pixels_.size();
    // Subtracting avoids overflow in offset + cell: with a limit of 1000, offset 900 and cell 200,
    // 900 exceeds 800 and is refused.
    if (cell > maxPixels_ || offset > maxPixels_ - cell) return Place{};
    pixels_.resize(offset + cell);
    offsets_[index] = static_cast<int64_t>(offset);
    return Place{offset, true};
}

}  // namespace bw
