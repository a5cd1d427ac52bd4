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
    // Like the frame, a mask ends at its first zero byte.
    const std::string_view mask = sprite.mask ? std::string_view(sprite.mask->c_str()) : std::string_view();

    // The bounds the caller gives never reach past the grid; keep it that way for any caller.
    const int64_t lastColumn = std::min<int64_t>(maxColumn, int64_t{grid.columns} - 1);
    const int64_t lastRow = std::min<int64_t>(maxRow, int64_t{grid.rows} - 1);
    const int64_t firstRow = std::max<int64_t>(topLimit, 0);

    // Row by row: each frame row is clipped once and walked beside its mask row, so
    // "$" and clipped cells still use up their mask characters.
    const std::string_view text(frame.c_str());  // a frame ends at its first zero byte
    bool nothingWritten = true;
    size_t at = 0;
    size_t maskAt = 0;
    for (int64_t y = row;; ++y) {
        const size_t found = text.find('\n', at);
        const size_t rowEnd = found == std::string_view::npos ? text.size() : found;
        const size_t maskFound = mask.find('\n', maskAt);
        const size_t maskRowEnd = maskFound == std::string_view::npos ? mask.size() : maskFound;
        if (y >= firstRow && y <= lastRow) {
            const int64_t length = static_cast<int64_t>(rowEnd - at);
            const int64_t maskLength = static_cast<int64_t>(maskRowEnd - maskAt);
            const int64_t first = std::max<int64_t>(0, -int64_t{column});
            const int64_t last = std::min<int64_t>(length, lastColumn - column + 1);
            const char* bytes = text.data() + at;
            const char* maskRow = mask.data() + maskAt;
            // Cell k of this row lands at grid column (column + k).
            uint8_t* const chars = grid.chars.data() + static_cast<size_t>(y) * static_cast<size_t>(grid.columns);
            int32_t* const colors = grid.colors.data() + static_cast<size_t>(y) * static_cast<size_t>(grid.columns);
            // Cells up to the end of the mask row take its colours, the rest the default.
            const int64_t masked = std::clamp(maskLength, first, std::max(first, last));
            for (int64_t k = first; k < masked; ++k) {
                const char byte = bytes[k];
                if (byte == '$') continue;
                const int32_t letter = colorOfMaskLetter(maskRow[k]);
                const size_t cell = static_cast<size_t>(column + k);
                chars[cell] = static_cast<uint8_t>(byte);
                colors[cell] = letter >= 0 ? letter : sprite.color;
                nothingWritten = false;
            }
            for (int64_t k = masked; k < last; ++k) {
                const char byte = bytes[k];
                if (byte == '$') continue;
                const size_t cell = static_cast<size_t>(column + k);
                chars[cell] = static_cast<uint8_t>(byte);
                colors[cell] = sprite.color;
                nothingWritten = false;
            }
            // The whole clipped row, "$" cells too: a mark may cover more than was written.
            if (first < last) {
                grid.markWritten(static_cast<int32_t>(y), static_cast<int32_t>(column + first),
                                 static_cast<int32_t>(column + last));
            }
        }
        if (rowEnd == text.size()) break;
        at = rowEnd + 1;
        maskAt = maskRowEnd == mask.size() ? maskRowEnd : maskRowEnd + 1;
    }

    if (sprite.onFrame) sprite.onFrame(tick, scene, &sprite, column, row);
    if (sprite.framePeriod == -1 || (sprite.framePeriod > 0 && sprite.age % sprite.framePeriod == 0)) {
        ++sprite.frameIndex;
    }
    return nothingWritten;
}

}  // namespace bw
