#include "engine/rasterizer.h"

#include <algorithm>
#include <array>

#include "engine/cell_grid.h"
#include "engine/sprite.h"

namespace bw {
namespace {

constexpr std::array<int8_t, 256> buildLetterTable() {
    std::array<int8_t, 256> table{};
    for (auto& entry : table) entry = -1;
    const char dark[] = "bgcrmyw";
    const char bright[] = "BGCRMYW";
    for (int i = 0; i < 7; ++i) {
        table[static_cast<unsigned char>(dark[i])] = static_cast<int8_t>(i + 1);
        table[static_cast<unsigned char>(bright[i])] = static_cast<int8_t>(i + 9);
    }
    return table;
}
constexpr std::array<int8_t, 256> kLetterTable = buildLetterTable();

}  // namespace

int32_t colorOfMaskLetter(char letter) { return kLetterTable[static_cast<unsigned char>(letter)]; }

bool rasterizeSprite(CellGrid& grid, Sprite& sprite, int32_t column, int32_t row, int32_t topLimit,
                     int32_t maxColumn, int32_t maxRow, int32_t tick, Scene* scene) {
    if (sprite.frames.empty()) return true;
    if (sprite.frameIndex < 0 || static_cast<size_t>(sprite.frameIndex) >= sprite.frames.size()) {
        sprite.frameIndex = 0;
    }
    const std::string& frame = sprite.frames[static_cast<size_t>(sprite.frameIndex)];
    const std::string_view mask = sprite.mask ? std::string_view(*sprite.mask) : std::string_view();

    // The bounds the caller gives never reach past the grid; keep it that way for any caller.
    const int64_t lastColumn = std::min<int64_t>(maxColumn, int64_t{grid.columns} - 1);
    const int64_t lastRow = std::min<int64_t>(maxRow, int64_t{grid.rows} - 1);
    const int64_t firstRow = std::max<int64_t>(topLimit, 0);

    bool nothingWritten = true;
    int64_t x = column;
    int64_t y = row;
    size_t maskAt = 0;
    for (char byte : frame) {
        if (byte == '\0') break;
        if (byte == '\n') {
            x = column;
            ++y;
            const size_t newline = mask.find('\n', maskAt);
            maskAt = newline == std::string_view::npos ? mask.size() : newline + 1;
            continue;
        }
        const bool onMaskChar = maskAt < mask.size() && mask[maskAt] != '\n';
        if (byte != '$' && y >= firstRow && y <= lastRow && x >= 0 && x <= lastColumn) {
            const int32_t letter = onMaskChar ? colorOfMaskLetter(mask[maskAt]) : -1;
            const size_t cell = static_cast<size_t>(y) * static_cast<size_t>(grid.columns) + static_cast<size_t>(x);
            grid.chars[cell] = static_cast<uint8_t>(byte);
            grid.colors[cell] = letter >= 0 ? letter : sprite.color;
            nothingWritten = false;
        }
        ++x;
        if (onMaskChar) ++maskAt;
    }

    if (sprite.onFrame) sprite.onFrame(tick, scene, &sprite, column, row);
    if (sprite.framePeriod == -1 || (sprite.framePeriod > 0 && sprite.age % sprite.framePeriod == 0)) {
        ++sprite.frameIndex;
    }
    return nothingWritten;
}

}  // namespace bw
