#include "engine/aquarium_state.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace bw {

MonotonicClock steadyClock() {
    return MonotonicClock{
        [](int64_t& frequency) {
            frequency = 1'000'000'000;
            return true;
        },
        [] {
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count());
        }};
}

namespace {

// A due tick k ticks after lastTick becomes k ticks after firstTick; k is at least 1.
int32_t rebase(int32_t due, int32_t lastTick, int32_t firstTick) {
    const int64_t wait = std::max<int64_t>(int64_t{due} - lastTick, 1);
    return static_cast<int32_t>(std::min<int64_t>(firstTick + wait, INT32_MAX));
}

}  // namespace

void carrySchedulesOver(AquariumState& state, int32_t lastTick, int32_t nextSceneFirstTick) {
    // 0 means no fish is scheduled yet; the next tick draws the delay as usual.
    if (state.nextFishTick != 0) state.nextFishTick = rebase(state.nextFishTick, lastTick, nextSceneFirstTick);
    // Before the first visitor the due tick is not set; the first scene to tick draws it.
    if (!state.firstEventPending) state.nextEventTick = rebase(state.nextEventTick, lastTick, nextSceneFirstTick);
}

int32_t ticksOf(const AquariumState& state, int64_t milliseconds) {
    // A zero interval cannot arise after a start, but guard the division anyway.
    const int64_t interval = state.tickInterval > 0 ? state.tickInterval : 1;
    const int64_t ticks = milliseconds / interval;
    if (ticks < 1) return 1;
    return ticks > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ticks);
}

}  // namespace bw
