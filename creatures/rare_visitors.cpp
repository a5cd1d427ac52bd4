/*
 * Spawns the diver, the skull, the UFO and the credit banner by adjusting their shared templates
 * and then placing them. The first two and the credits stand on the bottom at a random column,
 * while the UFO is sent across by spawnFish(). The credits take two sprites: the rising one runs
 * through its frames once, and its death routine puts the complete banner in its place. The
 * spawners ignore their second argument.
 */
#include "creatures/rare_visitors.h"

#include "creatures/catalogue.h"
#include "creatures/fish.h"
#include "engine/pool.h"
#include "engine/aquarium_state.h"
#include "engine/random.h"
#include "engine/saturate.h"
#include "engine/scene.h"

namespace bw {
namespace {

// A column on the bottom: 0..hi, or hi..0 when the sprite is wider than the grid.
int32_t bottomColumn(Scene& scene, int64_t hi) {
    // Saturating first keeps a difference beyond 32 bits from wrapping to the other sign and
    // choosing the wrong branch.
    const int32_t bound = saturate32(hi);
    return bound < 0 ? randomInRange(scene.state.random, bound, 0) : randomInRange(scene.state.random, 0, bound);
}

}  // namespace

void spawnDiver(Scene* scene, int32_t) {
    if (scene == nullptr) return;
    Sprite& diver = catalogueOf(*scene).diver;
    // Both limits are strict: the 14-row diver needs at least 15 rows from the water row down,
    // otherwise nothing is spawned.
    if (diver.width() >= scene->columns) return;
    if (diver.height() >= scene->rows - scene->waterRow) return;
    diver.lifetime = ticksOf(scene->state, randomInRange(scene->state.random, 5000, 20000));
    diver.param1 = 1;
    diver.onFrame = diverBubbles;
    const int32_t column = bottomColumn(*scene, int64_t{scene->columns} - diver.width());
    spawnSprite(*scene, diver, column, scene->rows - diver.height(), 0, 0, 0, 0);
}

void spawnCredits(Scene* scene, int32_t) {
    if (scene == nullptr) return;
    Catalogue& art = catalogueOf(*scene);
    const int32_t column = bottomColumn(*scene, int64_t{scene->columns} - art.creditBanner.width());
    // The position comes from the complete banner, because showCreditBanner() reuses the column
    // and row it is handed. On a grid shorter than the banner the row is negative.
    const int32_t row = saturate32(int64_t{scene->rows} - art.creditBanner.height());
    Sprite& rising = art.creditRising;
    const int32_t period = ticksOf(scene->state, 200);
    rising.onDeath = showCreditBanner;
    rising.framePeriod = period;
    // Seven frames of one period each, so the banner unfolds exactly once; at 50 ms per tick that
    // is 7 * 4 = 28 ticks. The factor must match the frame count of creditRising.
    rising.lifetime = saturate32(int64_t{7} * period);
    spawnSprite(*scene, rising, column, row, 0, 0, 0, 0);
}

void showCreditBanner(int32_t, Scene* scene, Sprite*, int32_t column, int32_t row) {
    if (scene == nullptr) return;
    Sprite& banner = catalogueOf(*scene).creditBanner;
    banner.lifetime = ticksOf(scene->state, randomInRange(scene->state.random, 10000, 30000));
    spawnSprite(*scene, banner, column, row, 0, 0, 0, 0);
}

void spawnSkull(Scene* scene, int32_t) {
    if (scene == nullptr) return;
    Sprite& skull = catalogueOf(*scene).skull;
    skull.underwater = 1;
    skull.depth = randomInRange(scene->state.random, 10, 23);
    skull.lifetime = ticksOf(scene->state, randomInRange(scene->state.random, 30000, 120000));
    // The skull never reaches the last column.
    const int32_t column = bottomColumn(*scene, int64_t{scene->columns} - skull.width() - 1);
    spawnSprite(*scene, skull, column, saturate32(int64_t{scene->rows} - skull.height()), 0, 0, 0, 0);
}

void spawnUfo(Scene* scene, int32_t) {
    if (scene == nullptr) return;
    Sprite& ufo = catalogueOf(*scene).ufo;
    // The direction must be set before spawnFish(), which reads it to choose the starting edge.
    // The same frames serve both directions.
    ufo.facingRight = randomInRange(scene->state.random, 0, 1);
    // spawnFish() installs fishBubbles() on whatever it launches; param1 at 0 keeps the UFO from
    // blowing any.
    ufo.param1 = 0;
    ufo.framePeriod = ticksOf(scene->state, 50);
    spawnFish(scene, ufo);
}

}  // namespace bw
