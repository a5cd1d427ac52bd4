// One tick of motion for every live sprite, and the collision probe dispatch.
#pragma once

namespace bw {

struct Scene;

void moveSprites(Scene& scene);
void dispatchCollisions(Scene& scene);

}  // namespace bw
