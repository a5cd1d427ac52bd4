/*
 * Drives the scene's lifecycle (start, tick, stop, restart, resume) with fake routines, a fake
 * presenter and a clock moved by hand. The fakes append a line to the shared `steps` log, so a
 * test checks the order of calls as one list of strings, with the tick, live count and water row
 * at the moment of many of them. The fixture plugs the fakes into the engine state before a scene
 * is built, and `runTicks` moves the clock before each step. The other tests check numbers: fish
 * and seaweed counts, the water's place, the measured tick interval, and how due ticks are carried
 * over a stop.
 */
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/cell_grid.h"
#include "engine/pool.h"
#include "engine/aquarium_state.h"
#include "test_support.h"

namespace bw {
namespace {

using test::gridRow;

// What the fake routines and presenter did, in order. They are plain functions
// (the routine table holds function pointers), so they report here.
std::vector<std::string> steps;
// Null stands for no water template at all. The pointer does not own: it aims at the fixture's
// sprite or at a local of the running test.
Sprite* waterSprite = nullptr;
test::ManualClock* tickClock = nullptr;
int64_t msSpentInTick = 0;   // how long a tick's own work takes on the hand-driven clock
int64_t msSpentInStart = 0;  // and a start's

// Read when the routine is called, so an expected line also pins which spawns and tick changes
// came before it.
std::string tag(const Scene* scene) {
    return " tick=" + std::to_string(scene->tick) + " live=" + std::to_string(scene->liveCount) +
           " waterRow=" + std::to_string(scene->waterRow);
}

void prepare(Scene*, int32_t columns, bool hideWater) {
    steps.push_back("prepare " + std::to_string(columns) + " " + std::to_string(hideWater));
}
// Returns the global instead of a fixed sprite, so that a test can swap the template between two
// starts.
Sprite* water(Scene*) { return waterSprite; }
void castle(Scene* scene) {
    steps.push_back("castle" + tag(scene));
    // Makes the start itself take time on the clock, which shows whether that time leaks into the
    // first measured tick.
    if (tickClock) tickClock->advanceMs(msSpentInStart);
}
void seaweed(Scene*) { steps.push_back("seaweed"); }
// Logs before it spawns, so the live count in the line leaves out the fish being added. The fish
// begins at column 0 of row 12 and moves one column per tick.
void startFish(Scene* scene) {
    steps.push_back("fish" + tag(scene));
    spawnSprite(*scene, Sprite("F", "", 7, 3, 1, "fish"), 0, 12, 1.0, 0, 0, 0);
}
void repopulate(Scene* scene, int32_t fishCount) {
    steps.push_back("repopulate " + std::to_string(fishCount) + tag(scene));
    // This runs inside the tick, after the picture is presented and cleared, and stands in for the
    // tick's own work. `runTicks` takes the same amount off its wait.
    if (tickClock) tickClock->advanceMs(msSpentInTick);
}
void visit(Scene* scene, int32_t surfaceRow) {
    steps.push_back("visit row=" + std::to_string(surfaceRow) + tag(scene));
}
void frameLogger(int32_t tick, Scene*, Sprite*, int32_t column, int32_t) {
    steps.push_back("frame tick=" + std::to_string(tick) + " column=" + std::to_string(column));
}
void collideLogger(Scene* scene, Sprite*, Sprite*) { steps.push_back("collide" + tag(scene)); }

// The second number is a weight: both entries together give a total of 3. The entry marked true
// drops out when the water is hidden, which leaves 1.
const SpawnEntry kVisitors[] = {{visit, 1, false}, {visit, 2, true}};

class FakePresenter : public Presenter {
public:
    FakePresenter(int32_t columns, int32_t rows, CellGrid& grid) : columns_(columns), rows_(rows), grid_(grid) {}
    void startRenderer(bool snapshotParent) override {
        // The grid gets its size here, before the start's render pass draws into it. The presenter
        // only borrows the grid, so the grid must outlive it.
        grid_.resize(columns_, rows_);
        steps.push_back("startRenderer " + std::to_string(snapshotParent));
    }
    int32_t columns() const override { return columns_; }
    int32_t rows() const override { return rows_; }
    void drawGridAndPresent() override {
        steps.push_back("present");
        // Screens of 12 rows or fewer have no row 12. They get an empty string, which keeps one
        // entry per picture shown.
        shownFishRows.push_back(rows_ > 12 ? gridRow(grid_, 12) : "");
    }
    void restoreBackgroundAndClear() override {
        grid_.clear();
        steps.push_back("clear");
    }
    void stopRenderer() override { steps.push_back("stopRenderer"); }

