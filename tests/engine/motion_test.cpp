/*
 * Checks what happens to sprites in one tick: moveSprites() moves them, bounces them and changes
 * their speed, and dispatchCollisions() tests a probe point of each sprite that has a routine
 * against the others. Both work on the slots of a scene that the fixture builds anew for each
 * test. The collision tests log hits as pairs of slot numbers, so they depend on sprites filling
 * the slots in the order they are placed.
 */
#include "engine/motion.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/cell_grid.h"
#include "engine/pool.h"
#include "engine/scene.h"
#include "test_support.h"

namespace bw {
namespace {

constexpr const char* kFourRows = "ab\nab\nab\n";  // the trailing newline is the fourth row

// Gives each test an empty scene of 60 by 20 cells. The scene only points at the grid, which
// belongs to the fixture.
class MotionTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = makeScene();
        grid.resize(60, 20);
        scene->grid = &grid;
        scene->columns = 60;
        scene->rows = 20;
    }

    // Spawns, then sets the motion directly: the spawn would turn vx by the facing.
    Sprite& place(const char* frame, double x, double y, double vx = 0, double vy = 0, double ax = 0,
                  double ay = 0) {
        // Spawned at rest, so that the spawn has no speed to alter; position, speed and
        // acceleration are then written straight into the slot.
        const int32_t slot = spawnSprite(*scene, Sprite(frame, "", 7, 0, 1, std::nullopt), 0, 0, 0, 0, 0, 0);
        EXPECT_GE(slot, 0);
        Sprite& sprite = scene->slots[static_cast<size_t>(slot)];
        sprite.x = x;
        sprite.y = y;
        sprite.vx = vx;
        sprite.vy = vy;
        sprite.ax = ax;
        sprite.ay = ay;
        return sprite;
    }

    std::unique_ptr<Scene> scene;
    CellGrid grid;
};

// Position moves by the old speed, then the speed changes. In the first case x goes to 0.1 and
// 0.16 while vx falls to 0.06 and 0.02. After the third move vx would become -0.02, so ax flips to
// 0.04 instead and vx becomes 0.06. The sprite thus keeps its direction: what turns is the
// acceleration. A sprite at rest has no direction to keep and just starts moving.
TEST_F(MotionTest, AccelerationTurnsInsteadOfStopping) {
    struct Case {
        double vx, ax;
        std::vector<double> xs;  // x after each tick
        double finalVx, finalAx;
        const char* why;
    };
    const Case cases[] = {
        {0.1, -0.04, {0.1, 0.16, 0.18, 0.24}, 0.1, 0.04, "slows to 0.02, then turns and speeds up"},
        {-0.5, 0.5, {-0.5}, -1.0, -0.5, "-0.5 + 0.5 reaches 0: turns at once"},
        {0.1, -0.1, {0.1}, 0.2, 0.1, "reaching exactly 0 turns too"},
        {-0.25, 0.25, {-0.25}, -0.5, -0.25, "exactly 0 from the left"},
        {0.5, 0.1, {0.5}, 0.6, 0.1, "speeding up is left alone"},
        {0.0, 0.01, {0.0, 0.01}, 0.02, 0.01, "from rest it starts right"},
        {0.0, -0.01, {0.0, -0.01}, -0.02, -0.01, "from rest it starts left"},
    };
    for (const Case& c : cases) {
        // Leftovers from the last case would be moved along with the new sprite.
        clearSprites(*scene);
        Sprite& sprite = place("x", 0, 5, c.vx, 0, c.ax, 0);
        for (double expected : c.xs) {
            moveSprites(*scene);
            EXPECT_NEAR(sprite.x, expected, 1e-12) << c.why;
        }
        EXPECT_NEAR(sprite.vx, c.finalVx, 1e-12) << c.why;
        EXPECT_NEAR(sprite.ax, c.finalAx, 1e-12) << c.why;
    }
}

