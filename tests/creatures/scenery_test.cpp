/*
 * Checks the two pieces of fixed scenery: the water, whose frame is built to suit the grid width,
 * and the castle, which replaces itself when it dies. The water tests call buildWaterFrame on the
 * catalogue's sprite and take the resulting text apart line by line. The castle tests script the
 * random draws, call placeCastle and let render passes age the sprite until replaceCastle runs.
 * Draws are answered in the order they are made, so the scripts depend on the lifetime being drawn
 * before the column.
 */
#include "creatures/scenery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/creatures/test_support.h"

namespace bw {
namespace {

using testing::CreatureTest;
using testing::kMaxU;
using testing::ScriptedRandom;

// Splits at the line breaks and keeps what follows the last one, even when it is empty. A frame of
// four lines that ends with a break therefore gives five entries, which is also how height()
// counts it.
std::vector<std::string> linesOf(const std::string& frame) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = frame.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(frame.substr(start, end - start));
    }
    lines.push_back(frame.substr(start));
    return lines;
}

class WaterFrameTest : public CreatureTest {};

TEST_F(WaterFrameTest, EachLineIsTheShortestRunOfWholePatternsReachingTheWidth) {
    struct Case {
        int32_t columns;
        size_t lineLength;
    };
    // A pattern is 33 characters long. Width 100 needs four of them, as three reach only 99, while
    // 33 is met exactly by one and 34 already takes two. Zero and negative widths give empty
    // lines, but the four line breaks stay.
    const Case cases[] = {{100, 132}, {33, 33}, {34, 66}, {1, 33}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        buildWaterFrame(catalogue().water, c.columns, false, state().random);
        Sprite& water = catalogue().water;
        ASSERT_EQ(water.frames.size(), 1u);
        const std::vector<std::string> lines = linesOf(water.frames[0]);
        ASSERT_EQ(lines.size(), 5u) << "columns " << c.columns;
        EXPECT_EQ(lines[4], "") << "the frame ends with a line break";
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[i].size(), c.lineLength) << "columns " << c.columns;
        EXPECT_EQ(water.height(), 5);
    }
}

TEST_F(WaterFrameTest, LinesRepeatTheFourPatternsFromTheTopDown) {
    buildWaterFrame(catalogue().water, 34, false, state().random);
    const std::vector<std::string> lines = linesOf(catalogue().water.frames[0]);
    const std::string patterns[] = {
        "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
        "^^^^ ^^^  ^^^   ^^^    ^^^^      ",
        "^^^^      ^^^^     ^^^    ^^     ",
        "^^$$$$$$^^^^$$$$$$^^^$$$$^^^^^^$$",
    };
    // Width 34 is the smallest that needs a second copy, so this also shows that the copies join
    // without a gap.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[i], patterns[i] + patterns[i]);
}

TEST_F(WaterFrameTest, HiddenWaterIsOneLineOfSpacesAsWideAsTheGrid) {
    struct Case {
        int32_t columns;
        std::string frame;
    };
    // Hidden water is cut to the exact width and not rounded up to whole patterns: 100 columns
    // give 100 spaces, where visible water would be 132 wide. With no columns the line break alone
    // remains.
    const Case cases[] = {{7, "       \n"}, {100, std::string(100, ' ') + "\n"}, {0, "\n"}};
    for (const Case& c : cases) {
        buildWaterFrame(catalogue().water, c.columns, true, state().random);
        Sprite& water = catalogue().water;
        ASSERT_EQ(water.frames.size(), 1u);
        EXPECT_EQ(water.frames[0], c.frame) << "columns " << c.columns;
        EXPECT_EQ(water.height(), 2);
    }
}

TEST_F(WaterFrameTest, KeepsColourAndDepthFacesRightAndHasNoFixedColours) {
    Sprite& water = catalogue().water;
    water.color = 5;
    water.depth = 17;
    // Set to the opposite of what the build must leave behind; colour and depth get unusual values
    // so that a reset would show.
    water.facingRight = 0;
    buildWaterFrame(catalogue().water, 40, false, state().random);
    EXPECT_EQ(water.color, 5);
    EXPECT_EQ(water.depth, 17);
    EXPECT_EQ(water.facingRight, 1);
    ASSERT_TRUE(water.mask.has_value());
    EXPECT_EQ(*water.mask, "");
    // A rebuild for another width replaces the frame instead of adding one.
    buildWaterFrame(catalogue().water, 70, false, state().random);
    EXPECT_EQ(water.frames.size(), 1u);
    // 70 columns take three patterns, 99 characters. The earlier build for 40 columns was 66 wide,
    // so a frame left over from it would be noticed.
    EXPECT_EQ(water.width(), 99);
}

