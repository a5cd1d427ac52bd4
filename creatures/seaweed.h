// Seaweed stalks: planted at start, they grow, sway and wither.
#pragma once

#include <cstdint>

namespace bw {

struct Scene;
struct Sprite;

void spawnSeaweed(Scene* scene);
// Rewrites the stalk's two frames: the bottom `shown` of `height` rows are strands.
void buildSeaweedFrames(Sprite& stalk, int32_t height, int32_t shown, int32_t style);
void resizeSeaweed(int32_t tick, Scene* scene, Sprite* sprite, int32_t column, int32_t row);

}  // namespace bw
