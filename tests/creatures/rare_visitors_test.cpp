/*
 * Tests the visitors that appear now and then: a diver, a two-part credits banner, a skull and a
 * UFO. Each test spawns one into a scene of chosen size, steers the random draws to the ends of
 * their ranges, and checks the place, the lifetime in ticks and the callbacks. The credits run as
 * a chain, in which the unfolding banner's death callback puts the complete one in its place.
 * Tests that follow a sprite over time count `pass` calls exactly, because lifetimes run down by
 * one with each.
 */
#include "creatures/rare_visitors.h"

#include <gtest/gtest.h>

#include <vector>

#include "creatures/fish.h"
#include "engine/motion.h"
#include "tests/creatures/test_support.h"

namespace bw {
namespace {

using testing::CreatureTest;
using testing::kMaxU;
using testing::ScriptedRandom;

class DiverTest : public CreatureTest {};

TEST_F(DiverTest, CatalogueDiverIs14By14) {
    // The fit rules below depend on these measures.
    EXPECT_EQ(catalogue().diver.width(), 14);
    EXPECT_EQ(catalogue().diver.height(), 14);
}

// The grid must be strictly larger than the 14 by 14 drawing: 14 columns are too few and 15 are
// enough. The rows are counted from the water line, so 24 rows with water at 10 leave 14 and fail,
// while 25 leave 15.
TEST_F(DiverTest, NeedsRoomBesideAndBelowTheWater) {
    struct Case {
        int32_t columns, rows, waterRow;
        bool spawned;
    };
    const Case cases[] = {
        {14, 40, 0, false}, {15, 40, 0, true},  {80, 24, 10, false}, {80, 25, 10, true},
        {80, 14, 0, false}, {80, 15, 0, true},  {0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Scene& scene = makeScene(c.columns, c.rows, c.waterRow);
        spawnDiver(&scene, kSurfaceRow);
        EXPECT_EQ(testing::liveNamed(scene, "diver").size(), c.spawned ? 1u : 0u)
            << c.columns << "x" << c.rows << " water " << c.waterRow;
    }
}

TEST_F(DiverTest, StandsOnTheBottomForFiveToTwentySeconds) {
    struct Case {
        int32_t columns, tickInterval;
        uint32_t u;
        int32_t column, lifetime;
    };
    // The column runs from 0 to columns - 14, so 80 columns end at 66. The lifetime is 5000 to
    // 20000 ms in whole ticks: 20000 / 15 = 1333, and 5000 / 30000 = 0 is raised to 1.
    const Case cases[] = {
        {15, 100, 0, 0, 50}, {15, 100, kMaxU, 1, 200}, {80, 15, kMaxU, 66, 1333}, {80, 30000, 0, 0, 1},
    };
    for (const Case& c : cases) {
        Scene& scene = makeScene(c.columns, 30, 10);
        state().tickInterval = c.tickInterval;
        ScriptedRandom random(state().random, c.u);
        spawnDiver(&scene, kSurfaceRow);
        Sprite* diver = testing::onlyLive(scene, "diver");
        ASSERT_NE(diver, nullptr);
        EXPECT_EQ(diver->x, c.column) << c.columns << " columns, u " << c.u;
        EXPECT_EQ(diver->y, 30 - 14);
        EXPECT_EQ(diver->lifetime, c.lifetime) << "interval " << c.tickInterval;
        EXPECT_EQ(diver->param1, 1);
        EXPECT_EQ(diver->onFrame, &diverBubbles);
        EXPECT_EQ(diver->vx, 0);
        EXPECT_EQ(diver->vy, 0);
    }
}

TEST_F(DiverTest, BlowsBubblesWhileStandingAndIsGoneWhenHisTimeIsUp) {
    Scene& scene = makeScene(40, 30, 10);
    ScriptedRandom random(state().random);
    random.pick(5000, 20000, 5000);  // 50 ticks
    spawnDiver(&scene, kSurfaceRow);
    // Raised only after the spawn, so that the diver's own lifetime is not drawn at the top of its
    // range.
    random.setFallback(kMaxU);  // every bubble chance taken
    pass();
    EXPECT_EQ(testing::liveNamed(scene, "bubble").size(), 1u);
    // With the pass above this makes 50, the diver's whole lifetime. `moveSprites` runs in between
    // to let the bubbles rise; the diver has no speed and stays put.
    for (int i = 2; i <= 50; ++i) {
        moveSprites(scene);
        pass();
    }
    EXPECT_EQ(testing::liveNamed(scene, "diver").size(), 0u);
    EXPECT_FALSE(testing::liveNamed(scene, "bubble").empty()) << "his last bubbles still rise";
}

class CreditsTest : public CreatureTest {
protected:
    // Both banners are named "credit", so the frame count tells them apart: 7 for the rising one
    // and 1 for the complete one. The lookup is repeated on each call and gives null once the
    // banner is gone.
    Sprite* rising() {
        for (Sprite* sprite : testing::liveNamed(*scene_, "credit")) {
            if (sprite->frames.size() == 7) return sprite;
        }
        return nullptr;
    }
    Sprite* complete() {
        for (Sprite* sprite : testing::liveNamed(*scene_, "credit")) {
            if (sprite->frames.size() == 1) return sprite;
        }
        return nullptr;
    }
};

// The positions in the tests below follow from these measures, for example 100 - 47 = 53 for the
// last column and 25 - 7 = 18 for the row.
TEST_F(CreditsTest, BannersAre47By7) {
    EXPECT_EQ(catalogue().creditBanner.width(), 47);
    EXPECT_EQ(catalogue().creditBanner.height(), 7);
    EXPECT_EQ(catalogue().creditRising.width(), 47);
    EXPECT_EQ(catalogue().creditRising.height(), 7);
    EXPECT_EQ(catalogue().creditRising.frames.size(), 7u);
}

TEST_F(CreditsTest, UnfoldsOnTheBottomEvenWhereTheGridIsTooNarrow) {
    struct Case {
        int32_t columns, rows;
        uint32_t u;
        int32_t column;
    };
    // The column lies between 0 and columns - 47, whichever is lower coming first. On 40 columns
    // the range is therefore -7 to 0, and on 100 it is 0 to 53. Unlike the diver, the banner is
    // spawned even if it does not fit: with 5 rows its top is at row -2.
    const Case cases[] = {
        {40, 25, 0, -7}, {40, 25, kMaxU, 0}, {100, 25, kMaxU, 53}, {47, 25, kMaxU, 0}, {10, 5, 0, -37},
    };
    for (const Case& c : cases) {
        Scene& scene = makeScene(c.columns, c.rows, 10);
        ScriptedRandom random(state().random, c.u);
        spawnCredits(&scene, kSurfaceRow);
        ASSERT_NE(rising(), nullptr);
        EXPECT_EQ(rising()->x, c.column) << c.columns << " columns, u " << c.u;
        EXPECT_EQ(rising()->y, c.rows - 7);
        pass();
        ASSERT_NE(rising(), nullptr) << "the bottom rule is drawn from the first tick";
        EXPECT_TRUE(testing::rowHasInk(grid(), c.rows - 1));
        EXPECT_FALSE(testing::rowHasInk(grid(), c.rows - 2)) << "only the rule at first";
    }
}

TEST_F(CreditsTest, RisingBannerPlaysEachFrameForTwoHundredMilliseconds) {
    struct Case {
        int32_t tickInterval, period;
    };
    // The period is 200 ms in whole ticks, at least 1: 200 / 15 = 13, and 200 / 1000 = 0 is raised
    // to 1.
    const Case cases[] = {{100, 2}, {15, 13}, {1000, 1}};
    for (const Case& c : cases) {
        Scene& scene = makeScene(60, 25, 10);
        state().tickInterval = c.tickInterval;
        spawnCredits(&scene, kSurfaceRow);
        ASSERT_NE(rising(), nullptr);
        EXPECT_EQ(rising()->framePeriod, c.period);
        EXPECT_EQ(rising()->lifetime, 7 * c.period);
        EXPECT_EQ(rising()->onDeath, &showCreditBanner);
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < 7 * c.period; ++i) {
            ASSERT_NE(rising(), nullptr) << "pass " << i;
            // Read before the pass, because the pass draws this frame and then moves on. After the
            // final pass there would be no banner left to read from.
            shown.push_back(rising()->frameIndex);
            pass();
        }
        EXPECT_EQ(rising(), nullptr);
        std::vector<int32_t> expected;
        // Each frame number is repeated for one period, so a period of 2 expects 0, 0, 1, 1 and so
        // on up to 6, 6.
        for (int32_t frame = 0; frame < 7; ++frame) expected.insert(expected.end(), static_cast<size_t>(c.period), frame);
        EXPECT_EQ(shown, expected) << "interval " << c.tickInterval;
    }
}

TEST_F(CreditsTest, CompleteBannerTakesOverWhereTheRisingOneStood) {
    Scene& scene = makeScene(60, 25, 10);
    ScriptedRandom random(state().random);
    random.pick(0, 13, 9);
    spawnCredits(&scene, kSurfaceRow);
    // The rising banner lives 7 * 2 = 14 passes, so after 13 it is on its last one.
    for (int i = 0; i < 13; ++i) pass();
    ASSERT_NE(rising(), nullptr);
    EXPECT_EQ(complete(), nullptr);
    // Queued now because the next pass ends the rising banner, and its death callback draws the
    // lifetime of the complete one: 30000 ms at 100 ms a tick is 300.
    random.pick(10000, 30000, 30000);
    pass();
    EXPECT_EQ(rising(), nullptr);
    Sprite* banner = complete();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->x, 9);
    EXPECT_EQ(banner->y, 18);
    EXPECT_EQ(banner->lifetime, 300);
    pass();
    EXPECT_TRUE(testing::rowHasInk(grid(), 18)) << "the whole banner shows from the next tick";
    EXPECT_TRUE(testing::rowHasInk(grid(), 24));
    // Passes 2 to 299. The pass that created the banner does not count towards its lifetime, so it
    // is still there after these and goes with the next.
    for (int i = 2; i <= 299; ++i) pass();
    EXPECT_NE(complete(), nullptr);
    pass();
    EXPECT_EQ(complete(), nullptr) << "gone after its lifetime";
    EXPECT_EQ(scene.liveCount, 0);
}

TEST_F(CreditsTest, CompleteBannerLivesTenToThirtySeconds) {
    struct Case {
        uint32_t u;
        int32_t lifetime;
    };
    const Case cases[] = {{0, 100}, {kMaxU, 300}};
    for (const Case& c : cases) {
        Scene& scene = makeScene(60, 25, 10);
        ScriptedRandom random(state().random, c.u);
        Sprite dying;
        // The place comes from the column and row arguments, not from the dying sprite, which is
        // left at its defaults here.
        showCreditBanner(1, &scene, &dying, -4, 18);
        ASSERT_NE(complete(), nullptr);
        EXPECT_EQ(complete()->lifetime, c.lifetime);
        EXPECT_EQ(complete()->x, -4);
        EXPECT_EQ(complete()->y, 18);
    }
    showCreditBanner(1, nullptr, nullptr, 0, 0);
}

TEST_F(CreditsTest, NoRoomForTheCompleteBannerEndsTheCredits) {
    Scene& scene = makeScene(60, 25, 10);
    spawnCredits(&scene, kSurfaceRow);
    // Filled after the spawn, so the rising banner holds one slot and the fillers take the rest.
    testing::fillPool(scene);
    for (int i = 0; i < 14; ++i) pass();
    EXPECT_EQ(rising(), nullptr);
    EXPECT_EQ(complete(), nullptr);
    // The dying banner's slot is not yet free while its death callback runs, so the complete
    // banner finds no room. The slot is empty afterwards, which leaves one less than the pool
    // size.
    EXPECT_EQ(scene.liveCount, kPoolSize - 1);
}

class SkullTest : public CreatureTest {};

TEST_F(SkullTest, LiesOnTheBottomShortOfTheLastColumn) {
    const int32_t width = catalogue().skull.width();
    const int32_t height = catalogue().skull.height();
    struct Case {
        int32_t columns, tickInterval;
        uint32_t u;
        int32_t column, depth, lifetime;
    };
    // The last column is columns - width - 1, one short of touching the right edge. Depth runs
    // from 10 to 23 and the lifetime from 30 to 120 seconds, so 120000 / 15 = 8000 ticks.
    const Case cases[] = {
        {80, 100, 0, 0, 10, 300},
        {80, 100, kMaxU, 80 - width - 1, 23, 1200},
        {width, 100, 0, -1, 10, 300},  // too narrow: the range turns to -1..0
        {width, 100, kMaxU, 0, 23, 1200},
        {80, 15, kMaxU, 80 - width - 1, 23, 8000},
    };
    for (const Case& c : cases) {
        Scene& scene = makeScene(c.columns, 30, 10);
        state().tickInterval = c.tickInterval;
        ScriptedRandom random(state().random, c.u);
        spawnSkull(&scene, kSurfaceRow);
        Sprite* skull = testing::onlyLive(scene, "skull");
        ASSERT_NE(skull, nullptr);
        EXPECT_EQ(skull->x, c.column) << c.columns << " columns, u " << c.u;
        EXPECT_EQ(skull->y, 30 - height);
        EXPECT_EQ(skull->depth, c.depth);
        EXPECT_EQ(skull->lifetime, c.lifetime);
        EXPECT_EQ(skull->underwater, 1);
        EXPECT_EQ(skull->vx, 0);
    }
}

TEST_F(SkullTest, IsClippedAtTheWaterLineOnALowGrid) {
    const int32_t height = catalogue().skull.height();
    // The grid is exactly as tall as the skull, with the water line at row 1. A skull of one row
    // would lie wholly above the water and leave nothing to draw.
    ASSERT_GE(height, 2);
    // The water line cuts through the skull: its top row stays hidden.
    Scene& scene = makeScene(60, height, 1);
    spawnSkull(&scene, kSurfaceRow);
    pass();
    ASSERT_NE(testing::onlyLive(scene, "skull"), nullptr);
    EXPECT_FALSE(testing::rowHasInk(grid(), 0));
}

class UfoTest : public CreatureTest {};

TEST_F(UfoTest, SwimsLikeAFishWithoutBubbles) {
    struct Case {
        uint32_t facingDraw;
        int32_t facingRight;
        int32_t tickInterval, framePeriod;
    };
    const Case cases[] = {{0, 0, 100, 1}, {kMaxU, 1, 100, 1}, {kMaxU, 1, 15, 3}, {0, 0, 50, 1}};
    for (const Case& c : cases) {
        Scene& scene = makeScene(80, 30, 10);
        state().tickInterval = c.tickInterval;
        // Set to 1 so that the later check for 0 proves `spawnUfo` resets it, not that it merely
        // started out as 0.
        catalogue().ufo.param1 = 1;  // as if an earlier caller had switched bubbles on
        ScriptedRandom random(state().random);
        // The facing is the first draw: 0 gives left and the highest value gives right.
        random.then(c.facingDraw);
        spawnUfo(&scene, kSurfaceRow);
        Sprite* ufo = testing::onlyLive(scene, "UFO");
        ASSERT_NE(ufo, nullptr);
        EXPECT_EQ(ufo->facingRight, c.facingRight);
        EXPECT_EQ(ufo->x, c.facingRight == 1 ? 1 - ufo->width() : 79);
        EXPECT_EQ(ufo->vx > 0, c.facingRight == 1);
        EXPECT_EQ(ufo->param1, 0);
        // The frame period is 50 ms in whole ticks, at least 1: 50 / 15 = 3, and 50 / 100 = 0 is
        // raised to 1.
        EXPECT_EQ(ufo->framePeriod, c.framePeriod) << "interval " << c.tickInterval;
        EXPECT_EQ(ufo->lifetime, -1);
        EXPECT_EQ(ufo->underwater, 1);
        EXPECT_TRUE(ufo->bounceTop && ufo->bounceBottom);
        // The fish callback stays attached, so `param1` being 0 is all that keeps the UFO silent.
        // The loop below tests this with each chance draw at its top.
        EXPECT_EQ(ufo->onFrame, &fishBubbles);
        EXPECT_GE(ufo->y, 10);

        random.setFallback(kMaxU);  // every bubble chance taken
        for (int i = 0; i < 20; ++i) {
            moveSprites(scene);
            pass();
        }
        EXPECT_TRUE(testing::liveNamed(scene, "bubble").empty());
        EXPECT_TRUE(ufo->live);
    }
}

}  // namespace
}  // namespace bw
