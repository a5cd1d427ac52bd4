// Everything the process keeps across scenes, in one place: frame interval,
// schedules, the monotonic clock seam and the routines that populate a scene.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "engine/events.h"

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
    void (*prepareTemplates)(int32_t columns, bool hideWater) = nullptr;
    Sprite* (*waterTemplate)() = nullptr;
    void (*placeCastle)(Scene* scene) = nullptr;
    void (*spawnSeaweed)(Scene* scene) = nullptr;
    // One fish from a random entry of the fish table.
    void (*spawnStartFish)(Scene* scene) = nullptr;
    void (*repopulateFish)(Scene* scene, int32_t fishCount) = nullptr;
    std::span<const SpawnEntry> eventRows;
    VisitorSpawner fallbackEvent = nullptr;
};

struct ProcessState {
    int32_t tickInterval = 115;  // milliseconds per tick; every start overwrites it
    int32_t adaptCounter = 0;
    int32_t nextFishTick = 0;
    int32_t nextEventTick = 0;
    bool firstEventPending = true;
    MonotonicClock clock = steadyClock();
    SceneRoutines routines;
};

ProcessState& processState();
// Back to a fresh process (tests); the routines and clock are kept unless replaced.
void resetSchedules();

// A restarted scene counts its ticks from 1 again. When a scene stops at lastTick, the
// pending fish and visitor due ticks move so that each keeps its remaining wait (at least
// one tick) from the next scene's first tick; no delay is drawn again.
void carrySchedulesOver(int32_t lastTick, int32_t nextSceneFirstTick);

// d milliseconds as ticks of the current interval, at least 1.
int32_t ticksOf(int64_t milliseconds);

}  // namespace bw
