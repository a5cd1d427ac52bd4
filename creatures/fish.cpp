/*
 * Launches fish across the water and runs the chain of effects that follows them. repopulateFish
 * is a timer that picks a random template and passes it to spawnFish, which randomises it in place
 * and installs fishBubbles as its frame callback. That callback now and then calls blowBubble,
 * whose bubble may turn into a splash through maybeSplash when it dies. A sprite's param1 switches
 * bubbling on or off.
 */
#include "creatures/fish.h"

#include <algorithm>
#include <utility>

#include "creatures/catalogue.h"
#include "engine/pool.h"
#include "engine/process_state.h"
#include "engine/random.h"
#include "engine/saturate.h"
#include "engine/scene.h"

namespace bw {
namespace {

constexpr std::string_view kBubbleFrames[] = {".", "o", "O", "O"};
constexpr std::string_view kSplashFrames[] = {
    "\\|/\n- -\n/|\\\n",
    "\\ /\n   \n/ \\\n",
    "\\ /\n   \n/ \\\n\\ /\n   \n   \n",
    "\n*\n\n",
};

double interval() { return processState().tickInterval; }

}  // namespace

int32_t spawnFish(Scene* scene, Sprite& fish) {
    if (scene == nullptr) return -1;
    fish.randomizeColors();
    fish.underwater = 1;
    fish.depth = randomInRange(3, 22);
    // Only one column of the fish is on the grid at the start. With 80 columns and a width of 8, a
    // right-facing fish starts at -7 and a left-facing one at 79.
    const int32_t column = fish.facingRight == 0 ? scene->columns - 1 : 1 - fish.width();
    int32_t low = scene->waterRow;
    int32_t high = scene->rows - fish.height();
    // A fish taller than the water makes high smaller than low; swapping keeps the range ordered
    // for the random draw.
    if (low > high) std::swap(low, high);
    const int32_t row = randomInRange(low, high);
    int32_t crossingMs = randomInRange(10000, 20000);
    if (scene->columns < 40) crossingMs /= 2;
    // Columns per tick: 80 columns at an interval of 50 with a crossing of 10000 ms gives 0.4, or
    // 200 ticks for the width of the grid.
    const double speed = scene->columns * interval() / crossingMs;
    const double ax = randomReal(-0.01, 0.01) * speed;
    const double vy = randomReal(-interval() * 0.001, interval() * 0.001);
    fish.bounceTop = true;
    fish.bounceBottom = true;
    fish.onFrame = fishBubbles;
    return spawnSprite(*scene, fish, column, row, speed, vy, ax, 0);
}

void repopulateFish(Scene* scene, int32_t fishCount) {
    if (scene == nullptr || fishCount <= 0) return;
    ProcessState& state = processState();
    // Zero means that no spawn is due. One call sets the due tick, a later call past that tick
    // spawns one fish and clears it, and the next call draws a new wait. Dividing by fishCount
    // shortens the wait: 15000 ms for five fish becomes about 3000 ms.
    if (state.nextFishTick == 0) {
        state.nextFishTick = ticksOf(randomInRange(10000, 20000)) / fishCount + scene->tick;
    } else if (scene->tick > state.nextFishTick) {
        state.nextFishTick = 0;
        Sprite& fish = catalogue().fishTable[static_cast<size_t>(randomInRange(0, 17))];
        fish.param1 = 1;
        spawnFish(scene, fish);
    }
}

void fishBubbles(int32_t, Scene* scene, Sprite* sprite, int32_t column, int32_t row) {
    if (scene != nullptr && sprite != nullptr && sprite->param1 != 0 && randomInRange(0, 100) > 97) {
        blowBubble(scene, *sprite, column, row);
    }
}

void diverBubbles(int32_t, Scene* scene, Sprite* sprite, int32_t column, int32_t row) {
    if (scene != nullptr && sprite != nullptr && sprite->param1 != 0 && randomInRange(0, 100) > 60) {
        // blowBubble adds the full width for a right-facing emitter, so taking off half the width
        // here puts the bubble over the diver's middle; the 6 lifts it above the row blowBubble
        // would choose.
        blowBubble(scene, *sprite, saturate32(int64_t{column} - sprite->width() / 2), saturate32(int64_t{row} - 6));
    }
}

void blowBubble(Scene* scene, Sprite& emitter, int32_t column, int32_t row) {
    Sprite bubble(kBubbleFrames, std::string_view(), 3, emitter.depth - 1, 1, "bubble");
    bubble.underwater = 1;
    bubble.onDeath = maybeSplash;
    const int64_t bubbleRow = int64_t{row} + emitter.height() / 2;
    const int64_t bubbleColumn = emitter.facingRight == 1 ? int64_t{column} + emitter.width() : column;
    // 50 ms per row of rise, spread over the four frames.
    const int64_t q = ((bubbleRow - scene->waterRow) * 50 / 4) / std::max(processState().tickInterval, 1);
    // A bubble starting 15 rows below the surface at an interval of 50 gives 15 * 50 / 4 = 187,
    // then 187 / 50 = 3, and a period of 4 ticks. The clamp keeps the period at 2 or more even
    // when the bubble starts at or above the water line.
    bubble.framePeriod = static_cast<int32_t>(std::clamp<int64_t>(q, 1, INT32_MAX - 1) + 1);
    // A rise of 0.02 rows per ms is one row in 50 ms, the rate the frame period above is based on;
    // change them together.
    spawnSprite(*scene, bubble, saturate32(bubbleColumn), saturate32(bubbleRow), 0, interval() * -0.02, 0, 0);
}

void maybeSplash(int32_t, Scene* scene, Sprite* sprite, int32_t column, int32_t row) {
    if (scene != nullptr && sprite != nullptr && randomInRange(0, 100) > 90) spawnSplash(scene, *sprite, column, row);
}

void spawnSplash(Scene* scene, Sprite& bubble, int32_t column, int32_t row) {
    Sprite splash(kSplashFrames, std::string_view(), 3, bubble.depth, 1, "splash");
    splash.lifetime = ticksOf(200);
    // The four frames share the lifetime equally, with at least one tick each when the lifetime is
    // very short.
    splash.framePeriod = std::max(splash.lifetime / 4, 1);
    // One column left and one row up centres the three-wide splash on the spot where the bubble
    // died.
    spawnSprite(*scene, splash, saturate32(int64_t{column} - 1), saturate32(int64_t{row} - 1), 0, interval() * -0.005, 0, 0);
}

}  // namespace bw
