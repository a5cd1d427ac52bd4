// Visitors that cross the aquarium: five on the surface, the shark and the big fish below.
#pragma once

#include <cstdint>
#include <string_view>

namespace bw {

struct Scene;
struct Sprite;

void spawnShip(Scene* scene, int32_t surfaceRow);
void spawnWhale(Scene* scene, int32_t surfaceRow);
void spawnShark(Scene* scene, int32_t surfaceRow);
void spawnSeaMonster(Scene* scene, int32_t surfaceRow);
void spawnBigFish(Scene* scene, int32_t surfaceRow);
void spawnDucks(Scene* scene, int32_t surfaceRow);
void spawnSwan(Scene* scene, int32_t surfaceRow);
// The shark's collision routine: eats small fish and leaves a splat.
void sharkBite(Scene* scene, Sprite* shark, Sprite* other);
// Five plain frames, then the seven spout stages over the body.
void buildWhaleFrames(Sprite& whale, std::string_view body);

}  // namespace bw