TEST_F(WaterFrameTest, LowestLineLetsTheDeepShowThroughItsGaps) {
    Scene& scene = makeScene(33, 20);
    buildWaterFrame(catalogue().water, 33, false, state().random);
    // Depth 30 puts this row of # behind the water. It lies on row 9, where the fourth line of
    // water placed at row 6 comes to rest.
    Sprite behind(std::string(33, '#'), std::nullopt, 1, 30, 1, "behind");
    spawnSprite(scene, behind, 0, 9, 0, 0, 0, 0);
    spawnSprite(scene, catalogue().water, 0, 6, 0, 0, 0, 0);
    pass();
    const std::string lowest = "^^$$$$$$^^^^$$$$$$^^^$$$$^^^^^^$$";
    for (int32_t column = 0; column < 33; ++column) {
        // A $ in a frame is see-through, so the sprite behind must show there. The lowest pattern
        // consists of ^ and $ alone, which is why two outcomes cover all columns.
        const char expected = lowest[static_cast<size_t>(column)] == '$' ? '#' : '^';
        EXPECT_EQ(testing::cellAt(grid(), column, 9), expected) << "column " << column;
    }
    EXPECT_EQ(testing::cellAt(grid(), 0, 6), '~');
}

class CastleTest : public CreatureTest {
protected:
    // Searches the pool afresh at each call, so the result follows replacements; the name is spelt
    // as the sprite carries it.
    std::vector<Sprite*> castles() { return testing::liveNamed(*scene_, "castel"); }
};

TEST_F(CastleTest, CatalogueCastleIs31By13) {
    // The fit rules below depend on these measures.
    EXPECT_EQ(catalogue().castle.width(), 31);
    EXPECT_EQ(catalogue().castle.height(), 13);
}

TEST_F(CastleTest, FitsOnlyWhenWiderAndTallerBelowTheWaterThanTheCastle) {
    struct Case {
        int32_t columns, rows, waterRow;
        bool placed;
    };
    // Both comparisons are strict. 31 columns equal the castle's width and are refused, 32 are
    // enough; 23 rows with the water at 10 leave 13, exactly its height, and are refused, while 24
    // leave 14.
    const Case cases[] = {
        {31, 40, 0, false}, {32, 40, 0, true},  {80, 23, 10, false},
        {80, 24, 10, true}, {80, 13, 0, false}, {80, 14, 0, true},   {0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Scene& scene = makeScene(c.columns, c.rows, c.waterRow);
        placeCastle(&scene);
        EXPECT_EQ(castles().size(), c.placed ? 1u : 0u)
            << c.columns << "x" << c.rows << " water row " << c.waterRow;
    }
}

TEST_F(CastleTest, StandsOnTheBottomAtARandomColumnOfTheRoomLeft) {
    struct Case {
        int32_t columns, rows, waterRow;
        uint32_t columnDraw;
        int32_t column;
    };
    // The column runs from 0 to the grid width less 31, so 32 columns allow 0 or 1 and 100 columns
    // allow 0 to 69. The highest draw must give the last of these and not one beyond.
    const Case cases[] = {
        {32, 24, 10, 0, 0},
        {32, 24, 10, kMaxU, 1},
        {100, 24, 10, testing::uFor(0, 69, 40), 40},
        {100, 14, 0, kMaxU, 69},
    };
    for (const Case& c : cases) {
        Scene& scene = makeScene(c.columns, c.rows, c.waterRow);
        ScriptedRandom random(state().random);
        // The first value answers the lifetime draw and the second the column. Swapped, the column
        // would be 0 in all cases.
        random.then(0).then(c.columnDraw);
        placeCastle(&scene);
        const std::vector<Sprite*> placed = castles();
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0]->x, c.column);
        EXPECT_EQ(placed[0]->y, c.rows - 13) << "the last row of the castle is the grid's last";
        EXPECT_EQ(placed[0]->vx, 0);
        EXPECT_EQ(placed[0]->vy, 0);
        EXPECT_GT(placed[0]->y, c.waterRow) << "entirely below the water line";
    }
}

