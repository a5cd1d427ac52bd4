#include "aquarium/aquarium.h"

#include <utility>

#include "creatures/scene_routines.h"

namespace bw {
namespace {

// The scene reads the clock's frequency as it is built, so the clock comes first.
AquariumState stateWith(RandomSource random, MonotonicClock clock) {
    AquariumState state;
    state.random = std::move(random);
    state.clock = std::move(clock);
    return state;
}

}  // namespace

Aquarium::Aquarium(RandomSource random, MonotonicClock clock)
    : state_(stateWith(std::move(random), std::move(clock))), scene_(std::make_unique<Scene>(state_, grid_)) {
    plugCreatureRoutines(state_, templates_);
}

void Aquarium::start(Presenter& presenter, const StartOptions& options) {
    if (scene_->started) stopScene(*scene_);
    startScene(*scene_, presenter, options);
}

void Aquarium::step() { stepScene(*scene_); }

void Aquarium::stop() { stopScene(*scene_); }

void Aquarium::resumeAfterPause() { bw::resumeAfterPause(*scene_); }

}  // namespace bw
