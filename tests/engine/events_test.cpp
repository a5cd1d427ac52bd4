#include "engine/events.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/aquarium_state.h"
#include "engine/scene.h"
#include "test_support.h"

namespace bw {
namespace {

using test::ScriptedRandom;

// One logged call. The due tick is copied at the moment of the call, which lets a test see whether
// it was set before or after the visitor ran.
struct Visit {
    int32_t row;          // which row of the full table came
    int32_t surfaceRow;   // what it was given
    int32_t nextEventTick;
};
// Global because spawners are plain function pointers and cannot carry a reference to a fixture.
std::vector<Visit> visits;

// Each row number makes a separate function, so comparing pointers is enough to tell which row was
// picked.
template <int32_t Row>
void visitor(Scene* scene, int32_t surfaceRow) {
    visits.push_back({Row, surfaceRow, scene ? scene->state.nextEventTick : 0});
}

// Weights and surface flags of the aquarium's eleven visitors, in table order.
const SpawnEntry kFullTable[] = {
    {visitor<1>, 1, false},  {visitor<2>, 10, true},  {visitor<3>, 10, true},  {visitor<4>, 15, false},
    {visitor<5>, 10, true},  {visitor<6>, 10, false}, {visitor<7>, 3, false},  {visitor<8>, 10, true},
    {visitor<9>, 10, true},  {visitor<10>, 1, false}, {visitor<11>, 10, false},
};
// Logs row 0, which no row of the table uses.
void fallback(Scene* scene, int32_t surfaceRow) {
    visits.push_back({0, surfaceRow, scene ? scene->state.nextEventTick : 0});
}

class EventTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        visits.clear();
    }
};

// The weights add up to 90. Rows 2, 3, 5, 8 and 9 carry the surface flag and weigh 10 each, so
// hiding the water leaves 40.
TEST_F(EventTest, HiddenWaterLeavesOutTheSurfaceRows) {
    struct Case {
        bool hideWater;
        std::vector<int32_t> rows;
        int32_t total;
    };
    const Case cases[] = {
        {false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 90},
        {true, {1, 4, 6, 7, 10, 11}, 40},
    };
    for (const Case& c : cases) {
        // Starts from a wrong value to show that the total is set afresh, not added to.
        int32_t total = 999;
        const EventTable table = buildEventTable(kFullTable, c.hideWater, total);
        EXPECT_EQ(total, c.total);
        ASSERT_EQ(table.size(), c.rows.size());
        for (size_t i = 0; i < table.size(); ++i) {
            // Rows are numbered from 1, the array from 0.
            const SpawnEntry& expected = kFullTable[c.rows[i] - 1];
            EXPECT_EQ(table[i].spawner, expected.spawner) << "entry " << i;
            EXPECT_EQ(table[i].weight, expected.weight);
        }
    }
}

// Each row owns as many consecutive numbers as its weight, in table order. With the water shown,
// row 1 has 0, row 2 has 1 to 10, row 3 has 11 to 20 and row 4 has 21 to 35. With it hidden, row 4
// follows row 1 directly and has 1 to 15. The cases try the ends of these shares.
TEST_F(EventTest, DrawnNumberPicksTheRowWhoseShareItFallsIn) {
    struct Case {
        bool hideWater;
        int32_t r, row;
    };
    const Case cases[] = {
        {false, 0, 1},   {false, 1, 2},   {false, 10, 2},  {false, 11, 3},  {false, 20, 3},
        {false, 21, 4},  {false, 35, 4},  {false, 36, 5},  {false, 45, 5},  {false, 46, 6},
        {false, 55, 6},  {false, 56, 7},  {false, 58, 7},  {false, 59, 8},  {false, 68, 8},
        {false, 69, 9},  {false, 78, 9},  {false, 79, 10}, {false, 80, 11}, {false, 89, 11},
        {true, 0, 1},    {true, 1, 4},    {true, 15, 4},   {true, 16, 6},   {true, 25, 6},
        {true, 26, 7},   {true, 28, 7},   {true, 29, 10},  {true, 30, 11},  {true, 39, 11},
    };
    for (const Case& c : cases) {
        int32_t total = 0;
        const EventTable table = buildEventTable(kFullTable, c.hideWater, total);
        ScriptedRandom random(state().random);
        random.pushInRange(c.r, 0, total - 1);
        EXPECT_EQ(pickEvent(table, total, fallback, state().random), kFullTable[c.row - 1].spawner)
            << (c.hideWater ? "hidden" : "shown") << " r " << c.r;
        EXPECT_EQ(random.drawn(), 1u);
    }
    int32_t total = 0;
    const EventTable table = buildEventTable(kFullTable, false, total);
    ScriptedRandom random(state().random);
    // The largest 32-bit draw must not scale to 90, one past the last share.
    random.push(4294967295u);
    EXPECT_EQ(pickEvent(table, total, fallback, state().random), kFullTable[10].spawner) << "the top u stays in the last row";
}

