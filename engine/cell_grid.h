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

    // Allocates columns x rows empty cells (negative sizes give an empty grid).
    void resize(int32_t newColumns, int32_t newRows);
    void clear();
    bool empty() const { return chars.empty(); }
};

}  // namespace bw
