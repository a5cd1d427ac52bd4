// The grid as plain text, one line per row, as `brinewhistle --print` prints it: the
// page shows it to tests, and the Node tools print it.
#pragma once

#include <string>

#include "engine/cell_grid.h"

namespace bw::web {

std::string gridText(const CellGrid& grid);

}  // namespace bw::web
