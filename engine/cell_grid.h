// The picture of one frame as text: a character and a colour index per cell.
#pragma once

#include <cstdint>
#include <vector>

namespace bw {

struct CellGrid {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<uint8_t> chars;    // 0 = empty cell; a space is an opaque blank
    std::vector<int32_t> colors;   // palette index 0..15
    // Where cells were written since the last clear: per row, one bit for each block of
    // blockColumns() columns. Outside its blocks a row is empty, so clearing and comparing
    // frames touch only what sprites covered. Whoever writes cells marks them (the
    // rasteriser does; set() does for a single cell).
    std::vector<uint64_t> written;

    static constexpr int32_t kBlocksPerRow = 64;

    // Allocates columns x rows empty cells (negative sizes give an empty grid).
    void resize(int32_t newColumns, int32_t newRows);
    // Empties every cell and forgets the marks.
    void clear();
    // Empties only the cells marked written, then forgets the marks: for a grid whose
    // writers all mark (a frame that the scene drew), and as cheap as what they wrote.
    void clearWritten();
    bool empty() const { return chars.empty(); }

    // Columns in one block of the written marks: 8, or more for a grid wider than 512.
    int32_t blockColumns() const { return blockColumns_; }
    // Marks columns first to last - 1 of a row as written (clipped to the grid).
    void markWritten(int32_t row, int32_t first, int32_t last);
    // Marks every cell, after a writer that does not say where it wrote.
    void markAllWritten();
    // Writes one cell and marks it; a cell outside the grid is left alone.
    void set(int32_t column, int32_t row, uint8_t character, int32_t color);
    // The marks hold one mask per row and the cells fill the grid: a grid whose vectors
    // were replaced behind its back cannot be trusted to be empty outside its marks.
    bool marksUsable() const;

private:
    int32_t blockColumns_ = 8;
};

}  // namespace bw
