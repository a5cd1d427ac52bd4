/*
 * Sends visitors across the grid: a spawn routine picks one facing from a catalogue pair, sets
 * what varies, and spawns it at the edge it enters from. Surface visitors derive their row from
 * the surface row, while the shark and the big fish draw a random deep row and a slight
 * acceleration. The shark also carries the bite routine, which replaces a fish with a splat.
 */
#include "creatures/visitors.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "creatures/catalogue.h"
#include "engine/pool.h"
#include "engine/aquarium_state.h"
#include "engine/random.h"
#include "engine/saturate.h"
#include "engine/scene.h"

namespace bw {
namespace {

double interval(const Scene& scene) { return scene.state.tickInterval; }

// Picks a facing of the pair; null when the drawing does not fit the grid.
Sprite* pickCrossing(Scene* scene, std::array<Sprite, 2>& pair) {
    if (scene == nullptr) return nullptr;
    Sprite& chosen = pair[static_cast<size_t>(randomInRange(scene->state.random, 0, 1))];
    if (chosen.width() >= scene->columns || chosen.height() >= scene->rows) return nullptr;
    return &chosen;
}

// One column is already on the grid at entry: a right-facing drawing 20 wide starts at -19 and
// shows its last column in column 0, while a left-facing one shows its first column at the right
// edge.
int32_t entryColumn(const Scene& scene, Sprite& visitor) {
    return visitor.facingRight == 1 ? 1 - visitor.width() : scene.columns - 1;
}

// A `below` of 1 puts the last line on the surface row, and 3 sinks it two rows deeper. Surface
// row 5, height 7 and 3 give row 1, so the drawing covers rows 1 to 7. The sum is made in 64 bits
// so that it cannot wrap before it is saturated.
int32_t surfaceSpawnRow(int32_t surfaceRow, Sprite& visitor, int32_t below) {
    return saturate32(int64_t{surfaceRow} - visitor.height() + below);
}

// k is scaled by the tick interval: at an interval of 50 the ship's 0.014 becomes a speed of 0.7.
void crossSurface(Scene* scene, Sprite& visitor, int32_t row, double k) {
    spawnSprite(*scene, visitor, entryColumn(*scene, visitor), row, interval(*scene) * k, 0, 0, 0);
}

// The shark and the big fish: a random row under water and a small drift in speed.
struct DeepCourse {
    int32_t row;
    double speed;
    double ax;
};

int32_t deepRow(Scene& scene, Sprite& visitor) {
    int32_t low = scene.waterRow + 3;
    int32_t high = scene.rows - visitor.height() - 3;
    // A tall drawing in a shallow grid reverses the bounds: 24 rows, water row 5 and height 14
    // give 8 and 7, so the row is drawn from 7 to 8.
    if (low > high) std::swap(low, high);
    return randomInRange(scene.state.random, low, high);
}

DeepCourse deepCourse(Scene& scene, int32_t row, double k) {
    const double speed = interval(scene) * k;
    // The acceleration is at most a hundredth of the speed, either way: a speed of 2 gives -0.02
    // to 0.02.
    const double r = randomReal(scene.state.random, -0.01, 0.01);
    return {row, speed, r * speed};
}

}  // namespace

void spawnShip(Scene* scene, int32_t surfaceRow) {
    // Tested here as well as in pickCrossing, because the catalogue argument dereferences the
    // scene before that call begins.
    if (scene == nullptr) return;
    Sprite* ship = pickCrossing(scene, catalogueOf(*scene).ship);
    if (ship) crossSurface(scene, *ship, surfaceSpawnRow(surfaceRow, *ship, 1), 0.014);
}

void spawnWhale(Scene* scene, int32_t surfaceRow) {
    if (scene == nullptr) return;
    Sprite* whale = pickCrossing(scene, catalogueOf(*scene).whale);
    if (!whale) return;
    // The pointer leads to the catalogue's entry, not a copy, so this period stays there until the
    // next whale of the same facing replaces it.
    whale->framePeriod = ticksOf(scene->state, randomInRange(scene->state.random, 20, 100));
    crossSurface(scene, *whale, surfaceSpawnRow(surfaceRow, *whale, 3), 0.01);
}

void spawnSeaMonster(Scene* scene, int32_t surfaceRow) {
    if (scene == nullptr) return;
    Sprite* monster = pickCrossing(scene, catalogueOf(*scene).monster);
    if (!monster) return;
    monster->framePeriod = ticksOf(scene->state, 250);
    crossSurface(scene, *monster, surfaceSpawnRow(surfaceRow, *monster, 3), 0.02);
}

void spawnDucks(Scene* scene, int32_t surfaceRow) {
    if (scene == nullptr) return;
    Sprite* ducks = pickCrossing(scene, catalogueOf(*scene).ducks);
    if (!ducks) return;
    ducks->framePeriod = ticksOf(scene->state, 500);
    crossSurface(scene, *ducks, surfaceSpawnRow(surfaceRow, *ducks, 1), 0.015);
}

void spawnSwan(Scene* scene, int32_t surfaceRow) {
    if (scene == nullptr) return;
    Sprite* swan = pickCrossing(scene, catalogueOf(*scene).swan);
    if (swan) crossSurface(scene, *swan, surfaceSpawnRow(surfaceRow, *swan, 3), 0.015);
}

void spawnShark(Scene* scene, int32_t) {
    if (scene == nullptr) return;
    Sprite* shark = pickCrossing(scene, catalogueOf(*scene).shark);
    if (!shark) return;
    const DeepCourse course = deepCourse(*scene, deepRow(*scene, *shark), 0.04);
    shark->onCollide = sharkBite;
    shark->hitDx = -3;
    shark->hitDy = 7;
    spawnSprite(*scene, *shark, entryColumn(*scene, *shark), course.row, course.speed, 0, course.ax, 0);
}

void spawnBigFish(Scene* scene, int32_t) {
    if (scene == nullptr) return;
    Sprite* bigFish = pickCrossing(scene, catalogueOf(*scene).bigFish);
    if (!bigFish) return;
    // The random draws run facing, row, colours, depth, drift; reordering them changes what the
    // same random sequence produces.
    const int32_t row = deepRow(*scene, *bigFish);
    bigFish->randomizeColors(scene->state.random);
    bigFish->depth = randomInRange(scene->state.random, 3, 25);
    const DeepCourse course = deepCourse(*scene, row, 0.02);
    spawnSprite(*scene, *bigFish, entryColumn(*scene, *bigFish), course.row, course.speed, 0, course.ax, 0);
}

void sharkBite(Scene* scene, Sprite*, Sprite* other) {
    if (scene == nullptr || other == nullptr) return;
    // Only the first four characters count, so any name starting with "fish" matches, while a
    // shorter or missing name does not.
    if (!other->name || other->name->compare(0, 4, "fish") != 0) return;
    const double centreX = other->x + other->width() / 2;
    const double centreY = other->y + other->height() / 2;
    // Converting a NaN or out-of-range double to an integer is undefined, so NaN becomes 0 and the
    // rest is clamped first. Fractions drop toward zero: 12.5 gives 12.
    auto truncated = [](double v) {
        return std::isnan(v) ? 0 : saturate32(static_cast<int64_t>(std::clamp(v, -2147483648.0, 2147483647.0)));
    };
    Sprite& splat = catalogueOf(*scene).splat;
    splat.lifetime = ticksOf(scene->state, 2800);
    splat.framePeriod = ticksOf(scene->state, 700);
    splat.facingRight = other->facingRight;
    spawnSprite(*scene, splat, truncated(centreX), truncated(centreY), 0.5, 0, 0, 0);
    // Removed last, because the splat's position and facing are read from it above.
    removeSprite(*scene, other);
}

// The sprite's facing selects the spout pieces, so it must be set before this call.
void buildWhaleFrames(Sprite& whale, std::string_view body) {
    const std::string ownBody(body);  // the body may live in the frames being cleared
    const Facing facing = whale.facingRight == 1 ? kRight : kLeft;
    whale.clearFrames();
    // Three empty lines put the body on the fourth line, leaving space above it.
    for (int i = 0; i < 5; ++i) whale.addFrame("\n\n\n" + ownBody);
    for (int stage = 0; stage < 7; ++stage) whale.addFrame(std::string(spoutPiece(facing, stage)) + ownBody);
}

}  // namespace bw
