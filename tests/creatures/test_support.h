// Shared scaffolding of the creature tests: a scripted random source, a scene of a
// chosen size, a presenter without a window and a few ways to look into the pool.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "creatures/catalogue.h"
#include "creatures/scene_routines.h"
#include "engine/aquarium_state.h"
#include "engine/cell_grid.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "support/fresh_schedules.h"

namespace bw::testing {

constexpr uint32_t kMaxU = 4294967295u;

// The smallest u for which randomInRange(lo, hi) gives k.
inline uint32_t uFor(int32_t lo, int32_t hi, int32_t k) {
    const double span = static_cast<double>(hi) - lo + 1;
    return static_cast<uint32_t>(std::ceil((static_cast<double>(k) - lo) * 4294967295.0 / span));
}

// The u for which randomReal(low, high) gives (about) value.
inline uint32_t uForReal(double low, double high, double value) {
    return static_cast<uint32_t>(std::llround((value - low) / (high - low) * 4294967295.0));
}

// Hands out queued values in order, then `fallback` forever, to every draw of the source
// it is put into (a state's random), which gets its previous source back at the end.
class ScriptedRandom {
public:
    explicit ScriptedRandom(RandomSource& target, uint32_t fallback = 0)
        : target_(target), previous_(target), fallback_(fallback) {
        target_ = [this] { return next(); };
    }
    ~ScriptedRandom() { target_ = previous_; }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    ScriptedRandom& then(uint32_t u) {
        queue_.push_back(u);
        return *this;
    }
    ScriptedRandom& then(std::initializer_list<uint32_t> values) {
        queue_.insert(queue_.end(), values);
        return *this;
    }
    // The eight draws of one colour resolution, answered with the fallback.
    ScriptedRandom& colors() {
        for (int i = 0; i < 8; ++i) queue_.push_back(fallback_);
        return *this;
    }
    ScriptedRandom& pick(int32_t lo, int32_t hi, int32_t k) { return then(uFor(lo, hi, k)); }
    void setFallback(uint32_t u) { fallback_ = u; }
    size_t pending() const { return queue_.size(); }
    int draws() const { return draws_; }

private:
    uint32_t next() {
        ++draws_;
        if (queue_.empty()) return fallback_;
        const uint32_t u = queue_.front();
        queue_.pop_front();
        return u;
    }

    RandomSource& target_;
    RandomSource previous_;
    std::deque<uint32_t> queue_;
    uint32_t fallback_;
    int draws_ = 0;
};

// A presenter with a fixed grid size: the scene draws into grid and nothing is shown.
class FakePresenter : public Presenter {
public:
    FakePresenter(int32_t columns, int32_t rows, CellGrid& grid) : columns_(columns), rows_(rows), grid_(grid) {}
    void startRenderer(bool) override { grid_.resize(columns_, rows_); }
    int32_t columns() const override { return columns_; }
    int32_t rows() const override { return rows_; }
    void drawGridAndPresent() override { ++presented; }
    void restoreBackgroundAndClear() override { grid_.clear(); }
    void stopRenderer() override {}
    int presented = 0;

private:
    int32_t columns_;
    int32_t rows_;
    CellGrid& grid_;
};

// A clock that moves by a fixed step at every reading, so the measured tick period
// (and with it TickInterval) stays where a test wants it.
inline MonotonicClock steppingClock(int64_t microsecondsPerRead) {
    auto now = std::make_shared<int64_t>(0);
    return MonotonicClock{[](int64_t& frequency) {
                              frequency = 1'000'000;
                              return true;
                          },
                          [now, microsecondsPerRead] { return *now += microsecondsPerRead; }};
}

inline int liveCount(const Scene& scene) {
    int count = 0;
    for (const Sprite& slot : scene.slots) count += slot.live ? 1 : 0;
    return count;
}

inline std::vector<Sprite*> liveNamed(Scene& scene, std::string_view name) {
    std::vector<Sprite*> found;
    for (Sprite& slot : scene.slots) {
        if (slot.live && slot.name && *slot.name == name) found.push_back(&slot);
    }
    return found;
}

// The only live sprite of that name (a test failure and null when there is not exactly one).
inline Sprite* onlyLive(Scene& scene, std::string_view name) {
    const std::vector<Sprite*> found = liveNamed(scene, name);
    EXPECT_EQ(found.size(), 1u) << "live sprites named " << name;
    return found.size() == 1 ? found.front() : nullptr;
}

inline Sprite* lastSpawned(Scene& scene) {
    Sprite* newest = nullptr;
    for (Sprite& slot : scene.slots) {
        if (slot.live) newest = &slot;
    }
    return newest;
}

inline char cellAt(const CellGrid& grid, int32_t column, int32_t row) {
    return static_cast<char>(grid.chars[static_cast<size_t>(row) * static_cast<size_t>(grid.columns) +
                                        static_cast<size_t>(column)]);
}

inline bool columnHasInk(const CellGrid& grid, int32_t column) {
    for (int32_t row = 0; row < grid.rows; ++row) {
        if (cellAt(grid, column, row) != 0) return true;
    }
    return false;
}

inline bool rowHasInk(const CellGrid& grid, int32_t row) {
    for (int32_t column = 0; column < grid.columns; ++column) {
        if (cellAt(grid, column, row) != 0) return true;
    }
    return false;
}

// Takes every free slot with a one-cell sprite that never expires and always draws.
inline void fillPool(Scene& scene) {
    Sprite filler("#", std::nullopt, 7, 30, 1, "filler");
    while (spawnSprite(scene, filler, 0, scene.rows > 0 ? scene.rows - 1 : 0, 0, 0, 0, 0) >= 0) {
    }
}

// A fresh aquarium for every test: schedules, templates, randomness, grid, with the
// creature routines plugged in.
class CreatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugCreatureRoutines(state_, templates_);
        state_.tickInterval = 100;
        // Made now, their colours from the secure source, before a test scripts the draws.
        catalogue();
    }

    AquariumState& state() { return state_; }
    CellGrid& grid() { return grid_; }
    // The templates, made (their colours drawn) the first time they are asked for.
    Catalogue& catalogue() { return templates_.get(state_.random); }
    // Every template made again from the drawings, undoing what spawners wrote.
    void resetCatalogue() {
        templates_ = Templates();
        catalogue();
    }
    void resetSchedules() { bw::resetSchedules(state_); }

    // A scene of columns x rows drawing into the grid, sized to match.
    Scene& makeScene(int32_t columns, int32_t rows, int32_t waterRow = 0) {
        grid_.resize(columns, rows);
        scene_ = std::make_unique<Scene>(state_, grid_);
        scene_->columns = columns;
        scene_->rows = rows;
        scene_->waterRow = waterRow;
        return *scene_;
    }

    // One tick's worth of drawing, on a cleared grid.
    void pass() {
        grid_.clear();
        renderPass(*scene_);
    }

    AquariumState state_;
    Templates templates_;
    CellGrid grid_;
    std::unique_ptr<Scene> scene_;
};

}  // namespace bw::testing
