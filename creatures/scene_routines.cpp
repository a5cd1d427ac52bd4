/*
 * Connects the creature code to the engine through the routine table in the aquarium's state.
 * plugCreatureRoutines() fills that table and records the Templates object, after which the
 * routines reach their sprites through catalogueOf(). The visitor table pairs each spawner with
 * its weight and a flag for those that need visible water.
 */
#include "creatures/scene_routines.h"

#include "creatures/catalogue.h"
#include "creatures/fish.h"
#include "creatures/rare_visitors.h"
#include "creatures/scenery.h"
#include "creatures/seaweed.h"
#include "creatures/visitors.h"
#include "engine/aquarium_state.h"
#include "engine/random.h"
#include "engine/scene.h"

namespace bw {
namespace {

// The visitors in table order, with their weights; surface visitors stay away
// when the water is hidden.
constexpr SpawnEntry kVisitors[] = {
    {spawnCredits, 1, false},  {spawnShip, 10, true},      {spawnWhale, 10, true},
    {spawnShark, 15, false},   {spawnSeaMonster, 10, true}, {spawnBigFish, 10, false},
    {spawnSkull, 3, false},    {spawnSwan, 10, true},      {spawnDucks, 10, true},
    {spawnUfo, 1, false},      {spawnDiver, 10, false},
};

void prepareTemplates(Scene* scene, int32_t columns, bool hideWater) {
    // On a new aquarium this call builds the whole catalogue, so the templates take their random
    // draws before buildWaterFrame() receives the same source.
    Catalogue& art = catalogueOf(*scene);
    buildWaterFrame(art.water, columns, hideWater, scene->state.random);
    buildWhaleFrames(art.whale[kRight], whaleBody(kRight));
    buildWhaleFrames(art.whale[kLeft], whaleBody(kLeft));
}

Sprite* waterTemplate(Scene* scene) { return &catalogueOf(*scene).water; }

void spawnStartFish(Scene* scene) {
    // The bounds 0 and 17 are the first and last index of fishTable and must change with its size.
    spawnFish(scene, catalogueOf(*scene).fishTable[static_cast<size_t>(randomInRange(scene->state.random, 0, 17))]);
}

}  // namespace

void plugCreatureRoutines(AquariumState& state, Templates& templates) {
    // Only the address is kept, so templates must outlive every use of the state's routines.
    state.templates = &templates;
    SceneRoutines& routines = state.routines;
    routines.prepareTemplates = prepareTemplates;
    routines.waterTemplate = waterTemplate;
    routines.placeCastle = placeCastle;
    routines.spawnSeaweed = spawnSeaweed;
    routines.spawnStartFish = spawnStartFish;
    routines.repopulateFish = repopulateFish;
    routines.eventRows = kVisitors;
    routines.fallbackEvent = spawnShark;
}

}  // namespace bw
