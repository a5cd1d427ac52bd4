// Helpers shared by the engine tests: a scripted random source, a hand-driven
// clock, and a fixture with a fresh aquarium state and grid for every test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "engine/aquarium_state.h"
#include "engine/cell_grid.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "support/fresh_schedules.h"

namespace bw::test {

// The u that makes randomInRange(lo, hi) return k. Truncation toward zero gives
// k the scaled values [k, k + 1) when k > 0 and (k - 1, k] when k <= 0, so aim
// at the edge nearest zero. RandomTest checks it against the real draw.
inline uint32_t uFor(int32_t k, int32_t lo, int32_t hi) {
    const double span = static_cast<double>(hi) - static_cast<double>(lo) + 1.0;
    const double exact = (static_cast<double>(k) - lo) * 4294967295.0 / span;
    return static_cast<uint32_t>(k > 0 ? std::ceil(exact) : std::floor(exact));
}

// Feeds queued values to every draw of the source it is put into (a state's random),
// which gets its previous source back at the end. Once the queue is empty it answers 0
// and counts the overrun, so a test can tell how many draws a call made.
class ScriptedRandom {
public:
    explicit ScriptedRandom(RandomSource& target) : target_(target), previous_(target), state_(std::make_shared<State>()) {
        target_ = RandomSource([state = state_] {
            ++state->drawn;
            if (state->queue.empty()) {
                ++state->overrun;
                return uint32_t{0};
            }
            const uint32_t u = state->queue.front();
            state->queue.pop_front();
            return u;
        });
    }
    ~ScriptedRandom() { target_ = previous_; }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    ScriptedRandom& push(uint32_t u) {
        state_->queue.push_back(u);
        return *this;
    }
    // Queues the value that makes randomInRange(lo, hi) return k.
    ScriptedRandom& pushInRange(int32_t k, int32_t lo, int32_t hi) { return push(uFor(k, lo, hi)); }

    size_t pending() const { return state_->queue.size(); }
    size_t drawn() const { return state_->drawn; }
    size_t overrun() const { return state_->overrun; }
    void resetCounts() { state_->drawn = state_->overrun = 0; }

private:
    struct State {
        std::deque<uint32_t> queue;
        size_t drawn = 0;
        size_t overrun = 0;
    };
    RandomSource& target_;
    RandomSource previous_;
    std::shared_ptr<State> state_;
};

// A counter the test advances by hand. Scenes read the frequency when they are
// built, so install it before making one.
struct ManualClock {
    int64_t frequency = 10'000'000;  // the usual Windows counter rate
    bool available = true;
    int64_t now = 1'000'000;

    void install(AquariumState& state) {
        state.clock = MonotonicClock{
            [this](int64_t& f) {
                f = frequency;
                return available;
            },
            [this] { return now; }};
    }
    void advanceMs(int64_t ms) { now += ms * frequency / 1000; }
};

// A fresh aquarium state (schedules, secure randomness, no routines, the hand clock) and
// grid for every test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { clock.install(state_); }

    AquariumState& state() { return state_; }
    CellGrid& grid() { return grid_; }
    // A scene of this test's state, drawing into its grid.
    std::unique_ptr<Scene> makeScene() { return std::make_unique<Scene>(state_, grid_); }
    void resetSchedules() { bw::resetSchedules(state_); }

    ManualClock clock;

private:
    AquariumState state_;
    CellGrid grid_;
};

// The characters of one grid row, "." for an empty cell.
inline std::string gridRow(const CellGrid& grid, int32_t row) {
    std::string text;
    for (int32_t column = 0; column < grid.columns; ++column) {
        const uint8_t c = grid.chars[static_cast<size_t>(row * grid.columns + column)];
        text += c == 0 ? '.' : static_cast<char>(c);
    }
    return text;
}

inline int32_t gridColor(const CellGrid& grid, int32_t column, int32_t row) {
    return grid.colors[static_cast<size_t>(row * grid.columns + column)];
}

}  // namespace bw::test
