/*
 * Exercises the sprite pool through whole scenes: spawning into slots, draw order, the render pass
 * with its ageing and removal, and clearing. A fixture gives the pool tests a fresh scene and grid
 * of 20 by 10 cells. Sprites carry plain function pointers as frame and death routines, so the
 * routines write to namespace-level variables that the tests read afterwards. Those variables have
 * to be set before a render pass, and the call list emptied between cases. The last test checks
 * the rounding of coordinates on its own, without a scene.
 */
#include "engine/pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/cell_grid.h"
#include "engine/scene.h"
#include "test_support.h"

namespace bw {
namespace {

using test::gridRow;

// Everything the pool's routines were called with; they are plain functions, so
// they report here.
struct RoutineCall {
    std::string kind;
    int32_t slot, tick, column, row;
    // Read at the moment of the call, because the slot may be free again by the time a test looks.
    bool liveDuringCall;
    // A copy, since removing a sprite resets the slot's name; an unnamed sprite gives an empty
    // string.
    std::string name;
};
std::vector<RoutineCall> calls;
// Base for turning a sprite pointer into a slot number; set in SetUp and null again after
// TearDown.
Scene* currentScene = nullptr;
// Read by spawnNewcomer when it runs, so the sprite it points to must outlive the test's render
// passes.
const Sprite* newcomerTemplate = nullptr;

// Pointer subtraction gives the index only for a sprite inside currentScene's slot array; a
// template or a sprite of another scene must not be passed.
int32_t slotOf(const Sprite* sprite) { return static_cast<int32_t>(sprite - currentScene->slots.data()); }

void record(const char* kind, int32_t tick, Sprite* sprite, int32_t column, int32_t row) {
    calls.push_back({kind, slotOf(sprite), tick, column, row, sprite->live, sprite->name.value_or("")});
}
void recordFrame(int32_t tick, Scene*, Sprite* sprite, int32_t column, int32_t row) {
    record("frame", tick, sprite, column, row);
}
void recordDeath(int32_t tick, Scene*, Sprite* sprite, int32_t column, int32_t row) {
    record("death", tick, sprite, column, row);
}
// Spawns the newcomer at the top-left cell, where it would be seen if it were drawn.
void spawnNewcomer(int32_t tick, Scene* scene, Sprite* sprite, int32_t column, int32_t row) {
    record("spawn", tick, sprite, column, row);
    spawnSprite(*scene, *newcomerTemplate, 0, 0, 0, 0, 0, 0);
}

class PoolTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        calls.clear();
        scene = makeScene();
        currentScene = scene.get();
        grid.resize(20, 10);
        scene->grid = &grid;
        // The scene carries its own bounds beside the grid's, so both are set to the same 20 by
        // 10.
        scene->columns = 20;
        scene->rows = 10;
    }
    void TearDown() override {
        // The scene holds a raw pointer to grid, and grid, declared after scene, would be
        // destroyed first without this reset.
        scene.reset();
        currentScene = nullptr;
        newcomerTemplate = nullptr;
        EngineTest::TearDown();
    }

    // Returns the slot, or -1 when the pool is full, in which case there is nothing to position.
    // The sprite has depth 0 and no speed or acceleration, so it stays in the cell its column and
    // row round to.
    int32_t spawn(const char* frame, double column, double row, const char* name = "thing") {
        Sprite source(frame, "", 7, 0, 1, name);
        const int32_t slot = spawnSprite(*scene, source, 0, 0, 0, 0, 0, 0);
        if (slot >= 0) {
            slotAt(slot).x = column;  // fractional and far positions need more than the spawn's int
            slotAt(slot).y = row;
        }
        return slot;
    }
    Sprite& slotAt(int32_t slot) { return scene->slots[static_cast<size_t>(slot)]; }
    // The first liveCount entries are meaningful only after a rebuild; a spawn or removal marks
    // the order stale through orderDirty.
    std::vector<int32_t> liveOrder() const {
        return {scene->drawOrder.begin(), scene->drawOrder.begin() + scene->liveCount};
    }

    std::unique_ptr<Scene> scene;
    CellGrid grid;
};

