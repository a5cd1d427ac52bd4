/*
 * Checks the creatures that cross the scene, and what happens when a shark bites. Spawn tests
 * script the random source, call a spawn function on a fresh scene and read the sprite from slot
 * 0, next to the catalogue template it came from. Draw order matters throughout: the facing comes
 * first, then for the deep swimmers the row, then whatever else the creature draws. Bite tests
 * place fish by hand and call sharkBite directly, except the last, which goes through
 * dispatchCollisions. Spawning and biting can write to the shared catalogue templates, so several
 * tests look at the template as well as the live sprite.
 */
#include "creatures/visitors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/motion.h"
#include "tests/creatures/test_support.h"

namespace bw {
namespace {

using testing::CreatureTest;
using testing::kMaxU;
using testing::ScriptedRandom;

using PairOf = std::array<Sprite, 2>& (*)(Catalogue&);

// One row of the tables below: how to spawn a visitor, where its two facings sit in the catalogue,
// and its speed. The entry test expects a vx of 100 * k, so the ship's 0.014 becomes 1.4 cells per
// tick.
struct Crossing {
    const char* name;
    void (*spawn)(Scene*, int32_t);
    PairOf pair;
    double k;  // cells per millisecond
};

// The order counts: the deep-swimmer test takes the shark and the big fish by position, at indexes
// 5 and 6, so a new row belongs at the end. The lambdas capture nothing, which is what lets them
// convert to plain function pointers.
const Crossing kCrossings[] = {
    {"ship", spawnShip, [](Catalogue& art) -> std::array<Sprite, 2>& { return art.ship; }, 0.014},
    {"whale", spawnWhale, [](Catalogue& art) -> std::array<Sprite, 2>& { return art.whale; }, 0.01},
    {"monster", spawnSeaMonster, [](Catalogue& art) -> std::array<Sprite, 2>& { return art.monster; }, 0.02},
    {"ducks", spawnDucks, [](Catalogue& art) -> std::array<Sprite, 2>& { return art.ducks; }, 0.015},
    {"swan", spawnSwan, [](Catalogue& art) -> std::array<Sprite, 2>& { return art.swan; }, 0.015},
    {"shark", spawnShark, [](Catalogue& art) -> std::array<Sprite, 2>& { return art.shark; }, 0.04},
    {"bigfish", spawnBigFish, [](Catalogue& art) -> std::array<Sprite, 2>& { return art.bigFish; }, 0.02},
};

class VisitorTest : public CreatureTest {
protected:
    // The base set-up runs first because the following lines edit the catalogue. Tests that expect
    // a whale seven rows high with twelve frames depend on these two calls.
    void SetUp() override {
        CreatureTest::SetUp();
        // As a scene start does: the whales get their spout frames.
        buildWhaleFrames(catalogue().whale[kRight], whaleBody(kRight));
        buildWhaleFrames(catalogue().whale[kLeft], whaleBody(kLeft));
    }
};

TEST_F(VisitorTest, EntersAtTheEdgeForItsFacingAndIsSeenOnItsFirstTick) {
    for (const Crossing& visitor : kCrossings) {
        for (Facing facing : {kRight, kLeft}) {
            SCOPED_TRACE(::testing::Message() << visitor.name << (facing == kRight ? " right" : " left"));
            Scene& scene = makeScene(80, 30, 10);
            ScriptedRandom random(state().random);
            // A single scripted draw settles the facing: 0 gives right and kMaxU gives left.
            random.then(facing == kRight ? 0 : kMaxU);
            visitor.spawn(&scene, kSurfaceRow);
            ASSERT_EQ(scene.liveCount, 1);
            Sprite& live = scene.slots[0];
            Sprite& drawn = visitor.pair(catalogue())[facing];
            EXPECT_EQ(*live.name, *drawn.name);
            EXPECT_EQ(live.facingRight, facing == kRight ? 1 : 0);
            // A visitor starts with just its leading column on the grid. The ship is 25 columns
            // wide, so facing right it starts at -24 and covers columns -24 to 0; facing left it
            // starts at 79, the last of 80 columns.
            EXPECT_EQ(live.x, facing == kRight ? 1 - drawn.width() : 79);
            EXPECT_NEAR(live.vx, (facing == kRight ? 1 : -1) * 100 * visitor.k, 1e-9);
            EXPECT_EQ(live.vy, 0);
            EXPECT_EQ(live.lifetime, -1) << "removed only once off the grid";
            pass();
            EXPECT_TRUE(live.live) << "drew nothing on its first tick";
            // Ink is looked for in the edge column itself, so a drawing whose leading column was
            // blank at every row would fail here even though the sprite is alive.
            EXPECT_TRUE(testing::columnHasInk(grid(), facing == kRight ? 0 : 79));
            // Leaves at the far edge: once nothing of it is on the grid it is removed.
            live.x = facing == kRight ? 80 : -drawn.width();
            // At x = 80 the first column is just past the last grid column, and at -width the last
            // column is at -1, so this pass finds nothing to draw.
            pass();
            EXPECT_FALSE(live.live);
        }
    }
}

// The rule is strict in both directions: a grid exactly as wide or as high as the drawing is
// refused, and one cell more is enough.
TEST_F(VisitorTest, NeedsAGridWiderAndTallerThanItsDrawing) {
    for (const Crossing& visitor : kCrossings) {
        for (Facing facing : {kRight, kLeft}) {
            SCOPED_TRACE(::testing::Message() << visitor.name << (facing == kRight ? " right" : " left"));
            Sprite& drawn = visitor.pair(catalogue())[facing];
            const int32_t width = drawn.width();
            const int32_t height = drawn.height();
            struct Case {
                int32_t columns, rows;
                bool spawned;
            };
            // Each pair varies one dimension around its limit while std::max keeps the other large
            // enough, so a refusal can come only from the dimension under test.
            const Case cases[] = {
                {width, std::max(height + 1, 30), false},
                {width + 1, std::max(height + 1, 30), true},
                {std::max(width + 1, 80), height, false},
                {std::max(width + 1, 80), height + 1, true},
            };
            for (const Case& c : cases) {
                Scene& scene = makeScene(c.columns, c.rows, 0);
                // The facing is forced because the limits above were measured on that facing's
                // drawing.
                ScriptedRandom random(state().random, facing == kRight ? 0 : kMaxU);
                visitor.spawn(&scene, kSurfaceRow);
                EXPECT_EQ(scene.liveCount, c.spawned ? 1 : 0) << c.columns << "x" << c.rows;
            }
        }
    }
}

TEST_F(VisitorTest, SizesOfTheLargeVisitorsSetTheirGridMinimum) {
    struct Case {
        void (*spawn)(Scene*, int32_t);
        int32_t columns, rows;
        bool spawned;
    };
    // These literal sizes pin the drawings themselves, where the previous test only compares
    // against whatever the catalogue holds. By the strict rule the shark is 53 columns wide, the
    // ship 25, and the big fish 34 by 14.
    const Case cases[] = {
        {spawnShark, 53, 40, false}, {spawnShark, 54, 40, true},    {spawnBigFish, 34, 15, false},
        {spawnBigFish, 35, 15, true}, {spawnBigFish, 35, 14, false}, {spawnShip, 25, 30, false},
        {spawnShip, 26, 30, true},
    };
    for (const Case& c : cases) {
        for (uint32_t facing : {0u, kMaxU}) {
            Scene& scene = makeScene(c.columns, c.rows, 0);
            ScriptedRandom random(state().random, facing);
            c.spawn(&scene, kSurfaceRow);
            EXPECT_EQ(scene.liveCount, c.spawned ? 1 : 0) << c.columns << "x" << c.rows << " u " << facing;
        }
    }
}

TEST_F(VisitorTest, SurfaceVisitorsSitOnTheFirstWaterLine) {
    struct Case {
        void (*spawn)(Scene*, int32_t);
        int32_t top, bottom;
    };
    // Top and bottom are inclusive rows, so the height is bottom - top + 1: six for the ship and
    // seven for the whale. The whale's first three rows are the blank space for its spout, which
    // puts its body on rows 5 to 8.
    const Case cases[] = {
        {spawnShip, 1, 6}, {spawnWhale, 2, 8}, {spawnSeaMonster, 4, 8}, {spawnDucks, 4, 6}, {spawnSwan, 2, 8},
    };
    for (const Case& c : cases) {
        for (uint32_t facing : {0u, kMaxU}) {
            Scene& scene = makeScene(80, 30, 10);
            ScriptedRandom random(state().random, facing);
            c.spawn(&scene, kSurfaceRow);
            ASSERT_EQ(scene.liveCount, 1);
            Sprite& live = scene.slots[0];
            EXPECT_EQ(live.y, c.top) << *live.name;
            EXPECT_EQ(live.y + live.height() - 1, c.bottom) << *live.name;
        }
    }
}

TEST_F(VisitorTest, AnimatedVisitorsGetTheirFramePeriods) {
    struct Case {
        void (*spawn)(Scene*, int32_t);
        int32_t tickInterval;
        std::optional<int32_t> draw;  // the whale's random period in ms
        int32_t framePeriod;
    };
    // Periods are turned into whole ticks by dropping the remainder, with a minimum of one. For
    // the whale, 99 ms at 50 ms per tick gives 1, 100 ms gives 2, 100 ms at 15 ms gives 6, and 20
    // ms at 50 ms would give 0 but is raised to 1.
    const Case cases[] = {
        {spawnSeaMonster, 100, std::nullopt, 2}, {spawnDucks, 100, std::nullopt, 5},
        {spawnSeaMonster, 15, std::nullopt, 16}, {spawnDucks, 1000, std::nullopt, 1},
        {spawnWhale, 50, 20, 1},                 {spawnWhale, 50, 99, 1},
        {spawnWhale, 50, 100, 2},                {spawnWhale, 15, 100, 6},
    };
    for (const Case& c : cases) {
        Scene& scene = makeScene(80, 30, 10);
        // The interval has to be in place before the spawn, because framePeriod is read straight
        // after it with no tick in between.
        state().tickInterval = c.tickInterval;
        ScriptedRandom random(state().random);
        random.then(0);
        // The whale makes a second draw, from 20 to 100 ms, after its facing. The other two have
        // fixed periods, so nothing more is scripted for them.
        if (c.draw) random.pick(20, 100, *c.draw);
        c.spawn(&scene, kSurfaceRow);
        ASSERT_EQ(scene.liveCount, 1);
        EXPECT_EQ(scene.slots[0].framePeriod, c.framePeriod) << *scene.slots[0].name << " interval " << c.tickInterval;
    }
}

TEST_F(VisitorTest, WhaleSwimsFivePeriodsThenSpoutsThroughSeven) {
    for (Facing facing : {kRight, kLeft}) {
        Sprite& whale = catalogue().whale[facing];
        ASSERT_EQ(whale.frames.size(), 12u);
        EXPECT_EQ(whale.height(), 7);
        const std::string body(whaleBody(facing));
        // The three newlines are empty rows above the body. With a total height of 7 they leave
        // four rows for the body and keep it at the same level while no spout shows.
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(whale.frames[i], "\n\n\n" + body) << "frame " << i;
        for (int stage = 0; stage < 7; ++stage) {
            // Stage 0 of the spout is frame 5 and stage 6 is frame 11, the last of the twelve.
            EXPECT_EQ(whale.frames[static_cast<size_t>(5 + stage)], std::string(spoutPiece(facing, stage)) + body)
                << "stage " << stage;
        }
    }
}

TEST_F(VisitorTest, WhaleFramesRebuildCleanlyAndKeepTheRestOfTheTemplate) {
    Sprite& whale = catalogue().whale[kLeft];
    whale.color = 9;
    whale.depth = 4;
    const std::optional<std::string> mask = whale.mask;
    // The body may be one of the frames being replaced.
    const std::string body = whale.frames[0].substr(3);
    // The view points into frames[0], which this call replaces, so the builder must finish with
    // the body, or copy it, before it touches the frames. Skipping three characters removes the
    // blank rows; without that they would pile up with every rebuild.
    buildWhaleFrames(whale, std::string_view(whale.frames[0]).substr(3));
    // A second rebuild from an independent copy must give the same twelve frames, not twenty-four.
    buildWhaleFrames(whale, body);
    ASSERT_EQ(whale.frames.size(), 12u);
    EXPECT_EQ(whale.frames[0], "\n\n\n" + body);
    EXPECT_EQ(whale.frames[11], std::string(spoutPiece(kLeft, 6)) + body);
    EXPECT_EQ(whale.color, 9);
    EXPECT_EQ(whale.depth, 4);
    EXPECT_EQ(whale.mask, mask);
    EXPECT_EQ(whale.facingRight, 0);
    EXPECT_EQ(*whale.name, "wale2left");
    // A plain sprite facing right takes the right-facing spout pieces.
    Sprite other("x", std::nullopt, 1, 1, 1, "other");
    buildWhaleFrames(other, "BODY");
    ASSERT_EQ(other.frames.size(), 12u);
    // Frame 6 is spout stage 1, since the five swimming frames come first. The sprite had a single
    // frame before, so the builder does not rely on finding twelve.
    EXPECT_EQ(other.frames[6], std::string(spoutPiece(kRight, 1)) + "BODY");
}

class DeepVisitorTest : public VisitorTest {};

TEST_F(DeepVisitorTest, SwimsBetweenThreeBelowTheWaterAndThreeAboveTheBottom) {
    for (const Crossing* visitor : {&kCrossings[5], &kCrossings[6]}) {
        // One height serves both facings here; the expected rows below are worked out from the
        // right-facing drawing although the spawns use draw 0, which is also right.
        const int32_t height = visitor->pair(catalogue())[kRight].height();
        struct Case {
            int32_t rows, waterRow;
            uint32_t u;
            int32_t row;
        };
        // The row is drawn between waterRow + 3 and rows - height - 3, both included. For the big
        // fish, 14 rows high, a 40-row grid with water at 10 gives 13 to 23. On a grid of height +
        // 1 rows the bounds come out as 3 and -2, so after the exchange the lowest draw gives -2
        // and the highest gives 3.
        const Case cases[] = {
            {40, 10, 0, 13},
            {40, 10, kMaxU, 40 - height - 3},
            {40, 0, 0, 3},  // hidden water
            {40, 0, kMaxU, 40 - height - 3},
            // So low that the bounds cross: they are exchanged.
            {height + 1, 0, 0, -2},
            {height + 1, 0, kMaxU, 3},
        };
        for (const Case& c : cases) {
            Scene& scene = makeScene(80, c.rows, c.waterRow);
            ScriptedRandom random(state().random);
            // First draw the facing, second the row.
            random.then(0).then(c.u);
            visitor->spawn(&scene, kSurfaceRow);
            ASSERT_EQ(scene.liveCount, 1) << visitor->name << " rows " << c.rows;
            EXPECT_EQ(scene.slots[0].y, c.row) << visitor->name << " rows " << c.rows << " water " << c.waterRow;
        }
    }
}

TEST_F(DeepVisitorTest, SpeedDriftsByAtMostOnePercentPerTick) {
    struct Case {
        void (*spawn)(Scene*, int32_t);
        int32_t drawsBeforeDrift;  // after the facing and the row
        double speed;
    };
    // The big fish makes nine more draws between its row and its drift, the shark none. If a spawn
    // function gains or loses a draw, this count must follow, or u lands on something other than
    // the drift.
    const Case cases[] = {{spawnShark, 0, 4.0}, {spawnBigFish, 9, 2.0}};
    for (const Case& c : cases) {
        for (uint32_t u : {0u, kMaxU}) {
            Scene& scene = makeScene(80, 40, 10);
            ScriptedRandom random(state().random);
            random.then(kMaxU).then(0);  // left-facing, top row
            for (int32_t i = 0; i < c.drawsBeforeDrift; ++i) random.then(0);
            random.then(u);
            c.spawn(&scene, kSurfaceRow);
            ASSERT_EQ(scene.liveCount, 1);
            const Sprite& live = scene.slots[0];
            // The speed is negative because the sprite faces left. The drift is one percent of the
            // speed's size, so the shark's 4.0 gives an ax of -0.04 for the lowest draw and 0.04
            // for the highest.
            EXPECT_DOUBLE_EQ(live.vx, -c.speed);
            // The drift keeps its own sign, not the facing's.
            EXPECT_NEAR(live.ax, (u == 0 ? -0.01 : 0.01) * c.speed, 1e-12) << *live.name;
            EXPECT_EQ(live.ay, 0);
        }
    }
}

TEST_F(DeepVisitorTest, SharkBitesWithItsTeeth) {
    Scene& scene = makeScene(80, 40, 10);
    ScriptedRandom random(state().random, kMaxU);  // the left-facing shark
    spawnShark(&scene, kSurfaceRow);
    ASSERT_EQ(scene.liveCount, 1);
    const Sprite& live = scene.slots[0];
    EXPECT_EQ(live.onCollide, &sharkBite);
    // Measured from the snout, not added to x: in the collision test a left-facing shark at x = 30
    // bites at column 33, three columns inside its body.
    EXPECT_EQ(live.hitDx, -3);
    EXPECT_EQ(live.hitDy, 7);
    EXPECT_EQ(catalogue().shark[kLeft].onCollide, &sharkBite) << "written into the template";
    // This holds because no right-facing shark has been spawned in this test; spawning writes the
    // handler into the template of the facing that was drawn.
    EXPECT_EQ(catalogue().shark[kRight].onCollide, nullptr) << "the other facing is left alone";
}

TEST_F(DeepVisitorTest, BigFishGetsNewColoursAndADepthAndIsNotClippedAtTheWater) {
    struct Case {
        uint32_t u;
        int32_t depth;
        char classColour;
    };
    const Case cases[] = {{0, 3, 'c'}, {kMaxU, 25, 'M'}};
    for (const Case& c : cases) {
        Scene& scene = makeScene(80, 40, 10);
        // The same value answers every draw, so it fixes the facing as well as the depth and
        // colours: 0 gives the right-facing fish at depth 3, kMaxU the left-facing one at depth
        // 25.
        ScriptedRandom random(state().random, c.u);
        spawnBigFish(&scene, kSurfaceRow);
        ASSERT_EQ(scene.liveCount, 1);
        Sprite& live = scene.slots[0];
        Sprite& drawn = catalogue().bigFish[c.u == 0 ? kRight : kLeft];
        EXPECT_EQ(live.depth, c.depth);
        EXPECT_EQ(drawn.depth, c.depth) << "written into the template";
        EXPECT_EQ(live.underwater, 0);
        EXPECT_FALSE(live.bounceTop);
        ASSERT_TRUE(drawn.maskSource && drawn.mask);
        // Without this the loop below could pass on a mask with no such classes, having compared
        // nothing.
        EXPECT_NE(drawn.maskSource->find_first_of("12"), std::string::npos) << "classes 1 and 2 to colour";
        for (size_t i = 0; i < drawn.maskSource->size(); ++i) {
            const char authored = (*drawn.maskSource)[i];
            if (authored == '1' || authored == '2') {
                // Colouring replaces characters one for one, so the same index addresses the class
                // digit in maskSource and its colour letter in the mask.
                EXPECT_EQ((*live.mask)[i], c.classColour) << "at " << i;
            }
        }
    }
}

// Calls the bite handler on its own. shark_ stays default-constructed in these tests, so what they
// check comes from the prey, the tick interval and the pool; the last test spawns a real shark
// instead.
class SharkBiteTest : public VisitorTest {
protected:
    // A live small fish of the given size and name at (x, y).
    Sprite& liveFish(Scene& scene, double x, double y, int32_t width, int32_t height, int32_t facingRight,
                     std::string_view name = "fish07") {
        std::string frame;
        for (int32_t row = 0; row < height; ++row) frame += std::string(static_cast<size_t>(width), '>') + "\n";
        // Drops the newline after the last row so that it does not open another, empty row. The
        // height must be at least 1, as pop_back on an empty string is undefined.
        frame.pop_back();
        Sprite fish(frame, std::nullopt, 5, 10, facingRight, name);
        // Spawned at the origin and at rest; the fractional position is then written to the live
        // copy. The returned reference is to a pool slot, so once the fish is eaten that slot may
        // come to hold another sprite.
        const int32_t slot = spawnSprite(scene, fish, 0, 0, 0, 0, 0, 0);
        EXPECT_GE(slot, 0);
        Sprite& live = scene.slots[static_cast<size_t>(slot)];
        live.x = x;
        live.y = y;
        return live;
    }
    Sprite shark_;
};

TEST_F(SharkBiteTest, EatsOnlySpritesWhoseNameBeginsWithFish) {
    struct Case {
        std::optional<std::string_view> name;
        bool eaten;
    };
    // The match is a case-sensitive prefix test. "fishy" passes, "bigfish2right" has the word but
    // not at the start, "fis" is shorter than the prefix, and a missing name counts as no match.
    const Case cases[] = {{"fish15", true},      {"fish01", true},  {"fishy", true}, {"bigfish2right", false},
                          {"UFO", false},         {"fis", false},    {"", false},     {"Fish01", false},
                          {"bubble", false},      {std::nullopt, false}};
    for (const Case& c : cases) {
        Scene& scene = makeScene(80, 40, 10);
        Sprite prey("<>", std::nullopt, 5, 10, 1, c.name);
        spawnSprite(scene, prey, 20, 20, 0, 0, 0, 0);
        sharkBite(&scene, &shark_, &scene.slots[0]);
        const std::string label = c.name ? std::string(*c.name) : "(no name)";
        // Slot 0 can still be read as the prey's after the bite, because the splat is placed while
        // the fish holds its slot and so lands in another one.
        EXPECT_EQ(scene.slots[0].live, !c.eaten) << label;
        EXPECT_EQ(testing::liveNamed(scene, "splat").size(), c.eaten ? 1u : 0u) << label;
    }
}

TEST_F(SharkBiteTest, SplatStartsAtTheFishsTruncatedCentre) {
    struct Case {
        double x, y;
        int32_t width, height;
        int32_t column, row;
    };
    // Half the size is taken in whole cells, added to the position, and the sum is then truncated.
    // The first case shows the order: 12.6 + 3 / 2 is 13.6, giving row 13, whereas a half of 1.5
    // would give 14.1 and row 14.
    const Case cases[] = {
        {10.7, 12.6, 6, 3, 13, 13},  // 10.7 + 3 and 12.6 + 1
        {-3.5, 20.0, 6, 3, 0, 21},   // centre at -0.5: truncated toward zero, not down to -1
        {-2.9, 20.0, 5, 4, 0, 22},   // 5 / 2 = 2 cells: -0.9
        {-9.2, 20.0, 6, 3, -6, 21},  // -6.2
        {79.9, 30.2, 1, 1, 79, 30},
    };
    for (const Case& c : cases) {
        Scene& scene = makeScene(80, 40, 10);
        Sprite& fish = liveFish(scene, c.x, c.y, c.width, c.height, 1);
        sharkBite(&scene, &shark_, &fish);
        Sprite* splat = testing::onlyLive(scene, "splat");
        ASSERT_NE(splat, nullptr);
        EXPECT_EQ(splat->x, c.column) << "fish at " << c.x;
        EXPECT_EQ(splat->y, c.row) << "fish at " << c.y;
    }
}

TEST_F(SharkBiteTest, SplatDriftsTheFishsWayAndFadesInWholeTicks) {
    struct Case {
        int32_t tickInterval, facingRight;
        int32_t lifetime, framePeriod;
        double vx;
    };
    // The numbers fit a life of 2800 ms and 700 ms per frame, cut to whole ticks: at 15 ms these
    // are 186 and 46. At 5000 ms both would be 0 and are raised to 1, so the splat still appears
    // for a tick.
    const Case cases[] = {{100, 1, 28, 7, 0.5}, {100, 0, 28, 7, -0.5}, {15, 0, 186, 46, -0.5}, {5000, 1, 1, 1, 0.5}};
    for (const Case& c : cases) {
        Scene& scene = makeScene(80, 40, 10);
        // Set before the bite, since the splat's tick counts are fixed when it is spawned.
        state().tickInterval = c.tickInterval;
        Sprite& fish = liveFish(scene, 30, 20, 4, 2, c.facingRight);
        sharkBite(&scene, &shark_, &fish);
        Sprite* splat = testing::onlyLive(scene, "splat");
        ASSERT_NE(splat, nullptr);
        EXPECT_EQ(splat->lifetime, c.lifetime) << "interval " << c.tickInterval;
        EXPECT_EQ(splat->framePeriod, c.framePeriod) << "interval " << c.tickInterval;
        EXPECT_EQ(splat->facingRight, c.facingRight);
        EXPECT_EQ(catalogue().splat.facingRight, c.facingRight) << "written into the template";
        // Unlike the lifetime, the speed is per tick and does not scale, so a short interval makes
        // the splat drift faster in real time.
        EXPECT_DOUBLE_EQ(splat->vx, c.vx) << "half a cell a tick whatever the interval";
    }
}

TEST_F(SharkBiteTest, SplatShowsItsFifthFrameOnlyWhenTheIntervalIsShort) {
    struct Case {
        int32_t tickInterval;
        int32_t passes;
        size_t lastFrameShown;  // index of the last frame drawn
        int32_t passesOnLastFrame;
    };
    // At 100 ms, 28 passes of 7 per frame cover exactly four frames, indexes 0 to 3. At 15 ms,
    // four frames of 46 use 184 of the 186 passes, which leaves two for the fifth.
    const Case cases[] = {{100, 28, 3, 7}, {15, 186, 4, 2}};
    for (const Case& c : cases) {
        Scene& scene = makeScene(80, 40, 10);
        state().tickInterval = c.tickInterval;
        Sprite& fish = liveFish(scene, 30, 20, 4, 2, 1);
        sharkBite(&scene, &shark_, &fish);
        Sprite* splat = testing::onlyLive(scene, "splat");
        ASSERT_NE(splat, nullptr);
        ASSERT_EQ(splat->frames.size(), 5u);
        std::vector<size_t> shown;
        while (splat->live) {
            // The frame is noted before the pass, so the number of entries equals the number of
            // passes the splat lived through.
            shown.push_back(static_cast<size_t>(splat->frameIndex) % splat->frames.size());
            pass();
            // Ends the loop if the splat never dies. One extra pass is tolerated so that a small
            // miscount is reported by the exact comparison below.
            ASSERT_LE(static_cast<int32_t>(shown.size()), c.passes + 1);
        }
        EXPECT_EQ(static_cast<int32_t>(shown.size()), c.passes) << "interval " << c.tickInterval;
        EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), c.lastFrameShown);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), c.lastFrameShown), c.passesOnLastFrame);
    }
}

