/*
 * Turns a grid into text row by row, passing each cell through displayedChar and ending every row,
 * the last included, with a newline.
 */
#include "shell/web/grid_text.h"

#include "display/terminal/terminal_encoder.h"

namespace bw::web {

std::string gridText(const CellGrid& grid) {
    // Negative counts become 0 first, as the cast would wrap them to huge sizes.
    const size_t columns = grid.columns > 0 ? static_cast<size_t>(grid.columns) : 0;
    const size_t rows = grid.rows > 0 ? static_cast<size_t>(grid.rows) : 0;
    std::string text;
    text.reserve((columns + 1) * rows);
    for (size_t row = 0; row < rows; ++row) {
        for (size_t column = 0; column < columns; ++column) text += displayedChar(grid.chars[row * columns + column]);
        text += '\n';
    }
    return text;
}

}  // namespace bw::web