TEST_F(PoolTest, SpawnCopiesTemplateIntoTheSlotAndStampsIt) {
    Sprite source("fish", "rgbY", 3, 4, 1, "fish03");
    // These differ from the expected stamps on purpose: the live copy must have age 1 instead of
    // 9, and the scene's tick 7 instead of 3 as its birth tick.
    source.age = 9;
    source.birthTick = 3;
    scene->tick = 7;
    const int32_t slot = spawnSprite(*scene, source, 3, -4, 0.5, 0.25, 0.125, -0.5);
    ASSERT_EQ(slot, 0);
    const Sprite& live = slotAt(0);
    EXPECT_TRUE(live.live);
    EXPECT_EQ(scene->liveCount, 1);
    EXPECT_TRUE(scene->orderDirty);
    EXPECT_EQ(live.age, 1);
    EXPECT_EQ(live.birthTick, 7);
    EXPECT_EQ(live.name, std::optional<std::string>("fish03"));
    EXPECT_EQ(live.mask, std::optional<std::string>("rgbY"));
    EXPECT_EQ(live.x, 3.0);
    EXPECT_EQ(live.y, -4.0);
    EXPECT_EQ(live.vx, 0.5);
    EXPECT_EQ(live.vy, 0.25);
    EXPECT_EQ(live.ax, 0.125);
    EXPECT_EQ(live.ay, -0.5);
    EXPECT_FALSE(source.live) << "the template stays a template";
}

TEST_F(PoolTest, FacingGivesTheHorizontalSpeedItsSign) {
    struct Case {
        int32_t facingRight;
        double vx, expected;
    };
    // The sign of the given speed is dropped and the facing supplies it, so facing 0 turns both
    // 0.5 and -0.5 into -0.5. For speed 0 a result of -0.0 would pass too, as it compares equal to
    // 0.0.
    const Case cases[] = {{0, 0.5, -0.5}, {0, -0.5, -0.5}, {1, -0.5, 0.5}, {1, 0.5, 0.5}, {0, 0.0, 0.0}, {1, 0.0, 0.0}};
    for (const Case& c : cases) {
        Sprite source("x", "", 7, 0, c.facingRight, std::nullopt);
        const int32_t slot = spawnSprite(*scene, source, 0, 0, c.vx, 0.3, 0, 0);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(slotAt(slot).vx, c.expected) << "facing " << c.facingRight << " vx " << c.vx;
        EXPECT_EQ(slotAt(slot).vy, 0.3) << "only the horizontal speed follows the facing";
    }
}

TEST_F(PoolTest, FreedSlotsAreReusedLowestFirst) {
    for (int32_t i = 0; i < 5; ++i) ASSERT_EQ(spawn("x", 0, 0), i);
    // Slots 0 to 4 are taken and 2 is freed, so the next spawn fills the hole and the one after it
    // goes to 5. The count is 5 - 1 + 2 = 6.
    removeSprite(*scene, &slotAt(2));
    EXPECT_EQ(spawn("x", 0, 0), 2);
    EXPECT_EQ(spawn("x", 0, 0), 5);
    EXPECT_EQ(scene->liveCount, 6);
}

TEST_F(PoolTest, FullPoolRefusesTheSpawnAndChangesNothing) {
    for (int32_t i = 0; i < kPoolSize; ++i) ASSERT_EQ(spawn("x", 0, 0, "resident"), i);
    // The spawns above left the flag set; it is lowered so that a change made by the refused spawn
    // would show.
    scene->orderDirty = false;
    Sprite intruder("y", "", 7, 0, 1, "intruder");
    EXPECT_EQ(spawnSprite(*scene, intruder, 1, 1, 0, 0, 0, 0), -1);
    EXPECT_EQ(scene->liveCount, kPoolSize);
    EXPECT_FALSE(scene->orderDirty);
    for (const Sprite& slot : scene->slots) ASSERT_EQ(slot.name, std::optional<std::string>("resident"));
}

TEST_F(PoolTest, DrawOrderPutsDeeperThenOlderThenHigherSlotsFirst) {
    struct Spawn {
        int32_t depth, tick;
    };
    // Slot order deliberately disagrees with each key in turn.
    const Spawn spawns[] = {{5, 10}, {22, 30}, {0, 1}, {5, 12}, {5, 10}};
    for (const Spawn& s : spawns) {
        scene->tick = s.tick;
        Sprite source("x", "", 7, s.depth, 1, std::nullopt);
        spawnSprite(*scene, source, 0, 0, 0, 0, 0, 0);
    }
    // Stale filler: entries past the live ones must be overwritten with -1, not merely skipped.
    scene->drawOrder.fill(123);
    rebuildDrawOrder(*scene);
    // Slot 1 has depth 22 and comes first. Slots 0, 3 and 4 share depth 5: 0 and 4 were born at
    // tick 10, before slot 3 at tick 12, and of those two the higher slot goes first. Slot 2 with
    // depth 0 is drawn last.
    EXPECT_EQ(liveOrder(), (std::vector<int32_t>{1, 4, 0, 3, 2}));
    for (size_t i = 5; i < scene->drawOrder.size(); ++i) ASSERT_EQ(scene->drawOrder[i], -1) << "entry " << i;
    EXPECT_FALSE(scene->orderDirty);
}

