// The fixed scenery: the water lines and the castle on the bottom.
#pragma once

#include <cstdint>

#include "engine/random.h"

namespace bw {

struct Scene;
struct Sprite;

void buildWaterFrame(Sprite& water, int32_t columns, bool hideWater, RandomSource& random);
void placeCastle(Scene* scene);
// The castle's death routine: a new castle at a new place.
void replaceCastle(int32_t tick, Scene* scene, Sprite* sprite, int32_t column, int32_t row);

}  // namespace bw
