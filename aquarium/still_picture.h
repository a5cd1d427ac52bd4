// One still picture of an aquarium: its state after a number of ticks, taken by a clock
// that moves only when told, so the picture never depends on how fast the machine is.
// `brinewhistle --print`, `--png` and the page's ?ticks= all make theirs here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "aquarium/aquarium.h"
#include "engine/aquarium_state.h"
#include "engine/scene.h"

namespace bw {

// A clock in microseconds that reads the milliseconds it is given.
class HandClock {
public:
    MonotonicClock monotonic() const;
    void advance(double milliseconds) { *milliseconds_ += milliseconds; }
    double milliseconds() const { return *milliseconds_; }

private:
    std::shared_ptr<double> milliseconds_ = std::make_shared<double>(0.0);
};

// Milliseconds per tick of a still picture, as the Linux savers step it.
inline constexpr int32_t kStillTickMs = 100;

// Starts the aquarium (made on clock) on presenter and steps it `ticks` ticks of 100 ms,
// afterTick running after each. No tick is drawn on the way: the aquarium is left started
// with the grid of its last render pass in place, which the caller draws (or reads) once.
// A presenter that then draws shows what drawing every tick would have shown.
void runStill(Aquarium& aquarium, HandClock& clock, Presenter& presenter, const StartOptions& start, int32_t ticks,
              const std::function<void()>& afterTick = {});

}  // namespace bw