TEST_F(CastleTest, LivesThirtySecondsToFiveMinutes) {
    struct Case {
        int32_t tickInterval;
        uint32_t draw;
        int32_t lifetime;
    };
    // The draw is a time from 30000 to 300000 ms, divided by the tick interval and rounded down:
    // 30000 / 115 gives 260. Where an interval is longer than the time drawn the quotient is 0,
    // and the castle gets a lifetime of one tick instead.
    const Case cases[] = {
        {100, 0, 300}, {100, kMaxU, 3000}, {115, 0, 260}, {300000, 0, 1}, {1000000, kMaxU, 1},
    };
    for (const Case& c : cases) {
        Scene& scene = makeScene(80, 30, 10);
        state().tickInterval = c.tickInterval;
        ScriptedRandom random(state().random);
        random.then(c.draw);
        placeCastle(&scene);
        ASSERT_EQ(castles().size(), 1u);
        EXPECT_EQ(castles()[0]->lifetime, c.lifetime) << "tick interval " << c.tickInterval;
        EXPECT_EQ(castles()[0]->onDeath, &replaceCastle);
    }
}

TEST_F(CastleTest, IsReplacedAtANewColumnWhenItsLifetimeRunsOut) {
    Scene& scene = makeScene(80, 30, 10);
    ScriptedRandom random(state().random);
    // With 80 columns the castle can stand at 0 to 49. The 30000 ms drawn here become 300 ticks at
    // the fixture's interval of 100.
    random.pick(30000, 300000, 30000).pick(0, 49, 10);
    placeCastle(&scene);
    const Sprite* first = castles().at(0);
    ASSERT_EQ(first->lifetime, 300);

    for (int i = 1; i < 300; ++i) pass();
    ASSERT_EQ(castles().size(), 1u);
    EXPECT_EQ(castles()[0], first) << "still the first castle after 299 passes";

    // Queued before the pass, because replaceCastle makes its draws while that pass is running.
    // 120000 ms give the second castle 1200 ticks.
    random.pick(30000, 300000, 120000).pick(0, 49, 37);
    pass();
    const std::vector<Sprite*> now = castles();
    ASSERT_EQ(now.size(), 1u) << "exactly one castle after the replacement";
    EXPECT_EQ(now[0]->x, 37);
    EXPECT_EQ(now[0]->y, 17);
    EXPECT_EQ(now[0]->lifetime, 1200);
    EXPECT_EQ(now[0]->age, 1) << "the new castle is first drawn in the next pass";
    pass();
    bool bottomDrawn = false;
    // The castle covers rows 17 to 29 and columns 37 to 67. One inked cell in its bottom row is
    // enough, since the drawing need not fill the whole row.
    for (int32_t column = 37; column < 37 + 31; ++column) bottomDrawn |= testing::cellAt(grid(), column, 29) != 0;
    EXPECT_TRUE(bottomDrawn) << "the new castle stands on the last row";
}

TEST_F(CastleTest, ChainEndsWhenTheReplacementFindsThePoolFull) {
    Scene& scene = makeScene(80, 30, 10);
    placeCastle(&scene);
    ASSERT_EQ(castles().size(), 1u);
    // The castle and the fillers now hold all slots. The dying castle still occupies its own while
    // replaceCastle runs, so the new one finds no room, and the slot is freed afterwards.
    testing::fillPool(scene);
    castles()[0]->lifetime = castles()[0]->age;  // dies in the next pass
    pass();
    EXPECT_TRUE(castles().empty());
    EXPECT_EQ(scene.liveCount, kPoolSize - 1);
    // A slot is free again, but nothing is waiting to take it.
    for (int i = 0; i < 5; ++i) pass();
    EXPECT_TRUE(castles().empty());
    EXPECT_EQ(scene.liveCount, kPoolSize - 1);
}

TEST_F(CastleTest, ChainEndsWhenTheGridNoLongerFits) {
    Scene& scene = makeScene(80, 30, 10);
    placeCastle(&scene);
    ASSERT_EQ(castles().size(), 1u);
    // Just the scene's column count shrinks, to a width equal to the castle's; the grid keeps its
    // 80 columns, so the last pass can still draw as before.
    scene.columns = 31;  // the next placement finds no room
    castles()[0]->lifetime = castles()[0]->age;
    pass();
    EXPECT_TRUE(castles().empty());
    EXPECT_EQ(scene.liveCount, 0);
}

TEST_F(CastleTest, ReplaceNeedsBothSceneAndSprite) {
    Scene& scene = makeScene(80, 30, 10);
    // A sprite outside the pool will do. With either pointer null nothing may be planted, and the
    // third call shows that both together suffice.
    Sprite dying;
    replaceCastle(1, &scene, nullptr, 0, 0);
    replaceCastle(1, nullptr, &dying, 0, 0);
    EXPECT_TRUE(castles().empty());
    replaceCastle(1, &scene, &dying, 0, 0);
    EXPECT_EQ(castles().size(), 1u);
}

}  // namespace
}  // namespace bw
