// Small fish: the spawner, the steady re-population, bubbles and splashes.
#pragma once

#include <cstdint>

namespace bw {

struct Scene;
struct Sprite;

// Slot index, or -1 when the pool is full.
int32_t spawnFish(Scene* scene, Sprite& fishTemplate);
void repopulateFish(Scene* scene, int32_t fishCount);
void fishBubbles(int32_t tick, Scene* scene, Sprite* sprite, int32_t column, int32_t row);
void diverBubbles(int32_t tick, Scene* scene, Sprite* sprite, int32_t column, int32_t row);
void blowBubble(Scene* scene, Sprite& emitter, int32_t column, int32_t row);
void maybeSplash(int32_t tick, Scene* scene, Sprite* sprite, int32_t column, int32_t row);
void spawnSplash(Scene* scene, Sprite& bubble, int32_t column, int32_t row);

}  // namespace bw