TEST_F(PoolTest, LaterDrawnSpriteCoversTheEarlier) {
    struct Case {
        int32_t depth0, tick0, depth1, tick1;
        char onTop;
        const char* why;
    };
    const Case cases[] = {
        {0, 1, 5, 1, 'A', "the shallower slot 0 covers the deeper slot 1"},
        {5, 10, 5, 12, 'B', "the later spawn covers the earlier"},
        {5, 10, 5, 10, 'A', "same depth and tick: the lower slot lies on top"},
    };
    for (const Case& c : cases) {
        clearSprites(*scene);
        grid.clear();
        // Must follow clearSprites, which puts the tick back to 1. The tick at each spawn becomes
        // the birth tick that the draw order compares.
        scene->tick = c.tick0;
        spawnSprite(*scene, Sprite("A", "", 7, c.depth0, 1, std::nullopt), 2, 2, 0, 0, 0, 0);
        scene->tick = c.tick1;
        spawnSprite(*scene, Sprite("B", "", 7, c.depth1, 1, std::nullopt), 2, 2, 0, 0, 0, 0);
        renderPass(*scene);
        // Both sprites fill the same single cell, so the character left there belongs to the one
        // drawn last.
        EXPECT_EQ(gridRow(grid, 2)[2], c.onTop) << c.why;
    }
}

TEST_F(PoolTest, LifetimeCountsDrawsAndDeathRoutineSeesTheSpriteIntact) {
    struct Case {
        int32_t lifetime, expectedDraws;
    };
    // A sprite starts at age 1 and ages after each draw, so a lifetime of n gives n draws. With -1
    // there is no limit, and the cap of 50 passes ends the case.
    for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{-1, 50}}) {
        calls.clear();
        clearSprites(*scene);
        scene->tick = 4;
        const int32_t slot = spawn("ab", 2.5, -0.4, "mortal");
        slotAt(slot).lifetime = c.lifetime;
        slotAt(slot).onFrame = recordFrame;
        slotAt(slot).onDeath = recordDeath;
        int32_t draws = 0;
        for (int32_t pass = 0; pass < 50 && scene->liveCount > 0; ++pass) {
            grid.clear();
            renderPass(*scene);
            ++draws;
            EXPECT_EQ(gridRow(grid, 0).substr(3, 2), "ab") << "drawn in every pass, the last included";
        }
        EXPECT_EQ(draws, c.expectedDraws) << "lifetime " << c.lifetime;
        if (c.lifetime == -1) {
            EXPECT_EQ(scene->liveCount, 1);
            // Age 1 at the spawn plus 50 draws.
            EXPECT_EQ(slotAt(slot).age, 51);
            continue;
        }
        EXPECT_EQ(scene->liveCount, 0);
        EXPECT_FALSE(slotAt(slot).live);
        ASSERT_FALSE(calls.empty());
        const RoutineCall& death = calls.back();
        EXPECT_EQ(death.kind, "death");
        // Still the tick of the spawn, even after three passes: a render pass does not advance it.
        EXPECT_EQ(death.tick, 4);
        EXPECT_EQ(death.column, 3) << "2.5 rounds to 3";
        EXPECT_EQ(death.row, 0) << "-0.4 rounds to 0";
        EXPECT_TRUE(death.liveDuringCall);
        EXPECT_EQ(death.name, "mortal");
        EXPECT_EQ(static_cast<int32_t>(calls.size()), c.lifetime + 1) << "one frame call per draw, then one death";
    }
}

