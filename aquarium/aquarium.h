// One running aquarium: its scene, and all that outlives the scene's restarts — the tick
// interval with its adaptation counter, the fish and visitor schedules, the templates its
// spawners rewrite, the grid, the working palette — with the random source and clock it was
// given. A front end owns one per picture it shows (a window, an output, the page, a test);
// the Windows saver and its dialog share one for the process. Two aquariums share nothing.
#pragma once

#include <memory>

#include "creatures/catalogue.h"
#include "display/aquarium_view.h"
#include "display/palette.h"
#include "engine/aquarium_state.h"
#include "engine/cell_grid.h"
#include "engine/random.h"
#include "engine/scene.h"

namespace bw {

class Aquarium {
public:
    explicit Aquarium(RandomSource random = secureRandomSource(), MonotonicClock clock = steadyClock());
    Aquarium(const Aquarium&) = delete;
    Aquarium& operator=(const Aquarium&) = delete;

    // What a renderer of this aquarium shows; it must not outlive the aquarium.
    AquariumView view() { return AquariumView{grid_, palette_, state_.random}; }

    // The scene's start, tick, stop and pause, as the engine has them. A start while
    // started stops first; the presenter must be one of this aquarium's view and stay
    // alive until the stop.
    void start(Presenter& presenter, const StartOptions& options);
    void step();
    void stop();
    void resumeAfterPause();
    bool started() const { return scene_->started; }

    Scene& scene() { return *scene_; }
    const Scene& scene() const { return *scene_; }
    AquariumState& state() { return state_; }
    const AquariumState& state() const { return state_; }
    // The templates, made now if no start has made them yet.
    Catalogue& catalogue() { return templates_.get(state_.random); }
    CellGrid& grid() { return grid_; }
    Palette& palette() { return palette_; }

private:
    AquariumState state_;
    Templates templates_;
    CellGrid grid_;
    Palette palette_ = BasePalette;
    // Last: it holds references to the state and the grid.
    // The scene holds the sprite pool, tens of kilobytes: on the heap, so an aquarium may
    // live on any stack (WebAssembly's is 64 kB).
    std::unique_ptr<Scene> scene_;
};

}  // namespace bw
