// Runs the whole aquarium for a given number of ticks, through the real creature routines,
// over every awkward start the scene can meet: grids from 1x1 to 1000x300 (and 10000x1,
// 1x10000), fish counts -1, 0, 5000 and 2147483647, tick periods from 1 ms to 10 s,
// clock jumps of hours, restarts, and a visitor forced in every few ticks. Each tick goes
// through the terminal encoder on the smaller grids. Prints the ticks run and the
// resident memory after a warm-up, halfway and at the end; in a build without
// sanitizers it fails when the memory grew beyond a small tolerance after the warm-up.
//
// Usage: bw_soak TICKS [SEED]
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "aquarium/aquarium.h"
#include "aquarium/still_picture.h"
#include "display/palette.h"
#include "display/terminal/terminal_encoder.h"
#include "display/terminal/terminal_presenter.h"
#include "engine/aquarium_state.h"
#include "engine/cell_grid.h"
#include "engine/events.h"
#include "engine/random.h"
#include "engine/scene.h"

#if defined(__SANITIZE_ADDRESS__)
#define BW_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BW_SOAK_SANITIZED 1
#endif
#endif

namespace {

using namespace bw;

struct Size {
    int32_t columns, rows;
};
constexpr std::array kSizes = {Size{1, 1},   Size{2, 1},     Size{1, 2},    Size{5, 3},     Size{15, 12},
                               Size{80, 25}, Size{133, 41},  Size{250, 70}, Size{1000, 300}, Size{10000, 1},
                               Size{1, 10000}};
constexpr std::array<int32_t, 6> kFishCounts = {-1, 0, 6, 5, 5000, 2147483647};
constexpr std::array<int64_t, 6> kPeriodsMs = {1, 15, 75, 100, 1000, 10000};
// Grids up to this many cells are also encoded for a terminal each tick.
constexpr int64_t kEncodedCells = 40'000;
constexpr int32_t kForceEvery = 40;     // a visitor through the scheduler, and one called directly
constexpr int32_t kPauseEvery = 997;    // a clock jump of hours (a suspended machine)
constexpr int32_t kRestartEvery = 1499; // a restart at the same size (the dialog's water box)

// The grid's presenter, with the terminal encoder behind it on smaller grids.
class SoakPresenter : public SizedGridPresenter {
public:
    explicit SoakPresenter(AquariumView aquarium) : SizedGridPresenter(1, 1, aquarium), encoder_(ColorMode::Cube256) {}
    void startRenderer(bool snapshotParent) override {
        SizedGridPresenter::startRenderer(snapshotParent);
        encoder_.invalidate();
    }
    void drawGridAndPresent() override {
        if (int64_t{grid_.columns} * grid_.rows <= kEncodedCells) bytes += encoder_.encode(grid_, palette_).size();
    }
    uint64_t bytes = 0;

private:
    TerminalEncoder encoder_;
};

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

[[noreturn]] void fail(const std::string& what, uint64_t tick) {
    std::fprintf(stderr, "bw_soak: %s (after %llu ticks)\n", what.c_str(), static_cast<unsigned long long>(tick));
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bw_soak TICKS [SEED]\n");
        return 2;
    }
    const uint64_t total = std::strtoull(argv[1], nullptr, 10);
    const uint64_t seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1;
    if (total == 0) {
        std::fprintf(stderr, "bw_soak: TICKS must be a positive number\n");
        return 2;
    }

    HandClock clock;
    Aquarium aquarium(seededRandomSource(seed), clock.monotonic());
    AquariumState& state = aquarium.state();
    const SceneRoutines& routines = state.routines;

    // Long enough for visitors to cross, short enough that every start is met many times.
    const uint64_t episodeTicks = std::clamp<uint64_t>(total / 100, 20, 1000);
    const uint64_t episodes = (total + episodeTicks - 1) / episodeTicks;
    // The memory baseline: once every grid size has been allocated twice.
    const uint64_t warmEpisode = std::min<uint64_t>(2 * kSizes.size(), episodes / 4);

    Scene& scene = aquarium.scene();
    SoakPresenter presenter(aquarium.view());
    uint64_t ticks = 0, forced = 0, pauses = 0, restarts = 0;
    int32_t maxLive = 0;
    std::set<std::string> seen;  // names of the sprites met, to show what the run went through
    long warmKiB = -1, middleKiB = -1;
    const auto began = std::chrono::steady_clock::now();
    std::printf("bw_soak: %llu ticks in %llu episodes of %llu, seed %llu; RSS at launch %ld KiB\n",
                static_cast<unsigned long long>(total), static_cast<unsigned long long>(episodes),
                static_cast<unsigned long long>(episodeTicks), static_cast<unsigned long long>(seed), residentKiB());

