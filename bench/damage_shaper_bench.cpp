// The Wayland damage of the aquarium's commits at 1920x1080, replayed: two seconds' worth
// of frames (the clock stepped by the tick) are recorded once, then shaped commit after
// commit. The time is the shaper's alone; the counters are what a wlroots compositor
// repaints per commit from that damage (its union with the previous commit's, or the
// bounding box past 20 banded rectangles; copied pixels, as sway's pixman renderer does)
// beside what changed, and the damage requests sent, so the figures repeat whatever the
// machine is doing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "aquarium/aquarium.h"
#include "display/raster/raster_backend.h"
#include "display/text_renderer.h"
#include "engine/random.h"
#include "shell/wayland/damage_shaper.h"
#include "shell/wayland/region_bands.h"

namespace {

using namespace bw;

class RecordingTarget : public MemoryTarget {
public:
    using MemoryTarget::MemoryTarget;
    void show(std::span<const PixelRect> rects) override {
        if (!rects.empty()) commits.emplace_back(rects.begin(), rects.end());
    }
    std::vector<std::vector<PixelRect>> commits;
};

std::vector<std::vector<PixelRect>> recordCommits(uint64_t seed, int ticks) {
    std::string error;
    const std::unique_ptr<RasterFont> font = RasterFont::open(kDefaultFontPattern, error);
    if (!font) return {};
    auto now = std::make_shared<int64_t>(0);
    MonotonicClock clock{[](int64_t& frequency) {
                             frequency = 1000;
                             return true;
                         },
                         [now] { return *now; }};
    Aquarium aquarium(seededRandomSource(seed), clock);
    RecordingTarget target(1920, 1080);
    RasterBackend backend(*font, target);
    TextRenderer presenter(backend, aquarium.view());
    aquarium.start(presenter, StartOptions{.snapshotParent = false, .baseIntervalMs = 100, .configuredFishCount = 6,
                                           .hideWater = false, .density = -1.0});
    // Past the start, with fish and seaweed grown.
    for (int i = 0; i < 50; ++i) {
        *now += 100;
        aquarium.step();
    }
    target.commits.clear();
    for (int i = 0; i < ticks; ++i) {
        *now += 100;
        aquarium.step();
    }
    aquarium.stop();
    return std::move(target.commits);
}

void BM_DamageShaper(benchmark::State& state) {
    const std::vector<std::vector<PixelRect>> commits = recordCommits(static_cast<uint64_t>(state.range(0)), 2000);
    if (commits.empty()) {
        state.SkipWithError("no font");
        return;
    }
    wayland::DamageShaper shaper;
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shaper.shape(commits[next]).data());
        next = (next + 1) % commits.size();
    }

    // Once more for the figures.
    wayland::DamageShaper figures;
    wayland::RegionBands bands;
    std::vector<PixelRect> previous, both;
    int64_t repainted = 0, changed = 0, sent = 0;
    for (const std::vector<PixelRect>& commit : commits) {
        const std::span<const PixelRect> damage = figures.shape(commit);
        sent += static_cast<int64_t>(damage.size());
        both.assign(damage.begin(), damage.end());
        both.insert(both.end(), previous.begin(), previous.end());
        const wayland::RegionSize size = bands.measure(both);
        if (size.rects > wayland::DamageShaper::kMaxRects) {
            PixelRect box = both.front();
            for (const PixelRect& r : both) {
                box = PixelRect{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                                std::max(box.bottom, r.bottom)};
            }
            repainted += int64_t(box.right - box.left) * (box.bottom - box.top);
        } else {
            repainted += size.area;
        }
        changed += bands.measure(commit).area;
        previous.assign(damage.begin(), damage.end());
    }
    const double count = static_cast<double>(commits.size());
    state.counters["repainted px/commit"] = static_cast<double>(repainted) / count;
    state.counters["changed px/commit"] = static_cast<double>(changed) / count;
    state.counters["damage rects/commit"] = static_cast<double>(sent) / count;
}
BENCHMARK(BM_DamageShaper)->Arg(11)->Arg(5)->Arg(99)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