TEST_F(SharkBiteTest, FishIsGoneEvenWhenThePoolHasNoRoomForTheSplat) {
    Scene& scene = makeScene(80, 40, 10);
    Sprite& fish = liveFish(scene, 30, 20, 4, 2, 1);
    testing::fillPool(scene);
    sharkBite(&scene, &shark_, &fish);
    EXPECT_FALSE(fish.live);
    EXPECT_TRUE(testing::liveNamed(scene, "splat").empty());
    // The bite tries to place the splat before it frees the fish. With a full pool that attempt
    // fails and the fish is removed anyway, leaving one slot empty.
    EXPECT_EQ(scene.liveCount, kPoolSize - 1);
    // Nothing is asserted for these two calls: a null scene or null prey must simply make the
    // handler return.
    sharkBite(nullptr, &shark_, &fish);
    sharkBite(&scene, &shark_, nullptr);
}

TEST_F(SharkBiteTest, ASharkEatsEverySmallFishAtItsTeethInOneTickAndPassesTheRest) {
    for (Facing facing : {kRight, kLeft}) {
        // The wider grid keeps the whole scene of the right-facing case on it: the teeth are at
        // column 30 + 53 - 3 = 80 and the farthest fish reaches to 88.
        Scene& scene = makeScene(120, 40, 10);
        ScriptedRandom random(state().random);
        random.then(facing == kRight ? 0 : kMaxU).then(0);
        spawnShark(&scene, kSurfaceRow);
        ASSERT_EQ(scene.liveCount, 1);
        Sprite& shark = scene.slots[0];
        // Pinned in place so that the tooth position computed below is exact.
        shark.x = 30;
        shark.vx = 0;
        // The probe: 3 columns in from the front, 7 rows down.
        const double toothColumn = facing == kRight ? 30 + shark.width() - 3 : 30 + 3;
        const double toothRow = shark.y + 7;
        // The first four sprites all cover the tooth cell. Two are small fish and must be eaten,
        // the big fish and the UFO are passed over by name, and the fifth starts five columns away
        // and is never touched.
        liveFish(scene, toothColumn - 2, toothRow - 1, 5, 3, 1, "fish03");
        liveFish(scene, toothColumn - 0.5, toothRow - 0.5, 4, 2, 0, "fish12");
        liveFish(scene, toothColumn - 3, toothRow - 2, 8, 5, 1, "bigfish2right");
        liveFish(scene, toothColumn - 1, toothRow - 1, 4, 3, 1, "UFO");
        liveFish(scene, toothColumn + 5, toothRow, 4, 3, 1, "fish05");
        dispatchCollisions(scene);
        // Freed slots are reused by the splats, so look the sprites up by name.
        const char* label = facing == kRight ? "right" : "left";
        EXPECT_TRUE(testing::liveNamed(scene, "fish03").empty()) << label;
        EXPECT_TRUE(testing::liveNamed(scene, "fish12").empty()) << label;
        EXPECT_EQ(testing::liveNamed(scene, "bigfish2right").size(), 1u) << label;
        EXPECT_EQ(testing::liveNamed(scene, "UFO").size(), 1u) << label;
        EXPECT_EQ(testing::liveNamed(scene, "fish05").size(), 1u) << label;
        EXPECT_TRUE(shark.live);
        // Two fish bitten in one dispatch leave two splats, so the search does not stop at the
        // first hit.
        EXPECT_EQ(testing::liveNamed(scene, "splat").size(), 2u) << label;
    }
}

}  // namespace
}  // namespace bw