// The limit is tested on the position the sprite would reach. From 10.2 at -0.5 it would be at
// 9.7, above row 10, so vy flips first and the same tick moves it to 10.7. At the bottom, 16.0 +
// 0.3 + 4 rows is 20.3, past 20, so it goes up to 15.7. Acceleration is added after the bounce:
// 0.5 - 0.2 leaves 0.3.
TEST_F(MotionTest, VerticalBouncesAtTheTopLimitAndTheBottomRow) {
    struct Case {
        int32_t underwater;
        bool top, bottom;
        double y, vy, ay;
        double expectedY, expectedVy;
        const char* why;
    };
    // waterRow 10, rows 20, the sprite 4 rows tall.
    const Case cases[] = {
        {1, true, false, 10.2, -0.5, 0, 10.7, 0.5, "underwater: turns at the water row"},
        {1, true, false, 10.5, -0.5, 0, 10.0, -0.5, "reaching the water row exactly is allowed"},
        {1, false, false, 10.2, -0.5, 0, 9.7, -0.5, "without bounceTop it rises past"},
        {0, true, false, 0.2, -0.5, 0, 0.7, 0.5, "at the surface the limit is row 0"},
        {0, true, false, 5.0, -0.5, 0, 4.5, -0.5, "the water row does not limit a surface sprite"},
        {1, true, false, 10.2, -0.5, -0.2, 10.7, 0.3, "ay after the top bounce"},
        {0, false, true, 16.0, 0.3, 0, 15.7, -0.3, "last row would pass the bottom row"},
        {0, false, true, 15.5, 0.3, 0, 15.8, 0.3, "still room below"},
        {0, false, true, 15.5, 0.5, 0, 16.0, 0.5, "landing exactly on the bottom row is allowed"},
        {0, false, true, 16.0, 0.3, 0.1, 15.7, -0.2, "ay after the bottom bounce"},
        {0, false, false, 16.0, 0.3, 0, 16.3, 0.3, "without bounceBottom it sinks"},
        {0, true, true, 16.0, -0.3, 0, 15.7, -0.3, "rising is never turned at the bottom"},
    };
    for (const Case& c : cases) {
        clearSprites(*scene);
        scene->waterRow = 10;
        Sprite& sprite = place(kFourRows, 0, c.y, 0, c.vy, 0, c.ay);
        sprite.underwater = c.underwater;
        sprite.bounceTop = c.top;
        sprite.bounceBottom = c.bottom;
        moveSprites(*scene);
        // The tolerance absorbs rounding in sums such as 16.0 - 0.3. The cases that land exactly
        // on a limit use halves, which a double holds exactly.
        EXPECT_NEAR(sprite.y, c.expectedY, 1e-12) << c.why;
        EXPECT_NEAR(sprite.vy, c.expectedVy, 1e-12) << c.why;
    }
}

// --- collisions ---

std::vector<std::pair<int32_t, int32_t>> hits;
// Lets the routines, plain functions, turn sprite pointers into slot numbers. It must be set
// before a collision is dispatched.
Scene* hitScene = nullptr;
bool bredOnce = false;

// Only meaningful for a sprite stored in the slots of hitScene.
int32_t slotIndex(const Sprite* sprite) { return static_cast<int32_t>(sprite - hitScene->slots.data()); }

void watch(Scene*, Sprite* sprite, Sprite* other) { hits.emplace_back(slotIndex(sprite), slotIndex(other)); }
void eat(Scene* scene, Sprite* sprite, Sprite* other) {
    watch(scene, sprite, other);
    // Removed in the middle of the dispatch, so later sprites must no longer find it.
    removeSprite(*scene, other);
}
constexpr const char* kShark = "xxxxxxxxxxxxx";  // 13 wide
constexpr const char* kFish = "ffffff\nffffff\nffffff";  // 6 x 3

// Puts a second fish where the first one was, into a later slot.
void breed(Scene* scene, Sprite* sprite, Sprite* other) {
    watch(scene, sprite, other);
    if (bredOnce) return;
    // The new fish lies under the same probe and is hit in its turn; without this flag that hit
    // would add yet another fish.
    bredOnce = true;
    spawnSprite(*scene, Sprite(kFish, "", 7, 0, 1, std::nullopt), static_cast<int32_t>(other->x),
                static_cast<int32_t>(other->y), 0, 0, 0, 0);
}

class CollisionTest : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        hits.clear();
        // Needs the scene that the base SetUp has just made.
        hitScene = scene.get();
        bredOnce = false;
    }
    void TearDown() override {
        hitScene = nullptr;
        MotionTest::TearDown();
    }

    // The offsets put the probe 3 columns inside the leading end and 7 rows down. Facing right at
    // x 10 that is 10 + 13 - 3 = 20; facing left at x 17 it is 17 + 3 = 20.
    Sprite& shark(double x, double y, int32_t facingRight, void (*routine)(Scene*, Sprite*, Sprite*) = watch) {
        Sprite& sprite = place(kShark, x, y);
        sprite.facingRight = facingRight;
        sprite.hitDx = -3;
        sprite.hitDy = 7;
        sprite.onCollide = routine;
        return sprite;
    }
};

