// What a renderer shows of its aquarium: the grid the scene draws into, the working
// palette the renderer prepares at every start, and the random source the palette's
// background sample draws from. All three belong to the aquarium and outlive the renderer.
#pragma once

#include "display/palette.h"
#include "engine/cell_grid.h"
#include "engine/random.h"

namespace bw {

struct AquariumView {
    CellGrid& grid;
    Palette& palette;
    RandomSource& random;
};

}  // namespace bw