    std::vector<std::string> shownFishRows;  // row 12 of every picture shown

private:
    int32_t columns_, rows_;
    CellGrid& grid_;
};

// Fixture that resets the shared log and timings, then fills the routine table. The sprite and the
// presenter live here, because the globals and a started scene refer to them beyond a single call.
class SceneTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        steps.clear();
        msSpentInTick = msSpentInStart = 0;
        tickClock = &clock;
        // Four drawn rows, but the trailing newline adds an empty fifth, and the engine counts it
        // in the height. That is why the water row is 10 when the top row is 6: 6 + 5 - 1.
        water = std::make_unique<Sprite>("~~~~\n~~~~\n~~~~\n~~~~\n", "", 11, 20, 1, "water_lines");
        waterSprite = water.get();
        SceneRoutines& routines = state().routines;
        routines.prepareTemplates = prepare;
        // The qualified name is needed because the fixture member `water` hides the function of
        // the same name.
        routines.waterTemplate = ::bw::water;
        routines.placeCastle = castle;
        routines.spawnSeaweed = seaweed;
        routines.spawnStartFish = startFish;
        routines.repopulateFish = repopulate;
        routines.eventRows = kVisitors;
        routines.fallbackEvent = visit;
        // No visitor unless a test asks for one.
        state().firstEventPending = false;
        // Far beyond the few hundred ticks a test runs.
        state().nextEventTick = 1'000'000;
    }
    // The globals point at members of this fixture, so they are cleared before those members are
    // destroyed.
    void TearDown() override {
        tickClock = nullptr;
        waterSprite = nullptr;
        EngineTest::TearDown();
    }

    // Built after the clock is set up: a scene reads the counter frequency once.
    std::unique_ptr<Scene> start(int32_t columns, int32_t rows, StartOptions options = {}) {
        auto scene = makeScene();
        // Replaces the presenter of an earlier call and destroys it. A scene that is still to be
        // stepped or stopped must not be using the old one, so the loops below stop their scene
        // before starting the next.
        presenter = std::make_unique<FakePresenter>(columns, rows, grid());
        startScene(*scene, *presenter, options);
        return scene;
    }
    static StartOptions fishless() {
        StartOptions options;
        options.configuredFishCount = 0;
        return options;
    }
    void runTicks(Scene& scene, int count, int64_t periodMs = 100) {
        for (int i = 0; i < count; ++i) {
            // The period is split in two: with a 100 ms period and 20 ms of work, 80 ms pass here
            // and the other 20 inside the step. The work must not exceed the period, or the clock
            // would run backwards.
            clock.advanceMs(periodMs - msSpentInTick);
            EXPECT_EQ(stepScene(scene), 0);
        }
    }

    std::unique_ptr<Sprite> water;
    std::unique_ptr<FakePresenter> presenter;
};

