/*
 * Tests how fish are spawned and replaced, how fish and divers give off bubbles, and how bubbles
 * end in splashes. The tests build a scene, script the random draws through `state().random`, call
 * the function under test and compare the pool slot it filled with numbers worked out by hand.
 * Scripted draws are used up in order, so a script has to follow the order in which the tested
 * code draws. Moving and drawing are separate steps: `moveSprites` shifts sprites, while `pass`
 * draws and ages them and runs their callbacks, so a test that leaves out `moveSprites` sees
 * sprites stay where they were spawned.
 */
#include "creatures/fish.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/motion.h"
#include "tests/creatures/test_support.h"

namespace bw {
namespace {

using testing::CreatureTest;
using testing::kMaxU;
using testing::ScriptedRandom;
using testing::uFor;
using testing::uForReal;

// A solid block drawing of the given size with two colour classes.
Sprite blockTemplate(int32_t width, int32_t height, int32_t facingRight, std::string_view name = "fishblock") {
    // Rows are joined by newlines with none after the last, so the drawing measures exactly width
    // by height. The mask gives the top row class 1 and the rest class 2, which lets a test see
    // that both classes were recoloured.
    std::string frame;
    std::string mask;
    for (int32_t row = 0; row < height; ++row) {
        if (row > 0) {
            frame += '\n';
            mask += '\n';
        }
        frame += std::string(static_cast<size_t>(width), '#');
        mask += std::string(static_cast<size_t>(width), row == 0 ? '1' : '2');
    }
    return Sprite(frame, mask, 6, 9, facingRight, name);
}

class SpawnFishTest : public CreatureTest {
protected:
    // Scripts one spawnFish: template colours, depth, row, crossing time, acceleration, drift.
    void script(ScriptedRandom& random, uint32_t depth, uint32_t row, int32_t crossingMs, uint32_t ax, uint32_t vy) {
        // The chain mirrors the order in which `spawnFish` draws. If that order changes, this
        // chain has to change with it, or the values land in the wrong fields without any compile
        // error. Depth, row and the last two are raw draws, where 0 means the low end of the range
        // and `kMaxU` the high end; the crossing time is given as the wanted result.
        random.colors().then(depth).then(row).pick(10000, 20000, crossingMs).then(ax).then(vy);
    }
};

// The expected `vx` is columns times interval over crossing time, negative when facing left. Below
// 40 columns the time counts half: 30 columns in 15000 ms give 30 * 100 / 7500 = 0.4. The 39 and
// 40 column cases pin the boundary, since the first divides by 5000 and the second by the full
// 10000.
TEST_F(SpawnFishTest, CrossesTheGridInTheDrawnTimeHalvedOnNarrowGrids) {
    struct Case {
        int32_t columns, tickInterval, crossingMs, facingRight;
        double vx;
    };
    const Case cases[] = {
        {80, 100, 15000, 1, 80.0 * 100 / 15000},  {80, 100, 15000, 0, -80.0 * 100 / 15000},
        {30, 100, 15000, 1, 0.4},                 {39, 100, 10000, 1, 39.0 * 100 / 5000},
        {40, 100, 10000, 1, 0.4},                 {80, 15, 20000, 0, -80.0 * 15 / 20000},
    };
    for (const Case& c : cases) {
        Scene& scene = makeScene(c.columns, 30, 10);
        state().tickInterval = c.tickInterval;
        Sprite fish = blockTemplate(6, 3, c.facingRight);
        ScriptedRandom random(state().random);
        // `uForReal` turns a wanted value back into the raw draw for its range. Zero is the middle
        // of both ranges, so acceleration and drift stay out of this case.
        script(random, 0, 0, c.crossingMs, uForReal(-0.01, 0.01, 0), uForReal(-1, 1, 0));
        spawnFish(&scene, fish);
        Sprite* live = testing::onlyLive(scene, "fishblock");
        ASSERT_NE(live, nullptr);
        EXPECT_NEAR(live->vx, c.vx, 1e-9) << c.columns << " columns, " << c.crossingMs << " ms";
    }
}

TEST_F(SpawnFishTest, AccelerationAndDriftSpanTheirRanges) {
    // 80 columns, interval 100, 15000 ms: speed 0.5333 cells per tick.
    const double speed = 80.0 * 100 / 15000;
    struct Case {
        uint32_t u;
        double ax, vy;
    };
    // The same raw draw feeds both ranges. Acceleration scales with the speed, so its ends are
    // 0.01 * 0.5333, about 0.0053 either way, while the drift ends are 0.1 at this interval.
    // `kMaxU / 2` misses the exact middle by a hair, which the 1e-6 tolerance absorbs.
    const Case cases[] = {{0, -0.01 * speed, -0.1}, {kMaxU, 0.01 * speed, 0.1}, {kMaxU / 2, 0, 0}};
    for (int32_t facingRight : {1, 0}) {
        for (const Case& c : cases) {
            Scene& scene = makeScene(80, 30, 10);
            Sprite fish = blockTemplate(6, 3, facingRight);
            ScriptedRandom random(state().random);
            script(random, 0, 0, 15000, c.u, c.u);
            spawnFish(&scene, fish);
            Sprite* live = testing::onlyLive(scene, "fishblock");
            ASSERT_NE(live, nullptr);
            // The acceleration keeps its own sign whatever the facing.
            EXPECT_NEAR(live->ax, c.ax, 1e-6) << "u " << c.u << " facing " << facingRight;
            // The drift is not mirrored by the facing either: one draw gives the same sign both
            // ways.
            EXPECT_NEAR(live->vy, c.vy, 1e-6) << "u " << c.u << " facing " << facingRight;
            EXPECT_EQ(live->ay, 0);
        }
    }
}

// A right-facing fish starts at 1 - width, so a width of 14 gives column -13 and its last column
// lies on column 0. A left-facing one starts at columns - 1 = 79 whatever its width. Starting one
// column further out would leave nothing on the grid to draw.
TEST_F(SpawnFishTest, EntersWithExactlyOneColumnOnTheGridAndIsSeenAtOnce) {
    struct Case {
        int32_t width, facingRight, column, inkColumn;
    };
    const Case cases[] = {{14, 1, -13, 0}, {14, 0, 79, 79}, {1, 1, 0, 0}, {3, 0, 79, 79}};
    for (const Case& c : cases) {
        Scene& scene = makeScene(80, 30, 10);
        Sprite fish = blockTemplate(c.width, 4, c.facingRight);
        spawnFish(&scene, fish);
        Sprite* live = testing::onlyLive(scene, "fishblock");
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(live->x, c.column) << "width " << c.width << " facing " << c.facingRight;
        // There is no `moveSprites` before this pass, so the fish is drawn at its spawn column.
        pass();
        EXPECT_TRUE(live->live) << "a fish that just entered is drawn and kept";
        int32_t inked = 0;
        // Counting ink over the whole width proves that a single column shows; the check on
        // `inkColumn` then proves it is the right one. The drawing is solid, so a column it covers
        // cannot look empty.
        for (int32_t column = 0; column < 80; ++column) inked += testing::columnHasInk(grid(), column) ? 1 : 0;
        EXPECT_EQ(inked, 1);
        EXPECT_TRUE(testing::columnHasInk(grid(), c.inkColumn));
    }
}

// The row is drawn from the water row up to rows - height. With 40 rows and a height of 5 that is
// 10 to 35, so the lowest fish still fits completely on the grid.
TEST_F(SpawnFishTest, RowLiesBetweenTheWaterLineAndTheBottom) {
    struct Case {
        int32_t waterRow, rows, height;
        uint32_t u;
        int32_t row;
    };
    const Case cases[] = {
        {10, 40, 5, 0, 10}, {10, 40, 5, kMaxU, 35}, {0, 25, 5, kMaxU, 20},
        // An 8-row drawing on a 17-row grid: high is 9, below the water line; bounds swapped.
        {10, 17, 8, 0, 9},  {10, 17, 8, kMaxU, 10},
    };
    for (const Case& c : cases) {
        Scene& scene = makeScene(80, c.rows, c.waterRow);
        Sprite fish = blockTemplate(5, c.height, 1);
        ScriptedRandom random(state().random);
        script(random, 0, c.u, 15000, 0, 0);
        spawnFish(&scene, fish);
        Sprite* live = testing::onlyLive(scene, "fishblock");
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(live->y, c.row) << "water " << c.waterRow << " rows " << c.rows << " height " << c.height;
    }
}

// `spawnFish` writes into the template it is given and the slot receives the result, so both are
// checked with the same expectations. Fields set up here beforehand, such as `param1` and
// `lifetime`, must come through unchanged.
TEST_F(SpawnFishTest, WritesItsFieldsIntoTheTemplateAndLeavesTheOthers) {
    Scene& scene = makeScene(80, 30, 10);
    Sprite fish = blockTemplate(6, 3, 0);
    fish.param1 = 7;
    fish.lifetime = 55;
    fish.framePeriod = 3;
    // With the fallback at its highest, the draws take the top of their ranges, which gives depth
    // 22 here. The later fallback of 0 gives depth 3, the other end.
    ScriptedRandom random(state().random, kMaxU);
    const int32_t slot = spawnFish(&scene, fish);
    ASSERT_EQ(slot, 0);
    for (Sprite* sprite : {&fish, &scene.slots[0]}) {
        EXPECT_EQ(sprite->underwater, 1);
        EXPECT_TRUE(sprite->bounceTop);
        EXPECT_TRUE(sprite->bounceBottom);
        EXPECT_EQ(sprite->onFrame, &fishBubbles);
        EXPECT_EQ(sprite->depth, 22);
        EXPECT_EQ(sprite->param1, 7);
        EXPECT_EQ(sprite->lifetime, 55);
        EXPECT_EQ(sprite->framePeriod, 3);
        EXPECT_EQ(sprite->facingRight, 0);
        EXPECT_EQ(*sprite->name, "fishblock");
        EXPECT_EQ(sprite->frames.size(), 1u);
    }
    // Both colour classes got a fresh colour: the highest draw gives bright magenta.
    EXPECT_EQ(*fish.mask, "MMMMMM\nMMMMMM\nMMMMMM");
    EXPECT_EQ(*scene.slots[0].mask, *fish.mask);

    random.setFallback(0);
    // This second spawn starts from a template whose mask already holds colour letters instead of
    // the digits 1 and 2. It must still be recoloured, because templates are used again and again.
    spawnFish(&scene, fish);
    EXPECT_EQ(fish.depth, 3);
    EXPECT_EQ(*fish.mask, "cccccc\ncccccc\ncccccc");
}

// The template is written before a free slot is looked for, so its fields change even though the
// result is -1. Callers must not read a changed template as proof that a fish was spawned.
TEST_F(SpawnFishTest, FullPoolSpawnsNothingButTheTemplateKeepsWhatWasWritten) {
    Scene& scene = makeScene(80, 30, 10);
    testing::fillPool(scene);
    Sprite fish = blockTemplate(6, 3, 1);
    EXPECT_EQ(spawnFish(&scene, fish), -1);
    EXPECT_EQ(fish.onFrame, &fishBubbles);
    EXPECT_EQ(fish.underwater, 1);
    EXPECT_TRUE(testing::liveNamed(scene, "fishblock").empty());
    // A null scene gives the same -1 as a full pool.
    EXPECT_EQ(spawnFish(nullptr, fish), -1);
}

class RepopulateTest : public CreatureTest {};

// The delay is shared among the fish: 15000 ms at 100 ms a tick is 150 ticks, and 6 fish make that
// 25. Scheduling on tick 40 sets the due tick to 65, and the spawn comes on tick 66 because the
// due tick must be passed, not just reached. Where the division gives 0, as with 8 fish at 2000 ms
// a tick, the due tick is the current one and the spawn follows on the next.
TEST_F(RepopulateTest, SchedulesOneTickThenSpawnsOnTheFirstTickPastTheDueTick) {
    struct Case {
        int32_t fishCount, tickInterval, delayMs, wait;  // wait: ticks from scheduling to the spawn
    };
    const Case cases[] = {{6, 100, 15000, 26}, {8, 2000, 15000, 1}, {1, 100, 10000, 101}, {3, 1000000, 20000, 1}};
    for (const Case& c : cases) {
        Scene& scene = makeScene(80, 30, 10);
        state().tickInterval = c.tickInterval;
        // Zero in `nextFishTick` stands for nothing scheduled, so the first call below schedules
        // instead of spawning.
        state().nextFishTick = 0;
        scene.tick = 40;
        ScriptedRandom random(state().random);
        random.pick(10000, 20000, c.delayMs);
        repopulateFish(&scene, c.fishCount);
        SCOPED_TRACE(::testing::Message() << "fish count " << c.fishCount << " interval " << c.tickInterval);
        EXPECT_EQ(state().nextFishTick, 40 + c.wait - 1);
        EXPECT_EQ(scene.liveCount, 0) << "nothing spawned while scheduling";
        // The loop leaves `scene.tick` at 40 + wait, the first tick past the due one, and the call
        // after it relies on that. With a wait of 1 the body does not run at all.
        for (scene.tick = 41; scene.tick < 40 + c.wait; ++scene.tick) repopulateFish(&scene, c.fishCount);
        EXPECT_EQ(scene.liveCount, 0) << "nothing before the due tick is passed";
        repopulateFish(&scene, c.fishCount);
        EXPECT_EQ(scene.liveCount, 1);
        EXPECT_EQ(state().nextFishTick, 0);
        ++scene.tick;
        // Queued only after the spawn, which makes draws of its own and would otherwise use up
        // this value.
        random.pick(10000, 20000, c.delayMs);
        repopulateFish(&scene, c.fishCount);
        EXPECT_EQ(state().nextFishTick, scene.tick + c.wait - 1) << "the next one is scheduled at once";
        EXPECT_EQ(scene.liveCount, 1);
    }
}

// The delay is divided by the fish count, so counts of zero or below need a path of their own:
// they neither schedule nor spawn, and `nextFishTick` stays 0.
TEST_F(RepopulateTest, NoFishCountNoFish) {
    for (int32_t fishCount : {0, -3}) {
        Scene& scene = makeScene(80, 30, 10);
        for (scene.tick = 1; scene.tick < 500; ++scene.tick) repopulateFish(&scene, fishCount);
        EXPECT_EQ(scene.liveCount, 0);
        EXPECT_EQ(state().nextFishTick, 0);
    }
}

TEST_F(RepopulateTest, PicksARandomTableEntryAndSwitchesItsBubblesOn) {
    Scene& scene = makeScene(80, 30, 10);
    // The due tick is already passed, so the call spawns straight away and its first draw is the
    // table index, not a delay.
    state().nextFishTick = 5;
    scene.tick = 6;
    ScriptedRandom random(state().random);
    // Index 11 of 0 to 17 is the twelfth entry, hence the name "fish12".
    random.pick(0, 17, 11);
    repopulateFish(&scene, 6);
    ASSERT_NE(testing::onlyLive(scene, "fish12"), nullptr);
    // The live fish carries the flag too, so the template must be switched on before it is copied
    // into the slot.
    EXPECT_EQ(testing::onlyLive(scene, "fish12")->param1, 1);
    for (size_t i = 0; i < 18; ++i) {
        EXPECT_EQ(catalogue().fishTable[i].param1, i == 11 ? 1 : 0) << "template " << i;
    }
}

TEST_F(RepopulateTest, FishOfATemplateNeverPickedStaySilent) {
    Scene& scene = makeScene(80, 30, 10);
    // Held by reference, so that the change `repopulateFish` makes to the table entry is seen by
    // the later spawn from it.
    Sprite& fish04 = catalogue().fishTable[3];
    // Spawned directly while the template still has `param1` 0. The slot keeps its own value, so
    // switching the template on afterwards does not reach this fish.
    const int32_t silent = spawnFish(&scene, fish04);
    ASSERT_GE(silent, 0);
    EXPECT_EQ(scene.slots[static_cast<size_t>(silent)].param1, 0);

    state().nextFishTick = 1;
    scene.tick = 2;
    ScriptedRandom random(state().random);
    random.pick(0, 17, 3);
    repopulateFish(&scene, 6);
    ASSERT_EQ(testing::liveNamed(scene, "fish04").size(), 2u);
    // A later fish of the same template, spawned the way a scene start does, may bubble.
    const int32_t later = spawnFish(&scene, fish04);
    ASSERT_GE(later, 0);
    Sprite& laterFish = scene.slots[static_cast<size_t>(later)];
    EXPECT_EQ(laterFish.param1, 1);

    // With the chance draw at its top, `param1` alone decides whether a bubble appears.
    random.setFallback(kMaxU);  // every chance taken
    fishBubbles(1, &scene, &scene.slots[static_cast<size_t>(silent)], 10, 20);
    EXPECT_TRUE(testing::liveNamed(scene, "bubble").empty());
    fishBubbles(1, &scene, &laterFish, 10, 20);
    EXPECT_EQ(testing::liveNamed(scene, "bubble").size(), 1u);
}

class BubbleTest : public CreatureTest {
protected:
    // Cast to a signed type to match the expected counts in the case tables.
    int32_t bubbleCount() { return static_cast<int32_t>(testing::liveNamed(*scene_, "bubble").size()); }
};

TEST_F(BubbleTest, FishBlowBubblesOnlyOnceSwitchedOnAndThenRarely) {
    Scene& scene = makeScene(80, 30, 10);
    Sprite fish = blockTemplate(6, 5, 1);
    struct Case {
        int32_t param1;
        int32_t chance;
        int32_t bubbles;
    };
    // A bubble needs a nonzero `param1`, negative values included, and a draw above 97 from 0 to
    // 100. That leaves 98, 99 and 100, so 3 of 101 values.
    const Case cases[] = {{0, 100, 0}, {1, 97, 0}, {1, 98, 1}, {1, 100, 1}, {-1, 98, 1}};
    for (const Case& c : cases) {
        clearSprites(scene);
        fish.param1 = c.param1;
        ScriptedRandom random(state().random);
        random.pick(0, 100, c.chance);
        fishBubbles(1, &scene, &fish, 20, 20);
        EXPECT_EQ(bubbleCount(), c.bubbles) << "param1 " << c.param1 << " chance " << c.chance;
    }
    // A null scene or a null sprite must be ignored without a crash.
    fishBubbles(1, nullptr, &fish, 20, 20);
    fishBubbles(1, &scene, nullptr, 20, 20);
}

TEST_F(BubbleTest, DiverBubblesComeMoreOftenFromAboveHisMiddle) {
    Scene& scene = makeScene(80, 30, 10);
    Sprite diver = blockTemplate(10, 8, 1, "diverblock");
    diver.param1 = 1;
    struct Case {
        int32_t param1, chance, bubbles;
    };
    // The diver needs a draw above 60, so 61 to 100, 40 of 101 values. The case that blows a
    // bubble has to stay last, because `clearSprites` empties the scene before each case and the
    // position checks below read that bubble.
    const Case cases[] = {{1, 60, 0}, {0, 100, 0}, {1, 61, 1}};
    for (const Case& c : cases) {
        clearSprites(scene);
        diver.param1 = c.param1;
        ScriptedRandom random(state().random);
        random.pick(0, 100, c.chance);
        diverBubbles(1, &scene, &diver, 30, 20);
        ASSERT_EQ(bubbleCount(), c.bubbles) << "param1 " << c.param1 << " chance " << c.chance;
    }
    // Column 30 - 10/2 = 25, plus the width for a right-facing emitter; row 20 - 6 + 8/2.
    Sprite* bubble = testing::onlyLive(scene, "bubble");
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->x, 35);
    EXPECT_EQ(bubble->y, 18);
}

// The bubble starts at the emitter's column, plus its width if it faces right: 20 + 6 = 26. Its
// row is the emitter's row plus half the height, rounded down: 20 + 5 / 2 = 22. The emitter may be
// partly off the grid, as with column -3 and width 9, which gives 6.
TEST_F(BubbleTest, StartsAtTheEmittersMiddleRowBesideItsFront) {
    Scene& scene = makeScene(80, 30, 10);
    struct Case {
        int32_t facingRight, width, height, column, row;
        int32_t bubbleColumn, bubbleRow;
    };
    const Case cases[] = {{1, 6, 5, 20, 20, 26, 22}, {0, 6, 5, 20, 20, 20, 22}, {1, 9, 4, -3, 15, 6, 17}};
    for (const Case& c : cases) {
        clearSprites(scene);
        Sprite emitter = blockTemplate(c.width, c.height, c.facingRight);
        emitter.depth = 12;
        blowBubble(&scene, emitter, c.column, c.row);
        Sprite* bubble = testing::onlyLive(scene, "bubble");
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->x, c.bubbleColumn) << "facing " << c.facingRight;
        EXPECT_EQ(bubble->y, c.bubbleRow);
        EXPECT_EQ(bubble->depth, 11) << "one step in front of the emitter";
        EXPECT_EQ(bubble->facingRight, 1);
        EXPECT_EQ(bubble->color, 3);
        EXPECT_EQ(bubble->underwater, 1);
        EXPECT_EQ(bubble->lifetime, -1);
        EXPECT_EQ(bubble->onDeath, &maybeSplash);
        EXPECT_EQ(bubble->vx, 0);
        // The full size appears twice, so it lasts for two of the four frame periods.
        EXPECT_EQ(bubble->frames, (std::vector<std::string>{".", "o", "O", "O"}));
    }
}

