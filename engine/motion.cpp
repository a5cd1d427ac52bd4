#include "engine/motion.h"

#include <algorithm>
#include <cmath>

#include "engine/scene.h"

namespace bw {
namespace {

// Truncation toward zero, saturated so a far-off probe cannot overflow.
double truncateProbe(double value) {
    if (std::isnan(value)) return 0;
    return std::trunc(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

void moveSprites(Scene& scene) {
    for (Sprite& sprite : scene.slots) {
        if (!sprite.live) continue;
        const double topLimit = sprite.underwater != 0 ? scene.waterRow : 0;
        const double height = sprite.height();

        sprite.x += sprite.vx;
        // The acceleration may slow a sprite but never stop or turn it.
        if ((sprite.vx > 0 && sprite.vx + sprite.ax <= 0) || (sprite.vx < 0 && sprite.vx + sprite.ax >= 0)) {
            sprite.ax = -sprite.ax;
        }
        sprite.vx += sprite.ax;

        const double next = sprite.y + sprite.vy;
        if (sprite.bounceTop && topLimit > next && sprite.vy < 0) {
            sprite.vy = -sprite.vy;
        } else if (sprite.bounceBottom && height + sprite.y - 1 + sprite.vy > scene.rows - 1.0 && sprite.vy > 0) {
            sprite.vy = -sprite.vy;
        }
        sprite.y += sprite.vy;
        sprite.vy += sprite.ay;
    }
}

void dispatchCollisions(Scene& scene) {
    for (Sprite& sprite : scene.slots) {
        if (!sprite.live || sprite.onCollide == nullptr) continue;
        for (Sprite& other : scene.slots) {
            // The probe is read afresh for every candidate: a routine may move or end the prober.
            if (!sprite.live) break;
            if (&other == &sprite || !other.live) continue;
            const double probeColumn = sprite.facingRight == 1 ? sprite.x + sprite.width() + sprite.hitDx
                                                               : sprite.x - sprite.hitDx;
            const double px = truncateProbe(probeColumn);
            const double py = truncateProbe(sprite.y + sprite.hitDy);
            if (other.x < px && px < other.x + other.width() && other.y < py && py < other.y + other.height()) {
                sprite.onCollide(&scene, &sprite, &other);
            }
        }
    }
}

}  // namespace bw
