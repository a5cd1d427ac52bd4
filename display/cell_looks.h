// The pictures of cells that pixel backends draw once and copy after: one per colour and
// key (a character, and whatever else changes how its cell is drawn), all of one cell
// size, in one block of 32-bit pixels. A frame changes a few hundred cells, and copying a
// cell's rows costs far less than drawing its glyph again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/palette.h"

namespace bw {

class CellLooks {
public:
    // keysPerColor: how many keys a colour has (256 for a character alone). maxPixels:
    // the most pixels all looks may hold; past it no new look gets a place.
    CellLooks(size_t keysPerColor, size_t maxPixels) : keysPerColor_(keysPerColor), maxPixels_(maxPixels) {}

    // Forgets every look: the cells are now this size (a new font, surface or background).
    void reset(int32_t cellWidth, int32_t cellHeight);
    int32_t cellWidth() const { return cellWidth_; }
    int32_t cellHeight() const { return cellHeight_; }

    static constexpr size_t kNoPlace = static_cast<size_t>(-1);
    struct Place {
        size_t offset = kNoPlace;  // where the look starts in pixels(); kNoPlace when full
        bool fresh = false;        // just made: the caller draws it, rows top-down
    };
    Place find(ColorValue color, size_t key);
    // Every look; valid until the next find or reset.
    uint32_t* pixels() { return pixels_.data(); }
    const uint32_t* pixels() const { return pixels_.data(); }

private:
    size_t slotOf(ColorValue color);

    size_t keysPerColor_;
    size_t maxPixels_;
    int32_t cellWidth_ = 0;
    int32_t cellHeight_ = 0;
    // The colours seen so far; a look's place is found by colour slot and key.
    std::vector<ColorValue> colors_;
    size_t lastSlot_ = 0;
    std::vector<int64_t> offsets_;  // start in pixels_, or -1 before the look is drawn
    std::vector<uint32_t> pixels_;
};

}  // namespace bw
