/*
 * Stores a frame's characters and colours row by row, together with a per-row bit mask of the
 * column blocks that were written. Writers set mask bits through markWritten, and clearWritten
 * later empties just those blocks. This relies on every writer marking its cells, because an
 * unmarked cell would survive the clear. resize must run first, since it sizes the arrays and the
 * blocks together.
 */
#include "engine/cell_grid.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace bw {

void CellGrid::resize(int32_t newColumns, int32_t newRows) {
    columns = std::max(newColumns, 0);
    rows = std::max(newRows, 0);
    const size_t count = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    chars.assign(count, 0);
    colors.assign(count, 0);
    written.assign(static_cast<size_t>(rows), 0);
    // Whole multiples of 8, so a block compares as one 64-bit word of characters.
    const int32_t perBlock = (columns + kBlocksPerRow - 1) / kBlocksPerRow;
    // For 600 columns perBlock is 10, which rounds up to 16, so 38 of the 64 bits are used.
    blockColumns_ = std::max(8, (perBlock + 7) / 8 * 8);
}

bool CellGrid::marksUsable() const {
    const size_t count = static_cast<size_t>(std::max(columns, 0)) * static_cast<size_t>(std::max(rows, 0));
    // The last test fails when columns was raised without resize, leaving cells that no bit
    // covers.
    return written.size() == static_cast<size_t>(std::max(rows, 0)) && chars.size() == count && colors.size() == count &&
           int64_t{blockColumns_} * kBlocksPerRow >= columns;
}

void CellGrid::clear() {
    std::fill(chars.begin(), chars.end(), uint8_t{0});
    std::fill(colors.begin(), colors.end(), 0);
    std::fill(written.begin(), written.end(), uint64_t{0});
}

void CellGrid::clearWritten() {
    // Without usable marks the row offsets below could run past the arrays, so everything is
    // emptied instead.
    if (!marksUsable()) {
        clear();
        return;
    }
    for (int32_t row = 0; row < rows; ++row) {
        uint64_t blocks = written[static_cast<size_t>(row)];
        const size_t rowStart = static_cast<size_t>(row) * static_cast<size_t>(columns);
        while (blocks != 0) {
            // A run of neighbouring blocks is cleared in one go.
            const int first = std::countr_zero(blocks);
            const int length = std::countr_one(blocks >> first);
            // Shifting a 64-bit value by 64 is undefined, so a run that reaches bit 63 ends the
            // loop directly.
            blocks = length + first >= 64 ? 0 : blocks & (~uint64_t{0} << (first + length));
            const size_t from = rowStart + static_cast<size_t>(first) * static_cast<size_t>(blockColumns_);
            // The last block may reach past the row's end; the limit keeps the fill out of the
            // next row.
            const size_t to = rowStart + std::min<size_t>(static_cast<size_t>(first + length) * static_cast<size_t>(blockColumns_),
                                                          static_cast<size_t>(columns));
            std::fill(chars.begin() + static_cast<std::ptrdiff_t>(from), chars.begin() + static_cast<std::ptrdiff_t>(to), uint8_t{0});
            std::fill(colors.begin() + static_cast<std::ptrdiff_t>(from), colors.begin() + static_cast<std::ptrdiff_t>(to), 0);
        }
        written[static_cast<size_t>(row)] = 0;
    }
}

void CellGrid::markWritten(int32_t row, int32_t first, int32_t last) {
    first = std::max(first, 0);
    last = std::min(last, columns);
    if (row < 0 || row >= rows || first >= last || static_cast<size_t>(row) >= written.size()) return;
    const int32_t low = first / blockColumns_;
    const int32_t high = std::min((last - 1) / blockColumns_, kBlocksPerRow - 1);
    // Bits 0 to high. Columns 5 to 19 in blocks of 8 give low 0 and high 2, so the mask is 7.
    const uint64_t upTo = high >= 63 ? ~uint64_t{0} : (uint64_t{1} << (high + 1)) - 1;
    written[static_cast<size_t>(row)] |= upTo & (~uint64_t{0} << low);
}

void CellGrid::markAllWritten() {
    for (int32_t row = 0; row < rows; ++row) markWritten(row, 0, columns);
}

void CellGrid::set(int32_t column, int32_t row, uint8_t character, int32_t color) {
    if (column < 0 || row < 0 || column >= columns || row >= rows) return;
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
    if (i >= chars.size() || i >= colors.size()) return;
    chars[i] = character;
    colors[i] = color;
    markWritten(row, column, column + 1);
}

}  // namespace bw
