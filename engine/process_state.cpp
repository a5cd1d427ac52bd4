/*
 * Holds the one process-wide state, built on the first call to processState(), and the helpers
 * that reset its schedules and turn milliseconds into ticks.
 */
#include "engine/process_state.h"

#include <chrono>

namespace bw {

MonotonicClock steadyClock() {
    return MonotonicClock{
        [](int64_t& frequency) {
            // Must match the unit of count below, which is nanoseconds.
            frequency = 1'000'000'000;
            return true;
        },
        [] {
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count());
        }};
}

ProcessState& processState() {
    static ProcessState state;
    return state;
}

void resetSchedules() {
    ProcessState& state = processState();
    state.tickInterval = 115;
    state.adaptCounter = 0;
    state.nextFishTick = 0;
    state.nextEventTick = 0;
    state.firstEventPending = true;
}

// Rounds down, then lifts to 1: at an interval of 115, 1000 ms is 8 ticks and 50 ms is 1. The
// result changes as the interval adapts.
int32_t ticksOf(int64_t milliseconds) {
    // A zero interval cannot arise after a start, but guard the division anyway.
    const int64_t interval = processState().tickInterval > 0 ? processState().tickInterval : 1;
    const int64_t ticks = milliseconds / interval;
    if (ticks < 1) return 1;
    return ticks > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ticks);
}

}  // namespace bw