TEST_F(EventTest, EmptyTableAnswersWithTheFallback) {
    for (uint32_t u : {0u, 4294967295u}) {
        ScriptedRandom random(state().random);
        random.push(u);
        EXPECT_EQ(pickEvent({}, 0, fallback, state().random), &fallback);
        // A number is drawn even though there is nothing to choose from.
        EXPECT_EQ(random.drawn(), 1u);
    }
    EXPECT_EQ(pickEvent({}, 0, nullptr, state().random), nullptr);
}

// At 100 ms a tick, 3000 ms are 30 ticks: tick 1 sets the due tick to 31. A visit needs a tick
// greater than that, so it comes at 32 and sets 32 + 150 = 182. The next comes at 183 and sets 183
// + 450 = 633, the third at 634. Its own delay of 200 ticks ends after the loop.
TEST_F(EventTest, FirstVisitorAfterTheShortDelayThenEveryLongOne) {
    auto scene = makeScene();
    int32_t total = 0;
    const EventTable table = buildEventTable(kFullTable, false, total);
    state().tickInterval = 100;
    ScriptedRandom random(state().random);
    random.pushInRange(3000, 2000, 5000);

    // Each visit scripts the next delay and the pick: shark with 15000 ms, then
    // diver with 45000 ms, then credits.
    struct Next {
        int32_t delayMs, r;
    };
    const Next nexts[] = {{15000, 21}, {45000, 80}, {20000, 0}};
    std::vector<int32_t> visitTicks;
    for (int32_t tick = 1; tick <= 700; ++tick) {
        scene->tick = tick;
        // A visit is due: script its delay and pick.
        if (tick > state().nextEventTick && !state().firstEventPending && visitTicks.size() < 3) {
            const Next& next = nexts[visitTicks.size()];
            // The order matters: the delay is drawn first, then the pick, and each value is
            // scripted for its own range.
            random.pushInRange(next.delayMs, 15000, 45000).pushInRange(next.r, 0, total - 1);
        }
        const size_t before = visits.size();
        maybeRunEvent(table, total, *scene, fallback);
        if (tick == 1) {
            EXPECT_EQ(state().nextEventTick, 31);
            EXPECT_FALSE(state().firstEventPending);
        }
        if (visits.size() > before) visitTicks.push_back(tick);
    }
    EXPECT_EQ(visitTicks, (std::vector<int32_t>{32, 183, 634}));
    ASSERT_EQ(visits.size(), 3u);
    EXPECT_EQ(visits[0].row, 4);
    EXPECT_EQ(visits[1].row, 11);
    EXPECT_EQ(visits[2].row, 1);
    EXPECT_EQ(visits[0].nextEventTick, 182) << "the new due tick is set before the visitor runs";
    EXPECT_EQ(visits[1].nextEventTick, 633);
    EXPECT_EQ(random.overrun(), 0u) << "one draw for the first delay, then two per visit";
    EXPECT_EQ(random.pending(), 0u);
}

// Even the shortest delays, 2000 and 15000 ms, are 0 and 1 ticks of 10000 ms, and 0 is raised to
// 1. Tick 1 sets the due tick to 2, the visit at 3 sets it to 4, and so on: a visit every second
// tick.
TEST_F(EventTest, LongIntervalStillWaitsOneTickAndGivesRowSix) {
    for (bool hideWater : {false, true}) {
        // The second pass must start with the first event pending again, or its visits would fall
        // on other ticks.
        resetSchedules();
        visits.clear();
        auto scene = makeScene();
        int32_t total = 0;
        const EventTable table = buildEventTable(kFullTable, hideWater, total);
        state().tickInterval = 10000;
        ScriptedRandom random(state().random);  // every delay draws its low bound, every pick row 1
        std::vector<int32_t> visitTicks;
        for (int32_t tick = 1; tick <= 10; ++tick) {
            scene->tick = tick;
            const size_t before = visits.size();
            maybeRunEvent(table, total, *scene, fallback);
            if (visits.size() > before) visitTicks.push_back(tick);
        }
        EXPECT_EQ(visitTicks, (std::vector<int32_t>{3, 5, 7, 9}));
        for (const Visit& visit : visits) EXPECT_EQ(visit.surfaceRow, 6);
    }
}

// The division drops the remainder: 45000 / 115 is 391.3 and gives 391, 15099 / 100 gives 150. A
// result of 0 becomes 1.
TEST_F(EventTest, MillisecondsBecomeAtLeastOneTick) {
    struct Case {
        int32_t interval;
        int64_t ms;
        int32_t ticks;
    };
    const Case cases[] = {{100, 3000, 30}, {100, 15099, 150}, {115, 45000, 391}, {100, 99, 1}, {100, 0, 1},
                          {10000, 5000, 1}};
    for (const Case& c : cases) {
        state().tickInterval = c.interval;
        EXPECT_EQ(ticksOf(state(), c.ms), c.ticks) << c.ms << " ms at " << c.interval;
    }
}

}  // namespace
}  // namespace bw