// The rise in rows times 50 ms, over four frames, gives the time per frame, and q is that time in
// ticks. The period is q + 1 with q raised to at least 1, so it is never below 2: q = 10 gives 11,
// while q = 1 and q = 0 both give 2. Integer division cuts at each step, so 22 * 50 / 4 = 275 and
// 275 / 15 = 18.
TEST_F(BubbleTest, FramesSpreadOverTheRiseToTheWaterLine) {
    struct Case {
        int32_t tickInterval, waterRow, emitterRow;
        int32_t framePeriod;
        double vy;
    };
    const Case cases[] = {
        {100, 10, 20, 2, -2.0},  // starts on row 22: q = (12 * 50 / 4) / 100 = 1
        {15, 10, 20, 11, -0.3},  // q = 150 / 15 = 10
        {15, 0, 20, 19, -0.3},   // no water: q = (22 * 50 / 4) / 15 = 18
        {100, 10, 8, 2, -2.0},   // starts on the water line: q = 0
        {100, 10, -30, 2, -2.0}, // starts far above it: q = -1
    };
    for (const Case& c : cases) {
        Scene& scene = makeScene(80, 30, c.waterRow);
        state().tickInterval = c.tickInterval;
        Sprite emitter = blockTemplate(6, 5, 1);
        blowBubble(&scene, emitter, 10, c.emitterRow);
        Sprite* bubble = testing::onlyLive(scene, "bubble");
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->framePeriod, c.framePeriod) << "interval " << c.tickInterval << " row " << bubble->y;
        EXPECT_NEAR(bubble->vy, c.vy, 1e-12);
    }
}

