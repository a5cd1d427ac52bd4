// The grid as plain text, one line per row, as `brinewhistle --print` prints it (the
// page shows the same text to tests, and its Node tools print it); with colours, a second
// block after an empty line gives each cell's palette index in hexadecimal ("." for an
// empty cell).
#pragma once

#include <string>

#include "engine/cell_grid.h"

namespace bw {

std::string gridText(const CellGrid& grid, bool withColors = false);

}  // namespace bw
