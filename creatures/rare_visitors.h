// Rarer visitors: the diver, the skull, the UFO and the unfolding credit banner.
#pragma once

#include <cstdint>

namespace bw {

struct Scene;
struct Sprite;

void spawnDiver(Scene* scene, int32_t surfaceRow);
void spawnCredits(Scene* scene, int32_t surfaceRow);
void spawnSkull(Scene* scene, int32_t surfaceRow);
void spawnUfo(Scene* scene, int32_t surfaceRow);
// Death routine of the rising banner: the complete banner takes its place.
void showCreditBanner(int32_t tick, Scene* scene, Sprite* sprite, int32_t column, int32_t row);

}  // namespace bw