// The bubble is seen on rows 12 and 10, then reaches row 8, above the water line at 10. Its rise
// of 2 rows gives the smallest frame period, 2, so it still shows its first frame on the second
// pass.
TEST_F(BubbleTest, RisesIsClippedAtTheWaterLineAndMaySplashThere) {
    Scene& scene = makeScene(80, 30, 10);
    Sprite emitter = blockTemplate(6, 1, 1);
    emitter.depth = 12;
    blowBubble(&scene, emitter, 10, 12);  // right-facing: column 16, row 12; rises 2 rows a tick
    ScriptedRandom random(state().random);
    pass();
    EXPECT_EQ(testing::cellAt(grid(), 16, 12), '.');
    moveSprites(scene);
    pass();
    EXPECT_EQ(testing::cellAt(grid(), 16, 10), '.') << "the water line itself is still under water";
    moveSprites(scene);
    // Queued just before the pass in which the bubble dies, so that `maybeSplash` gets this draw.
    // 91 is the lowest value that splashes.
    random.pick(0, 100, 91);
    pass();
    EXPECT_EQ(bubbleCount(), 0) << "clipped away above the water line and removed";
    Sprite* splash = testing::onlyLive(scene, "splash");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->x, 15) << "centred on the bubble's last column";
    EXPECT_EQ(splash->y, 7) << "one row above the bubble's last row";
    EXPECT_EQ(splash->depth, 11);
}

