/*
 * Builds the water's single frame wide enough for the grid and sets a castle on the bottom at a
 * random column. The castle's lifetime and death routine are written to the catalogue's own entry
 * just before it is spawned. That death routine calls the placement again, so one castle follows
 * another.
 */
#include "creatures/scenery.h"

#include <string>
#include <string_view>

#include "creatures/catalogue.h"
#include "engine/pool.h"
#include "engine/aquarium_state.h"
#include "engine/random.h"
#include "engine/scene.h"

namespace bw {
namespace {

constexpr std::string_view kWaterPatterns[] = {
    "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
    "^^^^ ^^^  ^^^   ^^^    ^^^^      ",
    "^^^^      ^^^^     ^^^    ^^     ",
    "^^$$$$$$^^^^$$$$$$^^^$$$$^^^^^^$$",
};
constexpr std::string_view kHiddenWaterPattern[] = {" "};

}  // namespace

void buildWaterFrame(Sprite& water, int32_t columns, bool hideWater, RandomSource& random) {
    const std::span<const std::string_view> patterns =
        hideWater ? std::span<const std::string_view>(kHiddenWaterPattern) : std::span<const std::string_view>(kWaterPatterns);
    std::string frame;
    for (std::string_view pattern : patterns) {
        // Whole patterns are appended until the line covers the grid, so it may run past it; the
        // one-blank pattern gives exactly `columns` blanks.
        std::string line;
        while (static_cast<int64_t>(line.size()) < columns) line += pattern;
        frame += line;
        frame += '\n';
    }
    const std::string_view frames[1] = {frame};
    water.setFrames(frames, std::string_view(), water.color, water.depth, 1);
    water.randomizeColors(random);
}

void placeCastle(Scene* scene) {
    if (scene == nullptr) return;
    Sprite& castle = catalogueOf(*scene).castle;
    // When the castle does not fit, nothing is spawned, so no death follows to try again.
    if (scene->columns <= castle.width()) return;
    if (scene->rows - scene->waterRow <= castle.height()) return;
    castle.onDeath = replaceCastle;
    castle.lifetime = ticksOf(scene->state, randomInRange(scene->state.random, 30000, 300000));
    const int32_t column = randomInRange(scene->state.random, 0, scene->columns - castle.width());
    // The last line rests on the bottom row: 40 rows and a height of 13 give row 27.
    const int32_t row = scene->rows - castle.height();
    spawnSprite(*scene, castle, column, row, 0, 0, 0, 0);
}

void replaceCastle(int32_t, Scene* scene, Sprite* sprite, int32_t, int32_t) {
    if (scene != nullptr && sprite != nullptr) placeCastle(scene);
}

}  // namespace bw
