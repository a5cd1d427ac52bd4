// One whole terminal frame of a busy aquarium: stepScene (present the previous picture as
// ANSI difference bytes, then move and render the next) on a 240 x 67 terminal with about
// 100 live sprites, every visitor kind among them. Reports the median frame time and the
// bytes one frame writes (median and largest).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "aquarium/aquarium.h"
#include "aquarium/still_picture.h"
#include "creatures/catalogue.h"
#include "display/terminal/terminal_presenter.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "engine/scene.h"

namespace {

using namespace bw;

constexpr int32_t kColumns = 240;
constexpr int32_t kRows = 67;
constexpr int32_t kBusy = 100;

// Every kind of visitor and a few fish, in the order the top-up spawns them.
std::vector<Sprite*> busyTemplates(Catalogue& art) {
    std::vector<Sprite*> all;
    for (auto* pair : {&art.ship, &art.whale, &art.monster, &art.ducks, &art.swan, &art.shark, &art.bigFish}) {
        all.push_back(&(*pair)[kRight]);
        all.push_back(&(*pair)[kLeft]);
    }
    for (Sprite* single : {&art.diver, &art.skull, &art.ufo, &art.creditRising, &art.splat}) all.push_back(single);
    for (Sprite& fish : art.fishTable) all.push_back(&fish);
    return all;
}

// Keeps the pool busy: sprites that swam off or expired are replaced by new ones placed
// inside the grid, drifting slowly so the picture changes every frame.
void topUp(Scene& scene, const std::vector<Sprite*>& templates, size_t& next) {
    int guard = 0;
    while (scene.liveCount < kBusy && guard++ < kPoolSize) {
        const Sprite& source = *templates[next++ % templates.size()];
        const int32_t column = randomInRange(scene.state.random, 0, kColumns - 20);
        const int32_t row = randomInRange(scene.state.random, scene.waterRow, kRows - 8);
        const double vx = randomReal(scene.state.random, -0.8, 0.8);
        spawnSprite(scene, source, column, row, vx, 0, 0, 0);
    }
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    const size_t at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

void terminalFrame(benchmark::State& state) {
    const ColorMode mode = state.range(0) == 0 ? ColorMode::TrueColor : ColorMode::Cube256;
    // The aquarium's own clock advances 100 ms a frame, as the terminal's timer would, so
    // every speed and duration is the one a viewer sees.
    HandClock clock;
    Aquarium aquarium(seededRandomSource(2024), clock.monotonic());
    Scene& scene = aquarium.scene();

    size_t frameBytes = 0;
    TerminalPresenter presenter(
        mode, [&frameBytes](std::string_view bytes) { frameBytes += bytes.size(); }, kColumns, kRows,
        aquarium.view());
    aquarium.start(presenter, StartOptions{.baseIntervalMs = 100, .configuredFishCount = 60, .density = -1.0});

    const std::vector<Sprite*> templates = busyTemplates(aquarium.catalogue());
    size_t next = 0;
    // Past the first full redraw, into the steady state of difference frames.
    for (int warm = 0; warm < 20; ++warm) {
        topUp(scene, templates, next);
        clock.advance(100);
        aquarium.step();
    }

    std::vector<double> micros;
    std::vector<double> bytes;
    double live = 0;
    for (auto _ : state) {
        topUp(scene, templates, next);
        live += scene.liveCount;
        clock.advance(100);
        frameBytes = 0;
        const auto start = std::chrono::steady_clock::now();
        aquarium.step();
        const auto stop = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(stop - start).count();
        state.SetIterationTime(seconds);
        micros.push_back(seconds * 1e6);
        bytes.push_back(static_cast<double>(frameBytes));
    }
    aquarium.stop();

    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["bytes_median"] = percentile(bytes, 0.5);
    state.counters["bytes_max"] = bytes.empty() ? 0 : *std::max_element(bytes.begin(), bytes.end());
    state.counters["live_sprites"] = micros.empty() ? 0 : live / static_cast<double>(micros.size());
    state.SetLabel(mode == ColorMode::TrueColor ? "truecolor" : "256 colours");
}

}  // namespace

BENCHMARK(terminalFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