class SplashTest : public CreatureTest {};

TEST_F(SplashTest, OneBubbleInElevenEndsInASplash) {
    Scene& scene = makeScene(80, 30, 10);
    Sprite bubble;
    for (int32_t chance : {90, 91}) {
        clearSprites(scene);
        ScriptedRandom random(state().random);
        random.pick(0, 100, chance);
        maybeSplash(1, &scene, &bubble, 10, 10);
        EXPECT_EQ(testing::liveNamed(scene, "splash").size(), chance > 90 ? 1u : 0u) << "chance " << chance;
    }
    // The highest draw would splash, so here the null checks and not the chance must stop it.
    ScriptedRandom always(state().random, kMaxU);
    maybeSplash(1, nullptr, &bubble, 10, 10);
    maybeSplash(1, &scene, nullptr, 10, 10);
}

TEST_F(SplashTest, LifetimeAndFramePeriodFollowTheTickInterval) {
    struct Case {
        int32_t tickInterval, lifetime, framePeriod;
        double vy;
    };
    // The lifetime is 200 ms in whole ticks, at least 1: 200 / 15 = 13, and 200 / 250 = 0 is
    // raised to 1. `vy` is -0.005 times the interval. At 100 ms a splash lives 2 ticks with a
    // frame period of 1, so it shows just two of its four frames.
    const Case cases[] = {{100, 2, 1, -0.5}, {15, 13, 3, -0.075}, {250, 1, 1, -1.25}, {40, 5, 1, -0.2}};
    for (const Case& c : cases) {
        Scene& scene = makeScene(80, 30, 10);
        state().tickInterval = c.tickInterval;
        Sprite bubble(".", std::nullopt, 3, 14, 1, "bubble");
        spawnSplash(&scene, bubble, 20, 5);
        Sprite* splash = testing::onlyLive(scene, "splash");
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->lifetime, c.lifetime) << "interval " << c.tickInterval;
        EXPECT_EQ(splash->framePeriod, c.framePeriod) << "interval " << c.tickInterval;
        EXPECT_NEAR(splash->vy, c.vy, 1e-12);
        EXPECT_EQ(splash->x, 19);
        EXPECT_EQ(splash->y, 4);
        EXPECT_EQ(splash->depth, 14);
        EXPECT_EQ(splash->underwater, 0);
        EXPECT_EQ(splash->color, 3);
    }
}