// Covers both states in which a scene is not running, before the first start and after a stop. In
// both, a step returns 0, leaves the tick at 1 and calls no routine or presenter method.
TEST_F(SceneTest, StepDoesNothingUnlessStarted) {
    auto scene = makeScene();
    EXPECT_EQ(stepScene(*scene), 0);
    EXPECT_EQ(scene->tick, 1);
    EXPECT_TRUE(steps.empty());

    stopScene(*scene);
    EXPECT_TRUE(steps.empty()) << "stopping a scene that never started touches no renderer";

    FakePresenter screen(44, 17, grid());
    startScene(*scene, screen, {});
    stopScene(*scene);
    steps.clear();
    EXPECT_EQ(stepScene(*scene), 0);
    EXPECT_EQ(scene->tick, 1);
    EXPECT_TRUE(steps.empty());
}

// The live count shows who spawned what: the castle already sees the water as 1, the fake castle
// and seaweed add nothing, and the three fish then see 1, 2 and 3. Two seaweeds come from 44 / 15,
// rounded down.
TEST_F(SceneTest, StartPopulatesInOrderAndDrawsTheFirstPicture) {
    StartOptions options;
    options.snapshotParent = true;
    options.configuredFishCount = 3;
    auto scene = start(44, 17, options);
    const std::vector<std::string> expected = {
        "startRenderer 1",
        "prepare 44 0",
        "castle tick=1 live=1 waterRow=10",
        "seaweed",
        "seaweed",
        "fish tick=1 live=1 waterRow=10",
        "fish tick=1 live=2 waterRow=10",
        "fish tick=1 live=3 waterRow=10",
    };
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(scene->columns, 44);
    EXPECT_EQ(scene->rows, 17);
    EXPECT_EQ(scene->fishCount, 3);
    EXPECT_EQ(scene->eventWeightTotal, 3);
    EXPECT_TRUE(scene->started);
    EXPECT_EQ(state().tickInterval, 115);
    EXPECT_EQ(scene->avgFrameMs, 115.0);
    const Sprite& waterSlot = scene->slots[0];
    EXPECT_EQ(waterSlot.name, std::optional<std::string>("water_lines"));
    EXPECT_EQ(waterSlot.x, 0.0);
    EXPECT_EQ(waterSlot.y, 6.0);
    // The start's render pass has drawn the scene for the first tick to show.
    EXPECT_EQ(gridRow(grid(), 6).substr(0, 5), "~~~~.");
    // Row 9 is the last drawn water row. Row 10, the water row, belongs to the empty row after the
    // final newline.
    EXPECT_EQ(gridRow(grid(), 9).substr(0, 5), "~~~~.");
    EXPECT_EQ(gridRow(grid(), 12).substr(0, 2), "F.");
}

// The cases put the limit at the frame's height plus 12 rows. Four lines with a trailing newline
// measure 5, so 17 rows suffice and 16 do not; two lines measure 3, so the limit is 15. A water
// row of 0 means no water was placed.
TEST_F(SceneTest, WaterNeedsRoomAndIsLeftOutWhenHidden) {
    struct Case {
        int32_t rows;
        bool hideWater;
        const char* waterFrame;  // nullptr: no water template plugged in
        int32_t waterRow;
        int32_t eventTotal;
    };
    const Case cases[] = {
        {16, false, "~\n~\n~\n~\n", 0, 3},
        {17, false, "~\n~\n~\n~\n", 10, 3},
        {40, true, "~\n~\n~\n~\n", 0, 1},
        {40, false, nullptr, 0, 3},
        {15, false, "~\n~\n", 8, 3},
        {14, false, "~\n~\n", 0, 3},
    };
    for (const Case& c : cases) {
        steps.clear();
        Sprite frame(c.waterFrame ? c.waterFrame : "", "", 11, 20, 1, "water_lines");
        waterSprite = c.waterFrame ? &frame : nullptr;
        StartOptions options = fishless();
        options.hideWater = c.hideWater;
        auto scene = start(20, c.rows, options);
        EXPECT_EQ(scene->waterRow, c.waterRow) << c.rows << " rows";
        EXPECT_EQ(scene->liveCount, c.waterRow > 0 ? 1 : 0) << c.rows << " rows";
        // The total depends on the hide option, not on whether water was placed: a missing
        // template or a low screen still gives 3.
        EXPECT_EQ(scene->eventWeightTotal, c.eventTotal);
        EXPECT_EQ(steps[1], std::string("prepare 20 ") + (c.hideWater ? "1" : "0"));
        stopScene(*scene);
    }
}

