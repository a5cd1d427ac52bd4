/*
 * Runs whole aquarium scenes against a fake presenter and a stepping clock, and checks what must
 * hold after ticks, a restart or a stop. start() seeds the randomness, builds the presenter and
 * the scene and calls startScene; the tests then drive stepScene and count live sprites by the
 * beginning of their names. Two tests need no scene and check the table from which visitors are
 * chosen. A scene has to be stopped while its presenter still exists, which TearDown and the tests
 * that start repeatedly see to.
 */
#include "creatures/scene_routines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "creatures/fish.h"
#include "creatures/rare_visitors.h"
#include "creatures/visitors.h"
#include "tests/creatures/test_support.h"

namespace bw {
namespace {

using testing::CreatureTest;
using testing::FakePresenter;

struct Visitor {
    VisitorSpawner spawner;
    const char* name;       // the prefix of the names the spawner's sprites carry
    const char* otherName;  // the left-facing whale is spelt differently
};

const Visitor kVisitors[] = {
    {spawnCredits, "credit", "credit"},       {spawnShip, "ship2", "ship2"},       {spawnWhale, "whale2", "wale2"},
    {spawnShark, "shark2", "shark2"},         {spawnSeaMonster, "monster2", "monster2"},
    {spawnBigFish, "bigfish2", "bigfish2"},   {spawnSkull, "skull", "skull"},      {spawnSwan, "swan2", "swan2"},
    {spawnDucks, "ducks2", "ducks2"},         {spawnUfo, "UFO", "UFO"},            {spawnDiver, "diver", "diver"},
};

// Counts live slots whose name begins with either prefix, so sprites with a longer name are
// included. Leaving out the second prefix makes it empty and switches that half of the test off.
int liveWithPrefix(const Scene& scene, std::string_view prefix, std::string_view otherPrefix = {}) {
    int count = 0;
    for (const Sprite& slot : scene.slots) {
        // The name is checked before it is dereferenced because a slot may have none. An empty
        // second prefix has to be excluded, since any string starts with the empty string and the
        // count would then take in all named sprites.
        const bool named = slot.live && slot.name &&
                           (slot.name->starts_with(prefix) || (!otherPrefix.empty() && slot.name->starts_with(otherPrefix)));
        count += named ? 1 : 0;
    }
    return count;
}

int liveOf(const Scene& scene, const Visitor& visitor) {
    return liveWithPrefix(scene, visitor.name, visitor.otherName);
}

// The pool's own count and draw order agree with its slots.
void expectConsistentPool(const Scene& scene, int tick) {
    // A failed ASSERT leaves this helper but not the test that called it, so a broken pool is
    // reported again on later ticks, told apart by the tick number.
    ASSERT_EQ(scene.liveCount, testing::liveCount(scene)) << "tick " << tick;
    ASSERT_LE(scene.liveCount, kPoolSize);
}

class AquariumTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        // Kept so that TearDown can put the routines back whatever a test did to them.
        saved_ = state().routines;
        // Every tick measures 100 ms, so TickInterval settles where the saver runs it.
        state().clock = testing::steppingClock(100'000);
    }
    void TearDown() override {
        // The scene is stopped and destroyed here, while presenter_ is still alive. Left to the
        // destructors, presenter_ would go first, because it belongs to this class and scene_ to
        // the base.
        if (scene_ && scene_->started) stopScene(*scene_);
        scene_.reset();
        state().routines = saved_;
        CreatureTest::TearDown();
    }

    // Starts a repeatable scene: the same size and seed give the same draws from here on. Template
    // colours are outside the seed, because the base SetUp has already made the catalogue. Before
    // a second call in one test the running scene must be stopped, as its presenter is destroyed
    // before the scene is replaced.
    Scene& start(int32_t columns, int32_t rows, bool hideWater = false, uint64_t seed = 1) {
        state().random = seededRandomSource(seed);
        presenter_ = std::make_unique<FakePresenter>(columns, rows, grid());
        scene_ = std::make_unique<Scene>(state(), grid());
        StartOptions options;
        options.hideWater = hideWater;
        startScene(*scene_, *presenter_, options);
        return *scene_;
    }

    SceneRoutines saved_;
    std::unique_ptr<FakePresenter> presenter_;
};

TEST_F(AquariumTest, EventTableHoldsTheElevenVisitorsInOrder) {
    struct Row {
        VisitorSpawner spawner;
        int32_t weight;
        bool surfaceOnly;
    };
    const Row expected[] = {
        {spawnCredits, 1, false},   {spawnShip, 10, true},    {spawnWhale, 10, true},  {spawnShark, 15, false},
        {spawnSeaMonster, 10, true}, {spawnBigFish, 10, false}, {spawnSkull, 3, false}, {spawnSwan, 10, true},
        {spawnDucks, 10, true},     {spawnUfo, 1, false},     {spawnDiver, 10, false},
    };
    // Reads the rows plugged in by the base SetUp; no scene has to be started for that.
    const std::span<const SpawnEntry> rows = state().routines.eventRows;
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].spawner, expected[i].spawner) << "row " << i + 1;
        EXPECT_EQ(rows[i].weight, expected[i].weight) << "row " << i + 1;
        EXPECT_EQ(rows[i].surfaceOnly, expected[i].surfaceOnly) << "row " << i + 1;
    }
    EXPECT_EQ(state().routines.fallbackEvent, &spawnShark);
}