// The frames begin on passes 1, 4, 7 and 10. The splash stands at column 9, row 9, one up and one
// left of the given point, and the star is on the second row of its frame, hence cell 9, 10.
TEST_F(SplashTest, PlaysItsFourFramesAndExpires) {
    Scene& scene = makeScene(20, 20);
    state().tickInterval = 15;  // lifetime 13, a new frame every 3 passes
    Sprite bubble;
    spawnSplash(&scene, bubble, 10, 10);
    const std::vector<std::string> frames = {
        "\\|/\n- -\n/|\\\n",
        "\\ /\n   \n/ \\\n",
        "\\ /\n   \n/ \\\n\\ /\n   \n   \n",
        "\n*\n\n",
    };
    Sprite* splash = testing::onlyLive(scene, "splash");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->frames, frames);
    pass();
    EXPECT_EQ(testing::cellAt(grid(), 9, 9), '\\');
    EXPECT_EQ(testing::cellAt(grid(), 10, 10), ' ') << "spaces blank out what lies behind";
    for (int i = 2; i <= 10; ++i) pass();
    EXPECT_EQ(testing::cellAt(grid(), 9, 10), '*') << "the fourth frame from the tenth pass";
    EXPECT_FALSE(testing::rowHasInk(grid(), 9));
    // These are passes 11 and 12; the one after the `live` check is the 13th and last. `splash`
    // points into the pool, so its flag can still be read after it has expired.
    pass();
    pass();
    EXPECT_TRUE(splash->live);
    pass();
    EXPECT_FALSE(splash->live) << "gone after its 13th pass";
}

}  // namespace
}  // namespace bw