// Integer division: 14 columns give none and 44 give 2, the remainder being dropped. Ten rows are
// too few for water, which does not affect the seaweed.
TEST_F(SceneTest, OneSeaweedPerFifteenColumns) {
    struct Case {
        int32_t columns, stalks;
    };
    for (const Case& c : {Case{14, 0}, Case{15, 1}, Case{44, 2}, Case{300, 20}}) {
        steps.clear();
        auto scene = start(c.columns, 10, fishless());
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "seaweed"), c.stalks) << c.columns << " columns";
        stopScene(*scene);
    }
}

// A negative density hands the choice to the configured count; zero or more overrides it, as in
// the 40 x 12 case, where 3 wins over a configured 1. The cap comes last: sqrt(2000) / 2 = 22.4,
// cut to 22.
TEST_F(SceneTest, FishCountFollowsSettingOrDensityUnderACap) {
    struct Case {
        int32_t columns, rows, configured;
        double density;
        int32_t fish;
        const char* why;
    };
    const Case cases[] = {
        {80, 25, 6, -1.0, 6, "the configured count"},
        {80, 25, 0, -1.0, 0, "configured none"},
        {80, 25, -4, -1.0, 0, "a negative setting gives none"},
        {40, 12, 1, 0.15, 3, "sqrt(480) x 0.15 = 3.29"},
        {3, 3, 1, 0.15, 1, "0.45 truncates to 0, raised to 1"},
        {80, 25, 0, 0.0, 0, "density 0 asks for none"},
        {80, 25, 100, -1.0, 22, "capped at half of sqrt(2000)"},
        {80, 25, 1, 100.0, 22, "the cap applies to density too"},
        {1, 1, 5, -1.0, 1, "a cap that truncates to 0 is raised to 1"},
        {0, 0, 5, -1.0, 5, "no cells, no cap"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(computeFishCount(c.columns, c.rows, c.configured, c.density), c.fish) << c.why;
    }
    // The same cap seen through a whole start: 100 are asked for, and the fish routine is called
    // once for each of the 22 that remain.
    StartOptions options;
    options.configuredFishCount = 100;
    auto scene = start(80, 25, options);
    EXPECT_EQ(scene->fishCount, 22);
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(), [](const std::string& s) { return s.starts_with("fish"); }),
              22);
}

// The interval is the base plus 15, with a negative base counted as 0: -20 gives 15 and 50 gives
// 65. The running average starts from the same value, so the first measurements blend into the
// guess.
TEST_F(SceneTest, TickIntervalStartsFromTheBaseGuess) {
    struct Case {
        int32_t baseMs, interval;
    };
    for (const Case& c : {Case{-20, 15}, Case{-15, 15}, Case{0, 15}, Case{50, 65}, Case{100, 115}}) {
        StartOptions options = fishless();
        options.baseIntervalMs = c.baseMs;
        auto scene = start(20, 10, options);
        EXPECT_EQ(state().tickInterval, c.interval) << "base " << c.baseMs;
        EXPECT_EQ(scene->avgFrameMs, c.interval);
        stopScene(*scene);
    }
}