TEST_F(PoolTest, SpriteThatDrawsNothingIsRemovedAfterOnePass) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* frame;
        double x, y;
        int32_t underwater;
        int32_t deathColumn, deathRow;
        const char* why;
    };
    // Sprites spawned this way normally survive a pass, as the water row test shows; these go
    // because no cell was written. At -3.6 the column becomes -4, so "abc" covers columns -4 to -2
    // and misses the grid. The death routine gets the rounded position, held at the int32_t limits
    // for far values.
    const Case cases[] = {
        {"$$\n$", 1, 1, 0, 1, 1, "all transparent"},
        {"", 1, 1, 0, 1, 1, "empty frame"},
        {"abc", 20, 1, 0, 20, 1, "right of the grid"},
        {"abc", -3.6, 1, 0, -4, 1, "left of the grid, rounded away from zero"},
        {"a\nb", 1, 3, 1, 1, 3, "underwater, above the water row"},
        {"abc", 1e12, 1, 0, kMax, 1, "far right saturates"},
        {"abc", -1e12, -1e12, 0, kMin, kMin, "far left and up saturate"},
        {"abc\ndef", 2147483647.0, 2147483646.6, 0, kMax, kMax, "at the edge of the 32-bit range"},
    };
    for (const Case& c : cases) {
        calls.clear();
        clearSprites(*scene);
        // Must follow clearSprites, which resets the water row to 0. The underwater case occupies
        // rows 3 and 4, both above row 5.
        scene->waterRow = 5;
        const int32_t slot = spawn(c.frame, c.x, c.y);
        slotAt(slot).underwater = c.underwater;
        slotAt(slot).onDeath = recordDeath;
        renderPass(*scene);
        EXPECT_EQ(scene->liveCount, 0) << c.why;
        ASSERT_EQ(calls.size(), 1u) << c.why;
        EXPECT_EQ(calls[0].column, c.deathColumn) << c.why;
        EXPECT_EQ(calls[0].row, c.deathRow) << c.why;
    }

    calls.clear();
    clearSprites(*scene);
    const int32_t slot = spawn("abc", 1, 1);
    slotAt(slot).onDeath = recordDeath;
    // A live sprite can lose its frames; the next pass removes it like one that drew nothing, and
    // its death routine still runs once.
    slotAt(slot).clearFrames();
    renderPass(*scene);
    EXPECT_EQ(scene->liveCount, 0) << "no frames at all";
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PoolTest, WaterRowLimitsOnlyUnderwaterSprites) {
    scene->waterRow = 5;
    // Both sprites span rows 3 to 6. The underwater one loses rows 3 and 4 but keeps row 5, so the
    // water row itself is visible. A partly hidden sprite counts as drawn, which is why both stay
    // alive.
    const int32_t under = spawn("U\nU\nU\nU", 1, 3);
    slotAt(under).underwater = 1;
    spawn("S\nS\nS\nS", 3, 3);
    renderPass(*scene);
    EXPECT_EQ(scene->liveCount, 2);
    EXPECT_EQ(gridRow(grid, 3).substr(0, 4), "...S");
    EXPECT_EQ(gridRow(grid, 4).substr(0, 4), "...S");
    EXPECT_EQ(gridRow(grid, 5).substr(0, 4), ".U.S");
    EXPECT_EQ(gridRow(grid, 6).substr(0, 4), ".U.S");
}

TEST_F(PoolTest, SpriteSpawnedByFrameRoutineWaitsForTheNextPass) {
    Sprite newcomer("N", "", 7, 0, 1, "newcomer");
    newcomerTemplate = &newcomer;
    const int32_t spawner = spawn("S", 5, 5);
    slotAt(spawner).onFrame = spawnNewcomer;

    // The newcomer lands in slot 1 while the pass is under way. A pass that walked the slots by
    // index would reach it right away, which the checks below rule out.
    renderPass(*scene);
    EXPECT_EQ(scene->liveCount, 2);
    ASSERT_TRUE(slotAt(1).live) << "the newcomer takes the free slot 1";
    EXPECT_EQ(slotAt(1).name, std::optional<std::string>("newcomer"));
    EXPECT_EQ(gridRow(grid, 0)[0], '.') << "not drawn in the pass that spawned it";
    EXPECT_EQ(slotAt(1).age, 1) << "nor aged";

    // Otherwise the second pass would spawn another newcomer.
    slotAt(spawner).onFrame = nullptr;
    grid.clear();
    renderPass(*scene);
    EXPECT_EQ(gridRow(grid, 0)[0], 'N');
    EXPECT_EQ(slotAt(1).age, 2);
}