// The probe is cut to whole cells, the fish's edges are not, and touching an edge is no hit. A
// fish at 19.5 spans 19.5 to 25.5 and contains column 20; one at 14.0 ends at 20.0 and does not.
// For the shark at -3.5 the probe is -0.5, cut to 0, which lies inside a fish starting at -0.5;
// rounding down to -1 would miss it.
TEST_F(CollisionTest, ProbeIsTruncatedAndComparedStrictly) {
    struct Case {
        double sharkX, sharkY;
        int32_t facingRight;
        double fishX, fishY;
        bool hit;
        const char* why;
    };
    // Facing right at x 10 (or left at x 17) and y 3, the probe is column 20, row 10.
    const Case cases[] = {
        {10, 3, 1, 20.0, 9, false, "probe on the fish's left column"},
        {10, 3, 1, 19.5, 9, true, "probe just inside the left edge"},
        {10, 3, 1, 14.0, 9, false, "probe on the column past the right end"},
        {10, 3, 1, 14.5, 9, true, "probe just inside the right edge"},
        {10, 3, 1, 19.5, 10.0, false, "probe on the fish's top row"},
        {10, 3, 1, 19.5, 7.0, false, "probe on the row past the bottom"},
        {10, 3, 1, 19.5, 7.5, true, "probe just inside the bottom"},
        {17, 3, 0, 19.5, 9, true, "facing left the probe is x - hitDx"},
        {17, 3, 0, 20.0, 9, false, "facing left, on the left column"},
        {10.9, 3, 1, 20.5, 9, false, "20.9 truncates to 20, it does not round to 21"},
        {10, 2.9, 1, 19.5, 9.0, false, "row 9.9 truncates to 9"},
        {-3.5, 3, 0, -0.5, 9, true, "-0.5 truncates toward zero, to 0"},
    };
    for (const Case& c : cases) {
        clearSprites(*scene);
        hits.clear();
        shark(c.sharkX, c.sharkY, c.facingRight);
        place(kFish, c.fishX, c.fishY);
        dispatchCollisions(*scene);
        EXPECT_EQ(hits.size(), c.hit ? 1u : 0u) << c.why;
    }
}

TEST_F(CollisionTest, NoSelfTestsAndNoCallsWithoutARoutine) {
    // A tall shark whose probe (column 10, row 7) lies inside its own drawing.
    Sprite& own = place("xxxxxxxxxxxxx\nx\nx\nx\nx\nx\nx\nx\nx\nx", 0, 0);
    // Facing right from x 0, the probe column is 0 + 13 - 3 = 10.
    own.hitDx = -3;
    own.hitDy = 7;
    own.onCollide = watch;
    dispatchCollisions(*scene);
    EXPECT_TRUE(hits.empty()) << "a sprite is never tested against itself";

    clearSprites(*scene);
    // Overlapping sprites without a routine: the first one's probe (column 6, row 0) lies in the second.
    place(kFish, 0, 0);
    place(kFish, 3, -1);
    dispatchCollisions(*scene);
    EXPECT_TRUE(hits.empty());
}

// Both sharks have their probe at column 20, row 10, from opposite sides. The lower slot goes
// first, so if its routine removes the fish, the second shark has nothing left to hit.
TEST_F(CollisionTest, SecondSharkFindsTheEatenFishGone) {
    struct Case {
        void (*routine)(Scene*, Sprite*, Sprite*);
        std::vector<std::pair<int32_t, int32_t>> expected;
        bool fishSurvives;
    };
    const Case cases[] = {
        {watch, {{0, 2}, {1, 2}}, true},
        {eat, {{0, 2}}, false},
    };
    for (const Case& c : cases) {
        clearSprites(*scene);
        hits.clear();
        shark(10, 3, 1, c.routine);
        shark(17, 3, 0, c.routine);
        place(kFish, 19.5, 9);
        dispatchCollisions(*scene);
        EXPECT_EQ(hits, c.expected);
        // Slot 2 holds the fish, placed after the two sharks.
        EXPECT_EQ(scene->slots[2].live, c.fishSurvives);
    }
}

// The shark is in slot 0, the first fish in slot 1, and the one added during that hit lands in
// slot 2. Expecting the second pair means the dispatch must look at slots as they are when it
// reaches them, not at a list made beforehand.
TEST_F(CollisionTest, FishAddedByTheRoutineInALaterSlotIsTestedToo) {
    shark(10, 3, 1, breed);
    place(kFish, 19, 9);
    dispatchCollisions(*scene);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 1}, {0, 2}};
    EXPECT_EQ(hits, expected);
}

}  // namespace
}  // namespace bw
