/*
 * Builds the dump in one string, row by row, showing characters through the terminal encoder's
 * displayedChar, so control bytes cannot break the lines.
 */
#include "display/terminal/grid_text.h"

#include "display/terminal/terminal_encoder.h"

namespace bw {

std::string gridText(const CellGrid& grid, bool withColors) {
    // A negative size counts as zero; cast directly, it would become a huge count.
    const size_t columns = grid.columns > 0 ? static_cast<size_t>(grid.columns) : 0;
    const size_t rows = grid.rows > 0 ? static_cast<size_t>(grid.rows) : 0;
    std::string text;
    // With colours, 80 x 24 takes exactly 81 * 24 * 2 + 1 = 3889 bytes.
    text.reserve((columns + 1) * rows * (withColors ? 2 : 1) + 1);
    for (size_t row = 0; row < rows; ++row) {
        for (size_t column = 0; column < columns; ++column) text += displayedChar(grid.chars[row * columns + column]);
        text += '\n';
    }
    if (withColors) {
        text += '\n';
        for (size_t row = 0; row < rows; ++row) {
            for (size_t column = 0; column < columns; ++column) {
                const size_t at = row * columns + column;
                const int32_t color = grid.colors[at];
                // Only byte 0 is empty: a space, blank above, still gets its colour digit.
                if (grid.chars[at] == 0) {
                    text += '.';
                } else {
                    text += color >= 0 && color <= 15 ? "0123456789abcdef"[color] : '?';
                }
            }
            text += '\n';
        }
    }
    return text;
}

}  // namespace bw
