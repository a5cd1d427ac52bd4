#include "engine/cell_grid.h"

#include <algorithm>

namespace bw {

void CellGrid::resize(int32_t newColumns, int32_t newRows) {
    columns = std::max(newColumns, 0);
    rows = std::max(newRows, 0);
    const size_t count = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    chars.assign(count, 0);
    colors.assign(count, 0);
}

void CellGrid::clear() {
    std::fill(chars.begin(), chars.end(), uint8_t{0});
    std::fill(colors.begin(), colors.end(), 0);
}

}  // namespace bw
