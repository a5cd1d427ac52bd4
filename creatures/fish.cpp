/*
 * Launches the small swimmers and the bubbles and splashes that follow from them. repopulateFish()
 * picks a template and passes it to spawnFish(), which rewrites it in place and installs
 * fishBubbles() as its frame routine. A bubble carries maybeSplash() as its death routine, and
 * that may leave a splash behind. Motion is worked out per tick from the tick interval, so speeds
 * in real time stay the same when the interval changes.
 */
#include "creatures/fish.h"

#include <algorithm>
#include <utility>

#include "creatures/catalogue.h"
#include "engine/pool.h"
#include "engine/aquarium_state.h"
#include "engine/random.h"
#include "engine/saturate.h"
#include "engine/scene.h"

namespace bw {
namespace {

// The repeated "O" keeps the bubble at full size for the second half of its four frames.
constexpr std::string_view kBubbleFrames[] = {".", "o", "O", "O"};
constexpr std::string_view kSplashFrames[] = {
    "\\|/\n- -\n/|\\\n",
    "\\ /\n   \n/ \\\n",
    "\\ /\n   \n/ \\\n\\ /\n   \n   \n",
    "\n*\n\n",
};

double interval(const Scene& scene) { return scene.state.tickInterval; }

}  // namespace

int32_t spawnFish(Scene* scene, Sprite& fish) {
    if (scene == nullptr) return -1;
    RandomSource& random = scene->state.random;
    fish.randomizeColors(random);
    fish.underwater = 1;
    fish.depth = randomInRange(random, 3, 22);
    // Either way one column of the fish starts on the grid: a right-facing fish 10 wide starts at
    // -9 and covers -9..0, a left-facing one starts in the last column.
    const int32_t column = fish.facingRight == 0 ? scene->columns - 1 : 1 - fish.width();
    int32_t low = scene->waterRow;
    int32_t high = scene->rows - fish.height();
    // A fish taller than the water makes high smaller than low; the swap keeps the range in order.
    if (low > high) std::swap(low, high);
    const int32_t row = randomInRange(random, low, high);
    int32_t crossingMs = randomInRange(random, 10000, 20000);
    if (scene->columns < 40) crossingMs /= 2;
    // Columns per tick: 80 columns at a 50 ms interval in 10000 ms give 0.4, so the grid width
    // takes 200 ticks. Grids under 40 columns halve the time and so double the speed.
    const double speed = scene->columns * interval(*scene) / crossingMs;
    const double ax = randomReal(random, -0.01, 0.01) * speed;
    const double vy = randomReal(random, -interval(*scene) * 0.001, interval(*scene) * 0.001);
    fish.bounceTop = true;
    fish.bounceBottom = true;
    fish.onFrame = fishBubbles;
    return spawnSprite(*scene, fish, column, row, speed, vy, ax, 0);
}

void repopulateFish(Scene* scene, int32_t fishCount) {
    if (scene == nullptr || fishCount <= 0) return;
    AquariumState& state = scene->state;
    // Zero means that no arrival is planned. One call sets the tick, a later call past it resets
    // it to zero and spawns, and the next call plans again. Dividing by fishCount shortens the
    // wait: 10 fish turn 10 to 20 seconds into 1 to 2.
    if (state.nextFishTick == 0) {
        state.nextFishTick = ticksOf(state, randomInRange(state.random, 10000, 20000)) / fishCount + scene->tick;
    } else if (scene->tick > state.nextFishTick) {
        state.nextFishTick = 0;
        Sprite& fish = catalogueOf(*scene).fishTable[static_cast<size_t>(randomInRange(state.random, 0, 17))];
        fish.param1 = 1;
        spawnFish(scene, fish);
    }
}

void fishBubbles(int32_t, Scene* scene, Sprite* sprite, int32_t column, int32_t row) {
    // param1 switches bubbles on. It is tested before the draw, so a sprite with param1 at 0 uses
    // up no random number.
    if (scene != nullptr && sprite != nullptr && sprite->param1 != 0 && randomInRange(scene->state.random, 0, 100) > 97) {
        blowBubble(scene, *sprite, column, row);
    }
}

void diverBubbles(int32_t, Scene* scene, Sprite* sprite, int32_t column, int32_t row) {
    if (scene != nullptr && sprite != nullptr && sprite->param1 != 0 && randomInRange(scene->state.random, 0, 100) > 60) {
        // blowBubble() adds the width and half the height back, so for the 14-row diver the bubble
        // starts 7 - 6 = 1 row below its top, near the middle column.
        blowBubble(scene, *sprite, saturate32(int64_t{column} - sprite->width() / 2), saturate32(int64_t{row} - 6));
    }
}

void blowBubble(Scene* scene, Sprite& emitter, int32_t column, int32_t row) {
    Sprite bubble(kBubbleFrames, std::string_view(), 3, emitter.depth - 1, 1, "bubble", scene->state.random);
    bubble.underwater = 1;
    bubble.onDeath = maybeSplash;
    const int64_t bubbleRow = int64_t{row} + emitter.height() / 2;
    const int64_t bubbleColumn = emitter.facingRight == 1 ? int64_t{column} + emitter.width() : column;
    // 50 ms per row of rise, spread over the four frames.
    const int64_t q = ((bubbleRow - scene->waterRow) * 50 / 4) / std::max(scene->state.tickInterval, 1);
    // A bubble 20 rows down at 50 ms per tick gives q = 5 and a period of 6, so four frames last
    // 24 ticks and outlast the 20-tick rise. The lower bound covers emitters at or above the water
    // row; the upper one leaves room for the + 1.
    bubble.framePeriod = static_cast<int32_t>(std::clamp<int64_t>(q, 1, INT32_MAX - 1) + 1);
    spawnSprite(*scene, bubble, saturate32(bubbleColumn), saturate32(bubbleRow), 0, interval(*scene) * -0.02, 0, 0);
}

void maybeSplash(int32_t, Scene* scene, Sprite* sprite, int32_t column, int32_t row) {
    if (scene != nullptr && sprite != nullptr && randomInRange(scene->state.random, 0, 100) > 90) spawnSplash(scene, *sprite, column, row);
}

void spawnSplash(Scene* scene, Sprite& bubble, int32_t column, int32_t row) {
    Sprite splash(kSplashFrames, std::string_view(), 3, bubble.depth, 1, "splash", scene->state.random);
    splash.lifetime = ticksOf(scene->state, 200);
    // The lifetime is shared among the four frames; the minimum of 1 matters when 200 ms is fewer
    // than four ticks.
    splash.framePeriod = std::max(splash.lifetime / 4, 1);
    spawnSprite(*scene, splash, saturate32(int64_t{column} - 1), saturate32(int64_t{row} - 1), 0, interval(*scene) * -0.005, 0, 0);
}

}  // namespace bw