TEST_F(SceneTest, TickRunsItsStepsInOrder) {
    auto scene = start(44, 17, fishless());
    // A mover whose probe reaches the resting target only after this tick's move.
    Sprite mover("S", "", 7, 0, 1, "mover");
    mover.onFrame = frameLogger;
    mover.onCollide = collideLogger;
    spawnSprite(*scene, mover, 0, 12, 1.0, 0, 0, 0);
    // The index returned by the spawn picks the slot, through which the target is then put at its
    // exact place.
    const int32_t target = spawnSprite(*scene, Sprite("TTTT\nTTTT\nTTTT", "", 7, 0, 1, "target"), 0, 0, 0, 0, 0, 0);
    scene->slots[static_cast<size_t>(target)].x = 1.5;
    scene->slots[static_cast<size_t>(target)].y = 11.5;
    // Due because the scene's tick is 1 and the schedule says 0. With the first-event flag off,
    // the tick runs a visitor instead of drawing a first delay.
    state().nextEventTick = 0;  // a visitor is due
    steps.clear();

    EXPECT_EQ(stepScene(*scene), 0);
    // The tick number rises between the visitor and the render pass, so the callbacks of frame and
    // collision already see 2. The mover has by then gone from column 0 to 1. The three live
    // sprites are water, mover and target.
    const std::vector<std::string> expected = {
        "present",
        "clear",
        "repopulate 0 tick=1 live=3 waterRow=10",
        "visit row=6 tick=1 live=3 waterRow=10",
        "frame tick=2 column=1",
        "collide tick=2 live=3 waterRow=10",
    };
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(scene->tick, 2);
}

// A step presents the grid first and only then draws the next picture. Three ticks therefore show
// columns 0, 1 and 2; the picture drawn by the third tick, with the fish at column 3, is not shown
// yet.
TEST_F(SceneTest, EachTickShowsThePictureThePreviousOneDrew) {
    StartOptions options;
    options.configuredFishCount = 1;
    auto scene = start(10, 17, options);
    runTicks(*scene, 3);
    const std::vector<std::string> expected = {"F.........", ".F........", "..F......."};
    EXPECT_EQ(presenter->shownFishRows, expected);
}

// Each tick blends a tenth of the measured period into the average, and the interval is taken from
// it only on the tenth. From 115 at 100 ms per tick that is 100 + 15 x 0.9^10 = 105.2, truncated
// to 105. The sum holds only if the first tick is measured from the end of the start.
TEST_F(SceneTest, TickIntervalFollowsTheMeasuredPeriodEveryTenthTick) {
    msSpentInStart = 5000;  // a slow start must not count as a tick
    msSpentInTick = 20;     // the tick's own work is part of its period
    auto scene = start(44, 17, fishless());
    for (int tick = 1; tick <= 9; ++tick) {
        runTicks(*scene, 1);
        ASSERT_EQ(state().tickInterval, 115) << "tick " << tick;
    }
    runTicks(*scene, 1);
    EXPECT_NEAR(scene->avgFrameMs, 100 + 15 * std::pow(0.9, 10), 1e-9);
    EXPECT_EQ(state().tickInterval, 105);
}

// Two lifetimes differ here: a start sets the average back to 115, while the count of ticks runs
// on. Five ticks before the restart and five after make ten, but only the last five shape the
// average.
TEST_F(SceneTest, AdaptationCountsTicksAcrossRestarts) {
    auto scene = start(44, 17, fishless());
    runTicks(*scene, 5);
    stopScene(*scene);
    startScene(*scene, *presenter, fishless());
    runTicks(*scene, 4);
    EXPECT_EQ(state().tickInterval, 115);
    runTicks(*scene, 1);
    EXPECT_EQ(state().tickInterval, 108) << "100 + 15 x 0.9^5 = 108.9, at the tenth tick of the process";
}

