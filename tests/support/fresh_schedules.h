// The schedules and tick interval as a new aquarium has them, for tests that replay a
// start on a state they already used; the clock, the random source and the routines stay.
#pragma once

#include "engine/aquarium_state.h"

namespace bw {

inline void resetSchedules(AquariumState& state) {
    const AquariumState fresh;
    state.tickInterval = fresh.tickInterval;
    state.adaptCounter = fresh.adaptCounter;
    state.nextFishTick = fresh.nextFishTick;
    state.nextEventTick = fresh.nextEventTick;
    state.firstEventPending = fresh.firstEventPending;
}

}  // namespace bw