TEST_F(PoolTest, SpriteSpawnedByDeathRoutineMayTakeASlotFreedInTheSamePass) {
    Sprite newcomer("N", "", 7, 0, 1, "newcomer");
    newcomerTemplate = &newcomer;
    // Slot 1 is deeper, so it is removed first; slot 0's death routine then finds slot 1 free.
    const int32_t dying = spawn("D", 5, 5, "dying");
    slotAt(dying).lifetime = 1;
    slotAt(dying).onDeath = spawnNewcomer;
    Sprite deep("E", "", 7, 9, 1, "deep");
    deep.lifetime = 1;
    ASSERT_EQ(spawnSprite(*scene, deep, 7, 7, 0, 0, 0, 0), 1);

    // Slot 1 is freed, the death routine of slot 0 fills it again, and then slot 0 itself is
    // freed. Going back to slot 1 by number after that would hit the newcomer instead of the
    // sprite it replaced.
    renderPass(*scene);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].liveDuringCall);
    // Two sprites, two deaths and one spawn.
    EXPECT_EQ(scene->liveCount, 1);
    EXPECT_FALSE(slotAt(0).live);
    ASSERT_TRUE(slotAt(1).live) << "the newcomer must survive the rest of the removal loop";
    EXPECT_EQ(slotAt(1).name, std::optional<std::string>("newcomer"));
    EXPECT_EQ(slotAt(1).age, 1);
    EXPECT_EQ(gridRow(grid, 0)[0], '.');

    grid.clear();
    renderPass(*scene);
    EXPECT_EQ(gridRow(grid, 0)[0], 'N');
}

TEST_F(PoolTest, RemoveSpriteTakesOnlyALiveSlotOfThisSceneAndSkipsDeathRoutine) {
    auto other = makeScene();
    Sprite stranger("x", "", 7, 0, 1, std::nullopt);
    ASSERT_EQ(spawnSprite(*other, stranger, 0, 0, 0, 0, 0, 0), 0);
    const int32_t target = spawn("abc", 1, 1, "target");
    slotAt(target).onDeath = recordDeath;
    // Keeps one sprite alive, so that counting the second removal of the freed slot would show as
    // 0 instead of 1.
    spawn("x", 0, 0);
    scene->orderDirty = false;

    // A free slot of this scene, a live slot of another scene, and a sprite in no pool at all.
    const Sprite* strangers[] = {&slotAt(5), &other->slots[0], &stranger};
    for (const Sprite* sprite : strangers) {
        removeSprite(*scene, sprite);
        EXPECT_EQ(scene->liveCount, 2);
        EXPECT_FALSE(scene->orderDirty);
    }
    EXPECT_TRUE(other->slots[0].live);

    removeSprite(*scene, &slotAt(target));
    EXPECT_EQ(scene->liveCount, 1);
    EXPECT_TRUE(scene->orderDirty);
    const Sprite& freed = slotAt(target);
    EXPECT_FALSE(freed.live);
    // Freeing a slot drops its frames and texts as well as the live flag.
    EXPECT_TRUE(freed.frames.empty());
    EXPECT_FALSE(freed.mask.has_value());
    EXPECT_FALSE(freed.maskSource.has_value());
    EXPECT_FALSE(freed.name.has_value());

    removeSprite(*scene, &slotAt(target));  // already free
    EXPECT_EQ(scene->liveCount, 1);
    EXPECT_TRUE(calls.empty()) << "removal never runs the death routine";
}

TEST_F(PoolTest, ClearSpritesEmptiesThePoolSilently) {
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t slot = spawn("abc", i, i);
        slotAt(slot).onDeath = recordDeath;
        slotAt(slot).onFrame = recordFrame;
    }
    // One pass first, so that the draw order holds live slots which clearSprites has to get rid
    // of.
    renderPass(*scene);
    calls.clear();
    scene->waterRow = 10;
    scene->tick = 50;

    clearSprites(*scene);
    EXPECT_EQ(scene->liveCount, 0);
    EXPECT_EQ(scene->tick, 1);
    EXPECT_EQ(scene->waterRow, 0);
    for (const Sprite& slot : scene->slots) ASSERT_FALSE(slot.live);
    EXPECT_TRUE(calls.empty());

    grid.clear();
    // A draw order left over from before the clearing would run the old routines or draw the old
    // frames here.
    renderPass(*scene);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(scene->drawOrder[0], -1);
    EXPECT_EQ(gridRow(grid, 0), std::string(20, '.'));
}

TEST(RoundToCell, HalvesGoAwayFromZeroAndFarValuesSaturate) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int32_t expected;
    };
    // The limits apply to the rounded value: 2147483646.6 becomes 2147483647, which just fits.
    // Converting 5e9 or an infinity straight to int32_t would be undefined behaviour, so such
    // values have to be caught before the conversion.
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {-0.4, 0},
        {0.4, 0},
        {0.5, 1},
        {-0.5, -1},
        {1.49, 1},
        {-1.49, -1},
        {2147483646.6, kMax},
        {2147483647.0, kMax},
        {5e9, kMax},
        {inf, kMax},
        {-2147483647.6, kMin},
        {-2147483648.0, kMin},
        {-5e9, kMin},
        {-inf, kMin},
    };
    for (const Case& c : cases) EXPECT_EQ(roundToCell(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace bw
