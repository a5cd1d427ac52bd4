// Draws one frame of a sprite into the grid, with "$" transparency, clipping and
// the colour mask, then runs its per-frame routine and steps its animation.
#pragma once

#include <cstdint>

namespace bw {

struct CellGrid;
struct Scene;
struct Sprite;

// Palette index of a mask letter, or -1 when the character is not a colour letter.
int32_t colorOfMaskLetter(char letter);

// Returns true when not a single cell was written.
bool rasterizeSprite(CellGrid& grid, Sprite& sprite, int32_t column, int32_t row, int32_t topLimit,
                     int32_t maxColumn, int32_t maxRow, int32_t tick, Scene* scene);

}  // namespace bw
