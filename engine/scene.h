// The aquarium world: the sprite pool, the grid size, the water line, the tick
// counter, the event table and the frame timing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/aquarium_state.h"
#include "engine/events.h"
#include "engine/sprite.h"

namespace bw {

struct CellGrid;

constexpr int kPoolSize = 200;

// What the scene draws through; the display layer implements it.
class Presenter {
public:
    virtual ~Presenter() = default;
    // Fits the grid to the window and leaves its grid empty at columns() x rows().
    virtual void startRenderer(bool snapshotParent) = 0;
    virtual int32_t columns() const = 0;
    virtual int32_t rows() const = 0;
    virtual void drawGridAndPresent() = 0;
    virtual void restoreBackgroundAndClear() = 0;
    virtual void stopRenderer() = 0;
    // The surface lost its picture (a paint request, a resized canvas, a terminal that was
    // away): the next frame shows it whole.
    virtual void invalidate() {}
};

struct Scene {
    int32_t liveCount = 0;
    std::array<Sprite, kPoolSize> slots;
    std::array<int32_t, kPoolSize> drawOrder;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t waterRow = 0;
    int32_t tick = 1;
    bool orderDirty = false;
    double avgFrameMs = 0;
    bool hasPerfCounter = false;
    int64_t counterFrequency = 0;
    int64_t lapStart = 0;
    int64_t lapEnd = 0;
    int32_t fishCount = 0;
    bool started = false;
    EventTable eventTable;
    int32_t eventWeightTotal = 0;
    // What outlives the scene's restarts: its aquarium's schedules, randomness and routines.
    AquariumState& state;
    // Where the render pass draws: the grid its presenter shows.
    CellGrid* grid;
    Presenter* presenter = nullptr;

    Scene(AquariumState& state, CellGrid& grid);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
};

struct StartOptions {
    bool snapshotParent = false;
    int32_t baseIntervalMs = 100;
    int32_t configuredFishCount = 6;
    bool hideWater = false;
    double density = -1.0;
};

void startScene(Scene& scene, Presenter& presenter, const StartOptions& options);
int32_t stepScene(Scene& scene);
// The owner's stop: clear the sprites, stop the renderer, clear started. The fish and
// visitor schedules (in the scene's state) keep their remaining waits for the next start.
void stopScene(Scene& scene);
// The owner was suspended (a stopped process, a sleeping machine): the time since the
// last tick is not a frame, so the next tick measures only from here.
void resumeAfterPause(Scene& scene);

// The fish count rule of a start: density < 0 uses the configured count; a cap of
// half the square root of the cell count applies in both cases.
int32_t computeFishCount(int32_t columns, int32_t rows, int32_t configured, double density);

}  // namespace bw