TEST_F(SceneTest, ElapsedTimeKeepsTheLow32BitsOfMicroseconds) {
    auto scene = start(44, 17, fishless());
    // 2^32 microseconds vanish when the high bits are dropped, which leaves 100,000, or 100 ms.
    // The average becomes 113.5 rather than jumping by more than an hour's worth.
    clock.now += ((int64_t{1} << 32) + 100'000) * clock.frequency / 1'000'000;
    stepScene(*scene);
    EXPECT_NEAR(scene->avgFrameMs, 100 * 0.1 + 115 * 0.9, 1e-9);
}

// A frequency of 0 counts as no counter, since it could not serve as a divisor. The measured time
// is then 0 and the average only shrinks: 115 x 0.9^10 = 40.1 gives 40, and after 300 ticks the
// interval rests on its floor of 1.
TEST_F(SceneTest, WithoutACounterTheIntervalDecaysButStaysPositive) {
    struct Case {
        bool available;
        int64_t frequency;
    };
    for (const Case& c : {Case{false, 10'000'000}, Case{true, 0}}) {
        resetSchedules();
        state().firstEventPending = false;
        state().nextEventTick = 1'000'000;
        clock.available = c.available;
        clock.frequency = c.frequency;
        auto scene = start(44, 17, fishless());
        EXPECT_FALSE(scene->hasPerfCounter);
        runTicks(*scene, 10);
        EXPECT_NEAR(scene->avgFrameMs, 115 * std::pow(0.9, 10), 1e-9);
        EXPECT_EQ(state().tickInterval, 40);
        runTicks(*scene, 290);
        EXPECT_EQ(state().tickInterval, 1);
        stopScene(*scene);
    }
}

TEST_F(SceneTest, StopClearsTheSceneAndSchedulesSurviveARestart) {
    state().firstEventPending = true;
    state().nextEventTick = 0;
    state().nextFishTick = 77;
    auto scene = start(44, 17, fishless());
    test::ScriptedRandom random(state().random);
    // The first tick draws one delay in milliseconds and turns it into a due tick: 1 + 30 = 31.
    random.pushInRange(3450, 2000, 5000);  // 3450 / 115 = 30 ticks after tick 1
    runTicks(*scene, 5);
    EXPECT_EQ(state().nextEventTick, 31);
    EXPECT_EQ(random.pending(), 0u);
    random.resetCounts();

    steps.clear();
    stopScene(*scene);
    EXPECT_EQ(steps, std::vector<std::string>{"stopRenderer"});
    EXPECT_FALSE(scene->started);
    EXPECT_EQ(scene->liveCount, 0);
    EXPECT_EQ(scene->tick, 1);
    EXPECT_EQ(scene->waterRow, 0);
    EXPECT_EQ(random.drawn(), 0u) << "the schedules move without a new draw";

    // The old scene stopped at tick 6: the visitor was due 25 ticks later, the fish 71.
    startScene(*scene, *presenter, fishless());
    EXPECT_EQ(scene->tick, 1);
    EXPECT_EQ(state().nextEventTick, 26);
    EXPECT_FALSE(state().firstEventPending);
    EXPECT_EQ(state().nextFishTick, 72);

    steps.clear();
    // These steps run ticks 1 to 26. The visitor stays away even at tick 26, its due tick, because
    // it runs only once the tick has passed that number.
    runTicks(*scene, 26);
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(), [](const std::string& s) { return s.starts_with("visit"); }), 0)
        << "no new short delay after a restart";
    runTicks(*scene, 1);
    EXPECT_TRUE(steps.back().starts_with("visit row=6 tick=27")) << steps.back();
}