TEST_F(AquariumTest, HiddenWaterLeavesSixRowsWorthForty) {
    int32_t total = 0;
    const EventTable shown = buildEventTable(state().routines.eventRows, false, total);
    EXPECT_EQ(shown.size(), 11u);
    EXPECT_EQ(total, 90);
    // The same total is passed again and must come back as 40, not 130, so the builder sets it
    // instead of adding to it. Dropping the five surface rows of weight 10 takes 50 from 90 and
    // leaves 1 + 15 + 10 + 3 + 1 + 10.
    const EventTable hidden = buildEventTable(state().routines.eventRows, true, total);
    EXPECT_EQ(total, 40);
    const VisitorSpawner order[] = {spawnCredits, spawnShark, spawnBigFish, spawnSkull, spawnUfo, spawnDiver};
    ASSERT_EQ(hidden.size(), std::size(order));
    for (size_t i = 0; i < hidden.size(); ++i) EXPECT_EQ(hidden[i].spawner, order[i]) << "row " << i;
}

TEST_F(AquariumTest, StartShowsWaterCastleSeaweedAndFish) {
    Scene& scene = start(80, 25);
    EXPECT_EQ(scene.waterRow, 10);
    EXPECT_EQ(liveWithPrefix(scene, "water_lines"), 1);
    // No step has run yet, so startScene itself must have drawn. The four water lines fill rows 6
    // to 9, just above water row 10, and the top one is all tildes, which makes any column of row
    // 6 a valid probe.
    EXPECT_EQ(testing::cellAt(grid(), 0, 6), '~');
    EXPECT_EQ(testing::cellAt(grid(), 79, 6), '~') << "the water lines reach the last column";
    EXPECT_EQ(liveWithPrefix(scene, "castel"), 1);
    EXPECT_EQ(liveWithPrefix(scene, "seaweed"), 5);
    EXPECT_EQ(liveWithPrefix(scene, "fish"), 6);
    EXPECT_EQ(catalogue().whale[kRight].frames.size(), 12u);
    EXPECT_EQ(catalogue().whale[kLeft].frames.size(), 12u);
}

TEST_F(AquariumTest, FullSceneRunsTwoThousandTicksWithEveryVisitor) {
    Scene& scene = start(80, 25);
    expectConsistentPool(scene, 0);
    bool bubbled = false;
    for (int tick = 1; tick <= 2000; ++tick) {
        // Every visitor is sent in at least once, on top of what the scheduler sends.
        if (tick % 150 == 0 && tick / 150 <= static_cast<int>(std::size(kVisitors))) {
            // Tick 150 sends entry 0 and tick 1650 sends entry 10, the last of the eleven, which
            // leaves 350 ticks for the late ones to cross.
            const Visitor& visitor = kVisitors[tick / 150 - 1];
            // The scheduler may already have sent one of the same kind, so the check compares with
            // the count just before the call. It has to come before stepScene, which can add or
            // remove sprites itself.
            const int before = liveOf(scene, visitor);
            visitor.spawner(&scene, kSurfaceRow);
            EXPECT_EQ(liveOf(scene, visitor), before + 1) << visitor.name << " found no room among " << scene.liveCount << " sprites";
        }
        stepScene(scene);
        expectConsistentPool(scene, tick);
        ASSERT_EQ(liveWithPrefix(scene, "castel"), 1) << "one castle at all times, tick " << tick;
        ASSERT_EQ(liveWithPrefix(scene, "water_lines"), 1) << "tick " << tick;
        // Bubbles come and go, so one sighting on any tick is remembered instead of asking for one
        // at the end.
        bubbled |= liveWithPrefix(scene, "bubble") > 0;
    }
    EXPECT_TRUE(bubbled) << "replacement fish blow bubbles";
    EXPECT_FALSE(state().firstEventPending);
    // One present for each of the 2000 steps; the drawing done by startScene adds none.
    EXPECT_EQ(presenter_->presented, 2000);
    // A stop clears the pool without running death routines: no castle comes back.
    stopScene(scene);
    EXPECT_EQ(scene.liveCount, 0);
    EXPECT_EQ(testing::liveCount(scene), 0);
}

