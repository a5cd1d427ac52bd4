/*
 * Hands out, draws and frees the scene's sprite slots. Spawning and freeing set orderDirty, so the
 * next renderPass rebuilds drawOrder before walking it. The pass rasterizes sprites in that order,
 * ages them and then frees those that have run out. liveCount must match the number of live slots,
 * since it decides how much of drawOrder is walked.
 */
#include "engine/pool.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/cell_grid.h"
#include "engine/rasterizer.h"
#include "engine/scene.h"

namespace bw {
namespace {

// Only for live slots: liveCount drops without a check. Routines and numbers stay in the slot
// until the next copyFrom overwrites them.
void freeSlot(Scene& scene, Sprite& slot) {
    slot.live = false;
    slot.clearFrames();
    slot.maskSource.reset();
    slot.mask.reset();
    slot.name.reset();
    --scene.liveCount;
    scene.orderDirty = true;
}

}  // namespace

// 2.5 gives 3 and -2.5 gives -3. The first test is negated so that NaN, which fails every ordered
// comparison, lands there too. Both range tests must precede the cast, which is undefined for
// values outside 32 bits.
int32_t roundToCell(double value) {
    if (!(value > -2147483648.0)) {
        return std::isnan(value) ? 0 : INT32_MIN;  // NaN has no cell; park it at the origin
    }
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(value >= 0 ? value + 0.5 : value - 0.5);
}

int32_t spawnSprite(Scene& scene, const Sprite& source, int32_t column, int32_t row, double vx, double vy,
                    double ax, double ay) {
    for (int32_t index = 0; index < kPoolSize; ++index) {
        Sprite& slot = scene.slots[static_cast<size_t>(index)];
        if (slot.live) continue;
        ++scene.liveCount;
        slot.copyFrom(source, scene.state.random);
        // copyFrom also takes live, age and birthTick from the source, so these are set after it.
        slot.live = true;
        slot.age = 1;
        slot.birthTick = scene.tick;
        // Speed follows facing: with facingRight 0, a vx of 1.5 becomes -1.5. ax is used as given.
        if ((slot.facingRight == 0 && vx > 0) || (slot.facingRight == 1 && vx < 0)) vx = -vx;
        slot.x = column;
        slot.y = row;
        slot.vx = vx;
        slot.vy = vy;
        slot.ax = ax;
        slot.ay = ay;
        scene.orderDirty = true;
        return index;
    }
    return -1;
}

// Matches by address, so a pointer to anything but a live slot of this scene does nothing. onDeath
// is not run.
void removeSprite(Scene& scene, const Sprite* sprite) {
    for (Sprite& slot : scene.slots) {
        if (slot.live && &slot == sprite) {
            freeSlot(scene, slot);
            return;
        }
    }
}

void clearSprites(Scene& scene) {
    for (Sprite& slot : scene.slots) {
        if (slot.live) freeSlot(scene, slot);
    }
    scene.waterRow = 0;
    scene.tick = 1;
}

void rebuildDrawOrder(Scene& scene) {
    int32_t count = 0;
    for (int32_t index = 0; index < kPoolSize; ++index) {
        if (scene.slots[static_cast<size_t>(index)].live) scene.drawOrder[static_cast<size_t>(count++)] = index;
    }
    const auto& slots = scene.slots;
    // Deeper first, then older first, then the higher slot first: a total order.
    std::sort(scene.drawOrder.begin(), scene.drawOrder.begin() + count, [&slots](int32_t a, int32_t b) {
        const Sprite& sa = slots[static_cast<size_t>(a)];
        const Sprite& sb = slots[static_cast<size_t>(b)];
        if (sa.depth != sb.depth) return sa.depth > sb.depth;
        if (sa.birthTick != sb.birthTick) return sa.birthTick < sb.birthTick;
        return a > b;
    });
    std::fill(scene.drawOrder.begin() + count, scene.drawOrder.end(), -1);
    scene.orderDirty = false;
}

void renderPass(Scene& scene) {
    if (scene.orderDirty) rebuildDrawOrder(scene);
    const int32_t count = std::clamp(scene.liveCount, 0, kPoolSize);
    // A copy of the order: routines may spawn during the pass, which must not
    // disturb the list being walked.
    std::array<int32_t, kPoolSize> order = scene.drawOrder;
    std::array<bool, kPoolSize> marked{};
    CellGrid& grid = *scene.grid;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = order[static_cast<size_t>(i)];
        if (index < 0) continue;
        Sprite& sprite = scene.slots[static_cast<size_t>(index)];
        const int32_t topLimit = sprite.underwater != 0 ? scene.waterRow : 0;
        const bool nothingWritten = rasterizeSprite(grid, sprite, roundToCell(sprite.x), roundToCell(sprite.y),
                                                    topLimit, scene.columns - 1, scene.rows - 1, scene.tick, &scene);
        // A sprite that wrote no cell, such as one wholly past an edge, is dropped in this same
        // pass.
        if (nothingWritten) marked[static_cast<size_t>(index)] = true;
        if (sprite.age < INT32_MAX) ++sprite.age;
        // Age starts at 1 and is raised after drawing, so a lifetime of 3 gives three drawn
        // passes. -1 sets no limit.
        if (sprite.lifetime != -1 && sprite.age > sprite.lifetime) marked[static_cast<size_t>(index)] = true;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = order[static_cast<size_t>(i)];
        if (index < 0 || !marked[static_cast<size_t>(index)]) continue;
        Sprite& sprite = scene.slots[static_cast<size_t>(index)];
        // Runs while the slot is still live, so the routine sees the whole sprite and a spawn from
        // it cannot take this slot.
        if (sprite.onDeath) {
            sprite.onDeath(scene.tick, &scene, &sprite, roundToCell(sprite.x), roundToCell(sprite.y));
        }
        freeSlot(scene, sprite);
    }
}

}  // namespace bw