// The new due tick is 1 plus the ticks left, with at least one tick left: 36,010 - 36,001 = 9
// gives 10, and an overdue 40 at tick 500 gives 2. A fish tick of 0 and a still pending first
// event are left as they are.
TEST_F(SceneTest, ARestartKeepsTheRemainingWaitsNotTheDueTicks) {
    struct Case {
        int32_t lastTick;  // the old scene's tick when it stopped
        int32_t fishDue, eventDue;
        bool firstEventPending;
        int32_t fishAfter, eventAfter;
        const char* why;
    };
    const Case cases[] = {
        {36'001, 36'010, 36'200, false, 10, 200, "an hour in: 9 and 199 ticks left"},
        {36'001, 36'002, 36'001, false, 2, 2, "due next tick, or due now: one tick of wait"},
        {500, 40, 10, false, 2, 2, "overdue schedules wait one tick"},
        {500, 0, 7, true, 0, 7, "nothing scheduled yet: left for the next tick to draw"},
        {1, 30, 31, false, 30, 31, "a scene stopped before its first tick keeps the ticks as they are"},
        {2, INT32_MAX, INT32_MAX, false, INT32_MAX - 1, INT32_MAX - 1, "the far end of the range"},
    };
    for (const Case& c : cases) {
        auto scene = start(44, 17, fishless());
        // Set by hand, which spares the test from running 36,000 ticks.
        scene->tick = c.lastTick;
        state().nextFishTick = c.fishDue;
        state().nextEventTick = c.eventDue;
        state().firstEventPending = c.firstEventPending;
        stopScene(*scene);
        EXPECT_EQ(state().nextFishTick, c.fishAfter) << c.why;
        EXPECT_EQ(state().nextEventTick, c.eventAfter) << c.why;
        EXPECT_EQ(state().firstEventPending, c.firstEventPending) << c.why;
    }

    // A scene that was never started holds no schedule of its own: stopping it moves nothing.
    state().nextFishTick = 500;
    state().nextEventTick = 600;
    Scene idle(state(), grid());
    // If the stop ignored that this scene never started, the schedules would move to 101 and 201.
    idle.tick = 400;
    stopScene(idle);
    EXPECT_EQ(state().nextFishTick, 500);
    EXPECT_EQ(state().nextEventTick, 600);
}

// Without the resume, the ten minutes enter the average: 600,100 x 0.1 + 100 x 0.9 = 60,100. Ten
// minutes stay below the 71 or so at which 32 bits of microseconds wrap, so the wrap cannot hide
// the pause.
TEST_F(SceneTest, APauseIsNotMeasuredAsAFrame) {
    struct Case {
        bool resumed;
        double avgAfter;  // after one 100 ms tick following a 10-minute pause
    };
    for (const Case& c : {Case{true, 100.0}, Case{false, 600'100 * 0.1 + 100 * 0.9}}) {
        resetSchedules();
        state().firstEventPending = false;
        state().nextEventTick = 1'000'000;
        auto scene = start(44, 17, fishless());
        runTicks(*scene, 100);  // settled at 100 ms, 100 measurements: the next adaptation is at 110
        ASSERT_EQ(state().tickInterval, 100);
        // After 100 ticks about 0.0004 of the first guess is still left in the average, more than
        // the tolerance below allows.
        scene->avgFrameMs = 100.0;

        clock.advanceMs(600'000);  // stopped for ten minutes
        if (c.resumed) resumeAfterPause(*scene);
        runTicks(*scene, 1);
        EXPECT_NEAR(scene->avgFrameMs, c.avgAfter, 1e-6) << (c.resumed ? "resumed" : "not resumed");
        runTicks(*scene, 9);
        if (c.resumed) {
            EXPECT_EQ(state().tickInterval, 100);
        } else {
            // Nine normal ticks bring 60,100 down only to about 23,300, and the adaptation then
            // copies that into the interval.
            EXPECT_GT(state().tickInterval, 20'000) << "the stop counted as one long frame";
        }
        stopScene(*scene);
    }
}

// Resuming restarts the measurement but does not skip it. The next tick counts 60 + 40 = 100 ms,
// so the average moves from 115 to 113.5; with no measurement it would stay at 115.
TEST_F(SceneTest, TheTickAfterAResumeStillMeasuresItsOwnWork) {
    msSpentInTick = 40;
    auto scene = start(44, 17, fishless());
    clock.advanceMs(3'600'000);
    resumeAfterPause(*scene);
    clock.advanceMs(60);  // the wait for the timer after the resume
    stepScene(*scene);    // and 40 ms of work inside the tick
    EXPECT_NEAR(scene->avgFrameMs, 100 * 0.1 + 115 * 0.9, 1e-9);
}

}  // namespace
}  // namespace bw
