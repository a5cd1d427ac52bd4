// What one aquarium keeps across the restarts of its scene: the tick interval and its
// adaptation counter, the fish and visitor schedules, the random source and clock it was
// given, and the routines that populate its scene. Each aquarium has its own; nothing of it
// is shared with another aquarium in the same process.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "engine/events.h"
#include "engine/random.h"

namespace bw {

struct Scene;
struct Sprite;

// A monotonic counter with a known frequency (the high-resolution counter on Windows).
struct MonotonicClock {
    std::function<bool(int64_t& frequency)> frequency;
    std::function<int64_t()> count;
};
MonotonicClock steadyClock();

// The scenery, creature and scheduler routines a scene calls at start and tick.
// Until they are plugged in the scene runs empty.
struct SceneRoutines {
    // Rebuilds the frames that depend on the grid: the water lines and the whale spouts.
    void (*prepareTemplates)(Scene* scene, int32_t columns, bool hideWater) = nullptr;
    Sprite* (*waterTemplate)(Scene* scene) = nullptr;
    void (*placeCastle)(Scene* scene) = nullptr;
    void (*spawnSeaweed)(Scene* scene) = nullptr;
    // One fish from a random entry of the fish table.
    void (*spawnStartFish)(Scene* scene) = nullptr;
    void (*repopulateFish)(Scene* scene, int32_t fishCount) = nullptr;
    std::span<const SpawnEntry> eventRows;
    VisitorSpawner fallbackEvent = nullptr;
};

struct AquariumState {
    int32_t tickInterval = 115;  // milliseconds per tick; every start overwrites it
    int32_t adaptCounter = 0;
    int32_t nextFishTick = 0;
    int32_t nextEventTick = 0;
    bool firstEventPending = true;
    RandomSource random = secureRandomSource();
    MonotonicClock clock = steadyClock();
    SceneRoutines routines;
    // What the routines keep of their own (the catalogue's templates, which spawners
    // rewrite): theirs to read, the aquarium's to own.
    void* templates = nullptr;
};

// A restarted scene counts its ticks from 1 again. When a scene stops at lastTick, the
// pending fish and visitor due ticks move so that each keeps its remaining wait (at least
// one tick) from the next scene's first tick; no delay is drawn again.
void carrySchedulesOver(AquariumState& state, int32_t lastTick, int32_t nextSceneFirstTick);

// d milliseconds as ticks of the current interval, at least 1.
int32_t ticksOf(const AquariumState& state, int64_t milliseconds);

}  // namespace bw
