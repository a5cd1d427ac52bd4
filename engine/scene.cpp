/*
 * Runs a scene from start to stop. startScene sizes the grid, fills the pool and draws the first
 * picture. Each stepScene then presents the picture drawn before it, prepares the next one and
 * measures the frame. The smoothed frame time feeds back into state.tickInterval, so durations
 * counted in ticks follow the real speed.
 */
#include "engine/scene.h"

#include <cmath>

#include "engine/cell_grid.h"
#include "engine/motion.h"
#include "engine/pool.h"

namespace bw {
namespace {

int64_t readCounter(const AquariumState& state) { return state.clock.count ? state.clock.count() : 0; }

void resetStopwatch(Scene& scene) { scene.lapStart = scene.lapEnd = readCounter(scene.state); }

// Laps run from the end of one measurement to the end of the next, so the owner's wait between
// steps is included.
void measureFrameTime(Scene& scene) {
    AquariumState& state = scene.state;
    uint32_t elapsedUs = 0;
    if (scene.hasPerfCounter) {
        scene.lapEnd = readCounter(state);
        // Split so a long gap (a suspended machine) cannot overflow the product.
        const int64_t diff = scene.lapEnd - scene.lapStart;
        const int64_t frequency = scene.counterFrequency;
        // Whole seconds and the remainder are scaled apart: at a frequency of 10,000,000, a diff
        // of 1,150,000 gives 0 + 115,000 microseconds.
        const int64_t quotient = diff / frequency * 1'000'000 + diff % frequency * 1'000'000 / frequency;
        elapsedUs = static_cast<uint32_t>(quotient);  // the low 32 bits, as the counter gives them
    }
    ++state.adaptCounter;
    // The new frame weighs one tenth. With an average of 115 ms, a frame of 215 ms moves it to
    // 125.
    scene.avgFrameMs = elapsedUs * 0.1 / 1000 + scene.avgFrameMs * 0.9;
    if (state.adaptCounter % 10 == 0) {
        // Without a counter the average decays towards 0; every duration divides by
        // the interval, so it never goes below one millisecond.
        const double truncated = std::trunc(scene.avgFrameMs);
        state.tickInterval = truncated < 1 ? 1 : truncated > INT32_MAX ? INT32_MAX : static_cast<int32_t>(truncated);
    }
    resetStopwatch(scene);
}

}  // namespace

Scene::Scene(AquariumState& aquariumState, CellGrid& cellGrid) : state(aquariumState), grid(&cellGrid) {
    drawOrder.fill(-1);
    const MonotonicClock& clock = state.clock;
    int64_t frequency = 0;
    // A frequency of zero or less counts as no counter, because measureFrameTime divides by it.
    hasPerfCounter = clock.frequency && clock.frequency(frequency) && frequency > 0;
    counterFrequency = hasPerfCounter ? frequency : 0;
    resetStopwatch(*this);
}

// Only frees the sprites; carrying the schedules over and stopping the renderer are left to
// stopScene.
Scene::~Scene() { clearSprites(*this); }

// For 80 x 24 cells the root is about 43.8: density 0.2 gives 8 fish, and a configured 30 is cut
// to 21. A positive density yields at least one fish, and with no cells the cap is skipped.
int32_t computeFishCount(int32_t columns, int32_t rows, int32_t configured, double density) {
    int32_t count = 0;
    const double cells = static_cast<double>(columns) * static_cast<double>(rows);
    if (density < 0) {
        count = configured < 0 ? 0 : configured;
    } else {
        const double wanted = std::trunc(std::sqrt(cells) * density);
        count = wanted > INT32_MAX ? INT32_MAX : static_cast<int32_t>(wanted);
        if (density > 0 && count == 0) count = 1;
    }
    if (cells > 0) {
        const double s = std::sqrt(cells);
        if (count / s > 0.5) {
            count = static_cast<int32_t>(std::trunc(s * 0.5));
            if (count == 0) count = 1;
        }
    }
    return count;
}

void startScene(Scene& scene, Presenter& presenter, const StartOptions& options) {
    AquariumState& state = scene.state;
    const SceneRoutines& routines = state.routines;
    const bool hideWater = options.hideWater;

    scene.eventTable = buildEventTable(routines.eventRows, hideWater, scene.eventWeightTotal);
    state.tickInterval = options.baseIntervalMs > INT32_MAX - 15 ? INT32_MAX : options.baseIntervalMs + 15;
    if (state.tickInterval < 15) state.tickInterval = 15;

    scene.presenter = &presenter;
    // Must come before columns() and rows() are read, as it fits the grid; everything placed below
    // depends on that size.
    presenter.startRenderer(options.snapshotParent);
    scene.columns = presenter.columns();
    scene.rows = presenter.rows();

    if (routines.prepareTemplates) routines.prepareTemplates(&scene, scene.columns, hideWater);

    scene.waterRow = 0;
    Sprite* water = routines.waterTemplate ? routines.waterTemplate(&scene) : nullptr;
    // Water of height 4 needs at least 16 rows. It fills rows 6 to 9 and waterRow becomes 9, its
    // last row, above which underwater sprites are clipped. Otherwise waterRow stays 0 and clips
    // nothing.
    if (water && !hideWater && scene.rows > water->height() + 11) {
        spawnSprite(scene, *water, 0, 6, 0, 0, 0, 0);
        scene.waterRow = water->height() + 5;
    }
    if (routines.placeCastle) routines.placeCastle(&scene);
    if (routines.spawnSeaweed) {
        for (int32_t i = 0; i < scene.columns / 15; ++i) routines.spawnSeaweed(&scene);
    }
    scene.fishCount = computeFishCount(scene.columns, scene.rows, options.configuredFishCount, options.density);
    if (routines.spawnStartFish) {
        for (int32_t i = 0; i < scene.fishCount; ++i) routines.spawnStartFish(&scene);
    }
    renderPass(scene);
    // Starting from the nominal interval keeps the first measured frames from swinging the
    // average.
    scene.avgFrameMs = state.tickInterval;
    resetStopwatch(scene);
    scene.started = true;
}

int32_t stepScene(Scene& scene) {
    if (!scene.started) return 0;
    AquariumState& state = scene.state;
    scene.presenter->drawGridAndPresent();
    scene.presenter->restoreBackgroundAndClear();
    // Newcomers join the pool before the move and the render pass, so they can appear in the
    // picture this step draws.
    if (state.routines.repopulateFish) state.routines.repopulateFish(&scene, scene.fishCount);
    maybeRunEvent(scene.eventTable, scene.eventWeightTotal, scene, state.routines.fallbackEvent);
    ++scene.tick;
    moveSprites(scene);
    renderPass(scene);
    dispatchCollisions(scene);
    measureFrameTime(scene);
    return 0;
}

void resumeAfterPause(Scene& scene) { resetStopwatch(scene); }

void stopScene(Scene& scene) {
    if (!scene.started) return;
    // clearSprites sets the tick back to 1, so the old value is saved first; both are needed to
    // carry the waits over.
    const int32_t lastTick = scene.tick;
    clearSprites(scene);
    carrySchedulesOver(scene.state, lastTick, scene.tick);
    if (scene.presenter) scene.presenter->stopRenderer();
    scene.started = false;
}

}  // namespace bw
