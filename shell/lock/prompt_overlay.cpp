/*
 * Puts the password line into the shared cell grid just before the wrapped presenter draws it, so
 * line and aquarium arrive in the same frame. A null or hidden prompt leaves the grid as the scene
 * built it.
 */
#include "shell/lock/prompt_overlay.h"

#include <algorithm>

namespace bw::lock {

void PromptOverlay::drawGridAndPresent() {
    if (prompt_ && prompt_->visible()) {
        const std::vector<PromptSegment> line = prompt_->line();
        writePromptLine(grid_, line);
    }
    inner_.drawGridAndPresent();
}

void writePromptLine(CellGrid& grid, std::span<const PromptSegment> line) {
    if (grid.columns <= 0 || grid.rows <= 0) return;
    const size_t columns = static_cast<size_t>(grid.columns);
    // Both arrays are measured before the first write: a grid whose cells do not yet match its
    // columns and rows is left untouched.
    if (grid.chars.size() < columns * static_cast<size_t>(grid.rows) || grid.colors.size() < grid.chars.size()) return;
    const int32_t row = grid.rows / 2;
    const size_t rowStart = columns * static_cast<size_t>(row);
    // The renderer compares and clears only the marked parts of a grid.
    grid.markWritten(row, 0, grid.columns);
    // A space is an opaque blank: the aquarium does not show through the line.
    std::fill_n(grid.chars.begin() + static_cast<ptrdiff_t>(rowStart), columns, static_cast<uint8_t>(' '));
    std::fill_n(grid.colors.begin() + static_cast<ptrdiff_t>(rowStart), columns, 0);
    size_t length = 0;
    for (const PromptSegment& segment : line) length += segment.text.size();
    // In 80 columns a 20-byte line starts at column 30; one of 80 bytes or more starts at 0 and
    // loses its tail.
    size_t column = length < columns ? (columns - length) / 2 : 0;
    for (const PromptSegment& segment : line) {
        for (const char c : segment.text) {
            if (column >= columns) return;
            grid.chars[rowStart + column] = static_cast<uint8_t>(c);
            grid.colors[rowStart + column] = segment.color;
            ++column;
        }
    }
}

}  // namespace bw::lock