    for (uint64_t episode = 0; episode < episodes; ++episode) {
        // Strides prime to each list, so the sizes, counts and periods meet in many combinations.
        const Size size = kSizes[episode % kSizes.size()];
        const int32_t fish = kFishCounts[(episode * 5 + episode / kSizes.size()) % kFishCounts.size()];
        const int64_t periodMs = kPeriodsMs[(episode * 7 + episode / 3) % kPeriodsMs.size()];
        const StartOptions start{.snapshotParent = false,
                                 .baseIntervalMs = static_cast<int32_t>(std::min<int64_t>(periodMs, 1000)),
                                 .configuredFishCount = fish,
                                 .hideWater = episode % 4 == 3,
                                 .density = -1.0};
        presenter.setSize(size.columns, size.rows);
        aquarium.start(presenter, start);

        const uint64_t end = std::min(total, ticks + episodeTicks);
        for (; ticks < end; ++ticks) {
            clock.advance(static_cast<double>(periodMs));
            if (ticks % kPauseEvery == kPauseEvery - 1) {
                clock.advance(3'600'000.0 * static_cast<double>(1 + ticks % 5));
                ++pauses;
            }
            if (ticks % kForceEvery == 0) {
                state.firstEventPending = false;
                state.nextEventTick = scene.tick - 1;
                ++forced;
            } else if (ticks % kForceEvery == kForceEvery / 2 && !routines.eventRows.empty()) {
                const SpawnEntry& entry = routines.eventRows[(ticks / kForceEvery) % routines.eventRows.size()];
                if (entry.spawner && !(start.hideWater && entry.surfaceOnly)) entry.spawner(&scene, kSurfaceRow);
                ++forced;
            }
            if (ticks % kRestartEvery == kRestartEvery - 1) {
                aquarium.stop();
                aquarium.start(presenter, start);
                ++restarts;
            }
            aquarium.step();

            if (scene.liveCount < 0 || scene.liveCount > kPoolSize) fail("live count out of range", ticks);
            if (scene.columns != size.columns || scene.rows != size.rows) fail("the scene lost its size", ticks);
            if (state.tickInterval < 1) fail("tick interval below 1 ms", ticks);
            maxLive = std::max(maxLive, scene.liveCount);
            if (ticks % kForceEvery == kForceEvery - 1) {
                for (const Sprite& sprite : scene.slots) {
                    if (sprite.live && sprite.name) seen.insert(*sprite.name);
                }
            }
        }
        aquarium.stop();

        if (episode + 1 == warmEpisode || (warmEpisode == 0 && episode == 0)) warmKiB = residentKiB();
        if (episode + 1 == episodes / 2) middleKiB = residentKiB();
    }

    const long endKiB = residentKiB();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("bw_soak: %llu ticks in %.1f s; %llu forced visitors, %llu pauses of hours, %llu restarts; "
                "at most %d live sprites; %llu terminal bytes\n",
                static_cast<unsigned long long>(ticks), seconds, static_cast<unsigned long long>(forced),
                static_cast<unsigned long long>(pauses), static_cast<unsigned long long>(restarts), maxLive,
                static_cast<unsigned long long>(presenter.bytes));
    std::string names;
    for (const std::string& name : seen) names += " " + name;
    std::printf("bw_soak: %zu kinds of sprite seen:%s\n", seen.size(), names.c_str());
    std::printf("bw_soak: RSS after warm-up %ld KiB, halfway %ld KiB, at the end %ld KiB\n", warmKiB, middleKiB,
                endKiB);

#ifdef BW_SOAK_SANITIZED
    std::printf("bw_soak: memory check skipped: sanitizer builds hold freed memory in quarantine\n");
#else
    // Flat: a few pages of allocator slack, nothing that grows with the ticks.
    const long toleranceKiB = 1024 + warmKiB / 20;
    if (warmKiB < 0 || endKiB < 0) fail("cannot read VmRSS from /proc/self/status", ticks);
    if (endKiB - warmKiB > toleranceKiB) {
        fail("resident memory grew by " + std::to_string(endKiB - warmKiB) + " KiB (tolerance " +
                 std::to_string(toleranceKiB) + " KiB)",
             ticks);
    }
    std::printf("bw_soak: memory flat: grew %ld KiB after warm-up (tolerance %ld KiB)\n", endKiB - warmKiB,
                toleranceKiB);
#endif
    return 0;
}
