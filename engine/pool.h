// The scene's fixed pool of 200 sprite slots: spawning, removal, draw order and
// the per-tick render pass with ageing and expiry.
#pragma once

#include <cstdint>

namespace bw {

struct Scene;
struct Sprite;

// Slot index used, or -1 when all slots are live (the spawn is then lost).
int32_t spawnSprite(Scene& scene, const Sprite& source, int32_t column, int32_t row, double vx, double vy,
                    double ax, double ay);
void removeSprite(Scene& scene, const Sprite* sprite);
void clearSprites(Scene& scene);
void rebuildDrawOrder(Scene& scene);
void renderPass(Scene& scene);

// A position as a drawn cell: halves away from zero, saturated to 32 bits.
int32_t roundToCell(double value);

}  // namespace bw
