/*
 * Checks how a seaweed stalk is drawn, planted and aged. buildSeaweedFrames writes both sway
 * frames from a height, a number of shown rows and a style. spawnSeaweed draws these and the rest
 * at random, stores them in param1, param2 and param3 and installs resizeSeaweed, which changes
 * param2 with age and rebuilds the frames. The tests force the draws to their ends, then follow
 * one stalk pass by pass from planting until it has withered away. Time spans are drawn in
 * milliseconds, so tick counts depend on the tick interval.
 */
#include "creatures/seaweed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/creatures/test_support.h"

namespace bw {
namespace {

using testing::CreatureTest;
using testing::kMaxU;
using testing::ScriptedRandom;

// Rows of a frame that hold a strand.
int strandRows(const std::string& frame) {
    int rows = 0;
    for (size_t start = 0; start < frame.size();) {
        const size_t end = frame.find('\n', start);
        // An empty row puts the next line break right at the start position, so it is skipped. In
        // a frame of three empty rows and two strands the result is 2.
        if (end != start) ++rows;
        // Text after the last line break has been counted by now; without this exit the next start
        // would be computed from npos.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return rows;
}

// Two empty frames, because buildSeaweedFrames leaves sprites with any other number of frames
// alone. The text does not matter, as the build overwrites it.
Sprite twoFrameStalk() {
    Sprite stalk("", std::string_view(), 2, 21, 1, "seaweed");
    stalk.addFrame("");
    return stalk;
}

class SeaweedFramesTest : public CreatureTest {};

TEST_F(SeaweedFramesTest, BottomRowsAreMirroredStrandsAboveEmptyRows) {
    struct Case {
        int32_t height, shown, style;
        std::string first, second;
    };
    // Which side a strand takes depends on its row counted from the top: with style 0 the first
    // frame has $) in even rows and ($ in odd ones, and the second frame the reverse. Rows already
    // shown thus keep their side as the stalk grows. More shown rows than the height, as in 9 of
    // 2, are cut to the height.
    const Case cases[] = {
        {5, 2, 0, "\n\n\n($\n$)\n", "\n\n\n$)\n($\n"},
        {4, 4, 1, "$}\n{$\n$}\n{$\n", "{$\n$}\n{$\n$}\n"},
        {3, 0, 0, "\n\n\n", "\n\n\n"},
        {2, 9, 0, "$)\n($\n", "($\n$)\n"},
        {3, 1, 7, "\n\n$}\n", "\n\n{$\n"},   // styles above 1 take the braces
        {3, 1, -4, "\n\n$)\n", "\n\n($\n"},  // styles below 0 take the parentheses
    };
    for (const Case& c : cases) {
        Sprite stalk = twoFrameStalk();
        buildSeaweedFrames(stalk, c.height, c.shown, c.style);
        ASSERT_EQ(stalk.frames.size(), 2u);
        EXPECT_EQ(stalk.frames[0], c.first) << c.height << "/" << c.shown << "/" << c.style;
        EXPECT_EQ(stalk.frames[1], c.second) << c.height << "/" << c.shown << "/" << c.style;
    }
}

TEST_F(SeaweedFramesTest, RebuildForgetsTheOldMeasures) {
    Sprite stalk = twoFrameStalk();
    buildSeaweedFrames(stalk, 3, 1, 0);
    // Reading height and width between the builds matters: a measure remembered from the first
    // frames would show up as 4 or 2 in the checks below.
    ASSERT_EQ(stalk.height(), 4);
    ASSERT_EQ(stalk.width(), 2);
    buildSeaweedFrames(stalk, 9, 2, 0);
    EXPECT_EQ(stalk.height(), 10) << "height rows plus the empty last row";
    buildSeaweedFrames(stalk, 9, 0, 0);
    // No strand is left, so the width drops to 0, though the nine empty rows remain in the frame.
    EXPECT_EQ(stalk.width(), 0);
}

TEST_F(SeaweedFramesTest, OnlyATwoFrameSpriteIsRewritten) {
    const std::vector<std::string_view> three = {"a", "b", "c"};
    Sprite one("x", std::nullopt, 2, 21, 1, "seaweed");
    Sprite triple(three, std::nullopt, 2, 21, 1, "seaweed");
    // The height and shown rows are ones that would clearly change a two-frame sprite, so
    // unchanged text shows that the call was refused.
    buildSeaweedFrames(one, 5, 5, 0);
    buildSeaweedFrames(triple, 5, 5, 0);
    EXPECT_EQ(one.frames, std::vector<std::string>{"x"});
    EXPECT_EQ(triple.frames, (std::vector<std::string>{"a", "b", "c"}));
}

class SpawnSeaweedTest : public CreatureTest {};

// Every draw at its low end, or every draw at its high end.
TEST_F(SpawnSeaweedTest, DrawsSpanHeightDepthColumnSwayAndLifetime) {
    struct Case {
        int32_t rows, tickInterval;
        uint32_t u;
        int32_t height, depth, style, column, framePeriod, lifetime;
    };
    // The tallest stalk is 3 plus the larger of 4 and a fifth of the rows: 7 for 12 rows, 8 for 25
    // and 13 for 50. Lifetimes are 30 to 300 s and frame periods 500 to 2000 ms, divided by the
    // interval and rounded down, so 500 / 15 gives 33. 500 / 1000 would be 0 and becomes 1.
    const Case cases[] = {
        {12, 100, 0, 3, 21, 0, 1, 5, 300},       {12, 100, kMaxU, 7, 20, 1, 39, 20, 3000},
        {25, 15, 0, 3, 21, 0, 1, 33, 2000},      {25, 15, kMaxU, 8, 20, 1, 39, 133, 20000},
        {50, 1000, 0, 3, 21, 0, 1, 1, 30},       {50, 1000, kMaxU, 13, 20, 1, 39, 2, 300},
        {4, 100, kMaxU, 7, 20, 1, 39, 20, 3000},  // m never drops below 4
    };
    for (const Case& c : cases) {
        Scene& scene = makeScene(40, c.rows);
        state().tickInterval = c.tickInterval;
        // Nothing is queued, so the fallback answers all draws. The high end also hits the
        // one-in-ten chance of a random depth, which is why those rows expect depth 20 and not 21.
        ScriptedRandom random(state().random, c.u);
        spawnSeaweed(&scene);
        Sprite* stalk = testing::onlyLive(scene, "seaweed");
        ASSERT_NE(stalk, nullptr);
        SCOPED_TRACE(::testing::Message() << "rows " << c.rows << " interval " << c.tickInterval << " u " << c.u);
        EXPECT_EQ(stalk->param1, c.height);
        EXPECT_EQ(stalk->param2, 1);
        EXPECT_EQ(stalk->param3, c.style);
        EXPECT_EQ(stalk->depth, c.depth);
        EXPECT_EQ(stalk->x, c.column);
        // On a grid of 4 rows a stalk of height 7 starts at row -3, above the top edge, and still
        // ends on the last row.
        EXPECT_EQ(stalk->y, c.rows - c.height) << "the bottom strand stands on the last row";
        EXPECT_EQ(stalk->framePeriod, c.framePeriod);
        EXPECT_EQ(stalk->lifetime, c.lifetime);
        EXPECT_EQ(stalk->color, 2);
        EXPECT_EQ(stalk->facingRight, 1);
        EXPECT_EQ(stalk->underwater, 0);
        EXPECT_EQ(stalk->onFrame, &resizeSeaweed);
        EXPECT_EQ(stalk->vx, 0);
        ASSERT_EQ(stalk->frames.size(), 2u);
        EXPECT_EQ(strandRows(stalk->frames[0]), 1);
        // The extra row is the empty one after the final line break; it falls just below the grid.
        EXPECT_EQ(stalk->height(), c.height + 1);
    }
}

TEST_F(SpawnSeaweedTest, OneStalkInTenStandsAtARandomDepth) {
    struct Case {
        uint32_t chance, depthDraw;
        int32_t depth;
    };
    // A chance of 9 keeps the usual depth 21. A chance of 10 leads to a second draw between 3 and
    // 20, checked at both ends.
    const Case cases[] = {
        {testing::uFor(1, 10, 9), 0, 21},
        {testing::uFor(1, 10, 10), 0, 3},
        {testing::uFor(1, 10, 10), kMaxU, 20},
    };
    for (const Case& c : cases) {
        Scene& scene = makeScene(40, 25);
        ScriptedRandom random(state().random);
        // The first value is for the height and the second for the chance. The depth is queued
        // only when it will be asked for; otherwise a later draw would receive it.
        random.then(0).then(c.chance);
        if (c.chance == testing::uFor(1, 10, 10)) random.then(c.depthDraw);
        spawnSeaweed(&scene);
        ASSERT_EQ(testing::liveNamed(scene, "seaweed").size(), 1u);
        EXPECT_EQ(testing::liveNamed(scene, "seaweed")[0]->depth, c.depth);
    }
}

TEST_F(SpawnSeaweedTest, TwoColumnGridPlantsInColumnOne) {
    // Columns are drawn from 1 to the width less 1. With two columns that range is the single
    // value 1, so low, middle and high draws must agree.
    for (uint32_t u : {0u, kMaxU / 2, kMaxU}) {
        Scene& scene = makeScene(2, 25);
        ScriptedRandom random(state().random, u);
        spawnSeaweed(&scene);
        ASSERT_EQ(testing::liveNamed(scene, "seaweed").size(), 1u);
        EXPECT_EQ(testing::liveNamed(scene, "seaweed")[0]->x, 1) << "u " << u;
    }
}

TEST_F(SpawnSeaweedTest, PlantedStalkShowsOneStrandOnTheLastRow) {
    Scene& scene = makeScene(40, 25);
    ScriptedRandom random(state().random);
    // The draws in order: 4 for the height, which makes it 7, then the depth chance, eight for the
    // colours, one more, and 19 for the column, which becomes 20.
    random.pick(0, 5, 4).then(0).colors().then(0).pick(0, 38, 19);
    spawnSeaweed(&scene);
    pass();
    ASSERT_EQ(testing::liveNamed(scene, "seaweed").size(), 1u) << "a planted stalk draws on its first pass";
    // The bottom strand is row 6 of the frame, an even row, so the first frame puts its ) in the
    // right-hand cell, column 21.
    EXPECT_TRUE(testing::cellAt(grid(), 20, 24) == ')' || testing::cellAt(grid(), 21, 24) == ')');
    EXPECT_FALSE(testing::rowHasInk(grid(), 23)) << "only the bottom row shows at planting";
}

class SeaweedGrowthTest : public CreatureTest {
protected:
    // A stalk of height 10 with lifetime 1000, planted the way spawnSeaweed plants one.
    Sprite* plant(Scene& scene) {
        Sprite stalk = twoFrameStalk();
        stalk.param1 = 10;
        stalk.param2 = 1;
        // Style 0 draws parentheses; the three params must match the arguments of the build below,
        // because resizeSeaweed works from them later.
        stalk.param3 = 0;
        buildSeaweedFrames(stalk, 10, 1, 0);
        stalk.lifetime = 1000;
        stalk.framePeriod = 5;
        stalk.onFrame = resizeSeaweed;
        const int32_t slot = spawnSprite(scene, stalk, 5, scene.rows - 10, 0, 0, 0, 0);
        // Points into the pool's own slot, so the test sees changes made during a pass. It relies
        // on a free slot, since a failed spawn returns a negative index.
        return &scene.slots[static_cast<size_t>(slot)];
    }
};

TEST_F(SeaweedGrowthTest, GrowsInTheFirstTenthAndWithersInTheLastTwentieth) {
    Scene& scene = makeScene(20, 30);
    Sprite* stalk = plant(scene);
    std::vector<int32_t> gains;   // draw ages at which a row was added
    std::vector<int32_t> losses;  // draw ages at which a row was taken away
    int32_t shown = 1;
    for (int32_t age = 1; age <= 995; ++age) {
        // A sprite starts at age 1 and gains one per pass, so the loop counter is also the age at
        // which the coming pass draws.
        ASSERT_EQ(stalk->age, age);
        pass();
        ASSERT_TRUE(stalk->live) << "removed early, after the draw at age " << age;
        ASSERT_LE(std::abs(stalk->param2 - shown), 1) << "at most one row per pass, age " << age;
        if (stalk->param2 > shown) gains.push_back(age);
        if (stalk->param2 < shown) losses.push_back(age);
        shown = stalk->param2;
        ASSERT_EQ(strandRows(stalk->frames[0]), shown) << "frames follow the shown rows, age " << age;
        ASSERT_EQ(strandRows(stalk->frames[1]), shown);
        // By now the rises at ages 11 to 81 have added eight rows to the first one; the tenth row
        // follows at 91.
        if (age == 90) {
            EXPECT_EQ(shown, 9);
        }
        if (age >= 91 && age <= 950) {
            ASSERT_EQ(shown, 10) << "standing at full height, age " << age;
        }
    }
    // One row about every tenth of the growing phase: age 10k or 10k + 1 for the k-th.
    ASSERT_EQ(gains.size(), 9u);
    // The growing phase is a tenth of 1000 ticks, so ten rows take 10 ticks apiece. One row shows
    // from the start, which leaves nine to gain.
    EXPECT_EQ(gains[0], 11);
    EXPECT_EQ(gains[1], 21);
    EXPECT_EQ(gains[2], 31);
    EXPECT_EQ(gains[8], 91);
    for (size_t k = 1; k <= gains.size(); ++k) {
        EXPECT_GE(gains[k - 1], static_cast<int32_t>(10 * k)) << "gain " << k;
        EXPECT_LE(gains[k - 1], static_cast<int32_t>(10 * k + 1)) << "gain " << k;
    }
    // One row about every fifth tick of the withering phase, the last at 995.
    ASSERT_EQ(losses.size(), 10u);
    // Withering takes the last 50 ticks, 5 for each of ten rows. It starts after age 950 and ends
    // at 995, short of the full lifetime.
    EXPECT_EQ(losses.front(), 951);
    EXPECT_EQ(losses.back(), 995);
    for (size_t k = 1; k <= losses.size(); ++k) {
        EXPECT_GE(losses[k - 1], static_cast<int32_t>(950 + 5 * (k - 1))) << "loss " << k;
        EXPECT_LE(losses[k - 1], static_cast<int32_t>(951 + 5 * (k - 1))) << "loss " << k;
    }
    EXPECT_EQ(shown, 0);
    // The draw at age 995 took away the last row, so this next pass meets a stalk without any
    // strand.
    pass();
    EXPECT_FALSE(stalk->live) << "nothing left to draw: removed before the lifetime is over";
    EXPECT_EQ(scene.liveCount, 0);
}

TEST_F(SeaweedGrowthTest, WithoutAPositiveLifetimeTheStalkNeverChanges) {
    for (int32_t lifetime : {0, -1, -500}) {
        Sprite stalk = twoFrameStalk();
        stalk.param1 = 10;
        // Three rows of ten leave room to grow and to wither, so a change in either direction
        // would be seen.
        stalk.param2 = 3;
        buildSeaweedFrames(stalk, 10, 3, 0);
        const std::vector<std::string> before = stalk.frames;
        stalk.lifetime = lifetime;
        for (int32_t age : {1, 2, 50, 1000, 100000}) {
            stalk.age = age;
            // Called directly with ages far beyond a normal life. Without a positive lifetime
            // there is no first tenth or last twentieth to measure against, so the stalk must stay
            // as it is. The null scene shows that the routine works from the sprite alone.
            resizeSeaweed(age, nullptr, &stalk, 0, 0);
        }
        EXPECT_EQ(stalk.param2, 3) << "lifetime " << lifetime;
        EXPECT_EQ(stalk.frames, before) << "lifetime " << lifetime;
    }
    resizeSeaweed(1, nullptr, nullptr, 0, 0);  // no sprite: nothing to do
}

}  // namespace
}  // namespace bw
