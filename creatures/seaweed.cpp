/*
 * Draws a stalk as two mirrored frames that sway when alternated, and changes its visible height
 * with age. Spawning stores the full height in param1, the visible rows in param2 and the style in
 * param3, and the frame routine rebuilds both frames from them. Growth fills the first tenth of
 * the lifetime and withering the last twentieth.
 */
#include "creatures/seaweed.h"

#include <algorithm>
#include <string>

#include "engine/pool.h"
#include "engine/aquarium_state.h"
#include "engine/random.h"
#include "engine/scene.h"

namespace bw {
namespace {

struct Strands {
    std::string_view left, right;
};
constexpr Strands kStrands[2] = {{"($\n", "$)\n"}, {"{$\n", "$}\n"}};

}  // namespace

void buildSeaweedFrames(Sprite& stalk, int32_t height, int32_t shown, int32_t style) {
    // Only an existing pair is rewritten, so spawning must add the second frame before it builds.
    if (stalk.frames.size() != 2) return;
    const Strands& strands = kStrands[std::clamp(style, 0, 1)];
    std::string first;
    std::string second;
    for (int32_t i = 0; i < height; ++i) {
        // Hidden rows stay as empty lines, which keeps the foot in place: height 5 with 2 shown
        // leaves rows 0 to 2 empty and draws rows 3 and 4.
        if (height - i > shown) {
            first += '\n';
            second += '\n';
        } else if (i % 2 != 0) {
            first += strands.left;
            second += strands.right;
        } else {
            first += strands.right;
            second += strands.left;
        }
    }
    stalk.forgetMeasures();
    stalk.frames[0] = std::move(first);
    stalk.frames[1] = std::move(second);
}

void resizeSeaweed(int32_t, Scene*, Sprite* sprite, int32_t, int32_t) {
    if (sprite == nullptr || sprite->lifetime < 1) return;
    const double f = static_cast<double>(sprite->age) / sprite->lifetime;
    if (f < 0.1) {
        // With full height 10 at a twentieth of the lifetime this is 5, so a stalk showing 4 rows
        // gains one. Each call adds at most one row.
        const double grown = (f / 0.1) * sprite->param1;
        if (grown > sprite->param2) {
            if (sprite->param2 + 1 <= sprite->param1) ++sprite->param2;
            buildSeaweedFrames(*sprite, sprite->param1, sprite->param2, sprite->param3);
        }
    } else if (f > 0.95) {
        // Compared with the rows already gone: at 0.975 of the lifetime and full height 10 this is
        // about 5, so a stalk showing 6 rows loses one.
        const double withered = ((f - 0.95) / 0.05) * sprite->param1;
        if (withered > sprite->param1 - sprite->param2) {
            if (sprite->param2 > 0) --sprite->param2;
            buildSeaweedFrames(*sprite, sprite->param1, sprite->param2, sprite->param3);
        }
    }
}

void spawnSeaweed(Scene* scene) {
    if (scene == nullptr) return;
    AquariumState& state = scene->state;
    RandomSource& random = state.random;
    int32_t m = scene->rows / 5;
    if (m <= 4) m = 4;
    // A grid of 40 rows gives m = 8 and heights from 3 to 11.
    const int32_t height = randomInRange(random, 0, m) + 3;
    const int32_t depth = randomInRange(random, 1, 10) == 10 ? randomInRange(random, 3, 20) : 21;
    Sprite stalk("", std::string_view(), 2, depth, 1, "seaweed", random);
    stalk.addFrame("");
    stalk.param1 = height;
    stalk.param2 = 1;
    stalk.param3 = randomInRange(random, 0, 1);
    buildSeaweedFrames(stalk, height, 1, stalk.param3);
    const int32_t column = randomInRange(random, 0, scene->columns - 2) + 1;
    const int32_t row = scene->rows - height;
    const int32_t a = ticksOf(state, 2000);
    const int32_t b = ticksOf(state, 500);
    stalk.framePeriod = std::max(randomInRange(random, std::min(a, b), std::max(a, b)), 1);
    stalk.lifetime = ticksOf(state, randomInRange(random, 30000, 300000));
    stalk.onFrame = resizeSeaweed;
    spawnSprite(*scene, stalk, column, row, 0, 0, 0, 0);
}

}  // namespace bw