TEST_F(AquariumTest, ARestartAfterALongRunKeepsFishAndVisitorsComing) {
    Scene& scene = start(80, 25);
    for (int tick = 1; tick <= 6000; ++tick) stepScene(scene);  // ten minutes at 100 ms
    ASSERT_EQ(state().tickInterval, 100);
    // The waits are taken relative to the current tick, because the restart sets the tick back to
    // 1 and absolute values near 6000 would then mean some ten minutes of empty water.
    const int32_t fishLeft = state().nextFishTick - scene.tick;
    const int32_t eventLeft = state().nextEventTick - scene.tick;

    // One column wider, as a terminal resize or a dialog resize restarts it.
    stopScene(scene);
    presenter_ = std::make_unique<FakePresenter>(81, 25, grid());
    startScene(scene, *presenter_, StartOptions{});
    ASSERT_EQ(scene.tick, 1);
    // The remaining wait carries over, counted from tick 1 and at least one tick long: 20 ticks
    // left gives 21, and an overdue fish gives 2. A value of 0 is accepted as it is, since it
    // means that no replacement is scheduled.
    EXPECT_EQ(state().nextFishTick, state().nextFishTick == 0 ? 0 : 1 + std::max(fishLeft, 1));
    EXPECT_EQ(state().nextEventTick, 1 + std::max(eventLeft, 1));

    // Six fish at 10 to 20 s a crossing: a replacement is due every 18 to 36 ticks, and a
    // visitor every 151 to 451 ticks.
    int fishSent = 0, visitorsSent = 0, ticksWithoutFish = 0;
    for (int tick = 1; tick <= 1200; ++tick) {
        const int32_t fishDue = state().nextFishTick;
        const int32_t eventDue = state().nextEventTick;
        stepScene(scene);
        // A fish counts as sent when a pending due tick falls back to 0 during the step, a visitor
        // when its due tick moves. Both due ticks must therefore be read before stepScene.
        fishSent += fishDue != 0 && state().nextFishTick == 0 ? 1 : 0;
        visitorsSent += state().nextEventTick != eventDue ? 1 : 0;
        ticksWithoutFish += liveWithPrefix(scene, "fish") == 0 ? 1 : 0;
    }
    // The longest gap of 36 ticks plus 2 to spare gives 1200 / 38 = 31 fish. For visitors, two
    // gaps of 451 ticks fit into 1200 and three do not.
    EXPECT_GE(fishSent, 1200 / 38) << "the fish schedule went on counting";
    EXPECT_GE(visitorsSent, 2);
    EXPECT_EQ(ticksWithoutFish, 0);
}

TEST_F(AquariumTest, GridsTooSmallForMostThingsStillRun) {
    const int32_t widths[] = {1, 2, 3, 14, 15, 16, 25, 26, 31, 32, 34, 35, 46};
    const int32_t heights[] = {1, 2, 3, 5, 7, 8, 9};
    uint64_t seed = 7;
    for (int32_t columns : widths) {
        for (int32_t rows : heights) {
            for (bool hideWater : {false, true}) {
                SCOPED_TRACE(::testing::Message() << columns << "x" << rows << (hideWater ? " hidden" : ""));
                // A new seed for each of the 182 combinations varies the draws, while a failing
                // size can still be repeated from its place in the loops.
                Scene& scene = start(columns, rows, hideWater, ++seed);
                EXPECT_EQ(scene.waterRow, 0) << "no room for water";
                // Whether a visitor finds room is left open here; the spawners only have to cope
                // with the size and leave the pool consistent.
                for (const Visitor& visitor : kVisitors) visitor.spawner(&scene, kSurfaceRow);
                for (int tick = 1; tick <= 200; ++tick) {
                    stepScene(scene);
                    expectConsistentPool(scene, tick);
                }
                stopScene(scene);
                EXPECT_EQ(scene.liveCount, 0);
            }
        }
    }
}

TEST_F(AquariumTest, FullPoolKeepsTicking) {
    Scene& scene = start(80, 25);
    testing::fillPool(scene);
    ASSERT_EQ(scene.liveCount, kPoolSize);
    // Counted instead of assumed, because the sprites from startScene already hold some of the
    // slots.
    const int fillers = liveWithPrefix(scene, "filler");
    for (int tick = 1; tick <= 600; ++tick) {
        if (tick % 50 == 0) {
            // All eleven spawners run against a crowded pool twelve times. A slot freed by a
            // departing sprite may be taken, but the unchanged filler count shows that no live
            // sprite is pushed out to make room.
            for (const Visitor& visitor : kVisitors) visitor.spawner(&scene, kSurfaceRow);
        }
        stepScene(scene);
        expectConsistentPool(scene, tick);
        ASSERT_EQ(liveWithPrefix(scene, "filler"), fillers) << "tick " << tick;
    }
    EXPECT_EQ(liveWithPrefix(scene, "water_lines"), 1);
}

}  // namespace
}  // namespace bw
