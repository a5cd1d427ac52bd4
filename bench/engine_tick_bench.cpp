// One engine tick on a full pool and a large grid: clear, move, render, collide.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/aquarium_state.h"
#include "engine/cell_grid.h"
#include "engine/motion.h"
#include "engine/pool.h"
#include "engine/scene.h"

namespace {

constexpr int32_t kColumns = 300;
constexpr int32_t kRows = 135;
constexpr int32_t kWaterRow = 10;

// Global because the collision callback is a plain function with no room for a counter of its own.
int64_t collisions = 0;
void countCollision(bw::Scene*, bw::Sprite*, bw::Sprite*) { ++collisions; }

// A drawing of the given size with transparent corners and a trailing row break,
// like the catalogue's; variant shifts the pattern so animation frames differ.
std::string drawing(int32_t rows, int32_t columns, int32_t variant) {
    // A cell's character is picked by (r + c + variant) % 10, so variant 1 shows each row's
    // pattern one column further left: row 1, column 3 gives '=' in variant 0 and '-' in variant
    // 1.
    std::string text;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const bool corner = (r == 0 || r == rows - 1) && (c < 2 || c >= columns - 2);
            text += corner ? '$' : "<>()=-~o. "[static_cast<size_t>(r + c + variant) % 10];
        }
        if (r + 1 < rows) text += '\n';
    }
    return text;
}

// Same rows and columns as drawing(), so each character has a mask entry; stepping by 3 per row
// keeps the colours from lining up in columns.
std::string maskFor(int32_t rows, int32_t columns) {
    std::string text;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) text += "bgcrmyw WBGC 4"[static_cast<size_t>(r * 3 + c) % 14];
        if (r + 1 < rows) text += '\n';
    }
    return text;
}

// Here depth is a base: the spawn loop adds 0 to 2, giving sharks 2 to 4 and fish 3 to 5.
struct Kind {
    int32_t rows, columns, depth;
    const char* name;
};

void BM_EngineTick(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count, so
    // the global count starts afresh each time.
    collisions = 0;
    bw::AquariumState aquarium;
    bw::CellGrid grid;
    grid.resize(kColumns, kRows);
    // Built after the state and the grid because it refers to both, and so destroyed before them.
    auto scene = std::make_unique<bw::Scene>(aquarium, grid);
    scene->columns = kColumns;
    scene->rows = kRows;
    scene->waterRow = kWaterRow;

    const Kind fish{5, 14, 3, "fish03"};
    const Kind shark{10, 53, 2, "shark"};
    for (int32_t i = 0; i < bw::kPoolSize; ++i) {
        const Kind& kind = i % 4 == 0 ? shark : fish;
        const std::string first = drawing(kind.rows, kind.columns, 0);
        const std::string second = drawing(kind.rows, kind.columns, 1);
        const std::string_view frames[] = {first, second};
        bw::Sprite source(frames, maskFor(kind.rows, kind.columns), 6, kind.depth + i % 3, i % 2, kind.name,
                          aquarium.random);
        source.underwater = 1;
        source.bounceTop = source.bounceBottom = true;
        source.framePeriod = 3;
        // The conditional above binds kind to one of the two objects without copying, so comparing
        // addresses tells which it is.
        if (&kind == &shark) {
            source.hitDx = -3;
            source.hitDy = 7;
            if (i < 8) source.onCollide = countCollision;  // slots 0 and 4
        }
        // Spread over the water; vertical bouncing keeps every sprite on the grid for good.
        const int32_t column = (i * 37) % (kColumns - kind.columns);
        // Both remainders leave room for the whole drawing: fish 10 gets column 370 % 286 = 84 and
        // row 10 + 130 % 120 = 20.
        const int32_t row = kWaterRow + (i * 13) % (kRows - kWaterRow - kind.rows);
        const double vy = 0.1 + 0.05 * (i % 5);
        if (bw::spawnSprite(*scene, source, column, row, 0, vy, 0, 0) < 0) {
            state.SkipWithError("pool refused a sprite");
            return;
        }
    }

    for (auto _ : state) {
        grid.clear();
        ++scene->tick;
        bw::moveSprites(*scene);
        bw::renderPass(*scene);
        bw::dispatchCollisions(*scene);
        // Together with the clobber below, this makes the compiler treat the grid's contents as
        // read, so the writes of each tick are kept.
        benchmark::DoNotOptimize(grid.chars.data());
        benchmark::ClobberMemory();
    }
    // A shrinking pool would make later ticks cheaper and the average misleading, so such a run is
    // reported as an error.
    if (scene->liveCount != bw::kPoolSize) state.SkipWithError("sprites left the pool during the run");
    state.counters["collisions/tick"] =
        benchmark::Counter(static_cast<double>(collisions), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EngineTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
