/*
 * Checks the sprite as a value: how it measures its frames, resolves colour masks, and copies or
 * resets its fields. Height and width are computed on demand and cached, so changes to the frames
 * must drop the cache. A mask exists twice, as authored with digits and as resolved to letters,
 * and the tests follow both through construction, a new draw, a copy and a reset. Scripted random
 * numbers make the colours predictable. The last test covers the text helpers, which keep a
 * missing text apart from an empty one.
 */
#include "engine/sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

namespace bw {
namespace {

using test::ScriptedRandom;

class SpriteTest : public test::EngineTest {};

// The callbacks do nothing, as only their addresses are compared. Frame and death callbacks share
// a signature, so two separate functions are needed to notice one being copied into the other's
// field.
void noFrame(int32_t, Scene*, Sprite*, int32_t, int32_t) {}
void noDeath(int32_t, Scene*, Sprite*, int32_t, int32_t) {}
void noCollide(Scene*, Sprite*, Sprite*) {}

Sprite withFrames(std::vector<std::string_view> frames) {
    Sprite sprite(frames, std::nullopt, 7, 0, 1, std::nullopt);
    return sprite;
}

// Height is the number of newlines plus one, and width the longest row in bytes. Both are maxima
// over all frames, taken separately, so they may come from different frames.
TEST_F(SpriteTest, MeasuresCountRowsAndBytesOfTheLargestFrame) {
    struct Case {
        std::vector<std::string_view> frames;
        int32_t height, width;
        const char* why;
    };
    const Case cases[] = {
        {{""}, 1, 0, "an empty frame is one empty row"},
        {{"ab\n"}, 2, 2, "a trailing newline makes an empty last row"},
        {{"$$x\nab"}, 2, 3, "transparent cells count"},
        {{"  \n\n"}, 3, 2, "spaces count, empty rows count"},
        {{"a\nb\nc", "a\nb\nc\nd\ne"}, 5, 1, "tallest frame wins"},
        {{"abc", "x\n123456789\ny"}, 3, 9, "widest row of any frame wins"},
    };
    for (const Case& c : cases) {
        Sprite sprite = withFrames(c.frames);
        EXPECT_EQ(sprite.height(), c.height) << c.why;
        EXPECT_EQ(sprite.width(), c.width) << c.why;
    }
}

TEST_F(SpriteTest, MeasuresFollowFrameChanges) {
    Sprite sprite = withFrames({"ab"});
    EXPECT_EQ(sprite.height(), 1);
    EXPECT_EQ(sprite.width(), 2);

    sprite.addFrame("abcd\nx\ny");
    EXPECT_EQ(sprite.height(), 3);
    EXPECT_EQ(sprite.width(), 4);

    sprite.clearFrames();
    EXPECT_EQ(sprite.height(), 0) << "no frames measure 0 rows";
    EXPECT_EQ(sprite.width(), 0);

    // A frame rewritten in place is measured again once the caller forgets the measures.
    sprite.addFrame("a");
    // Reading the width here fills the cache. The direct write below goes past `addFrame`, so
    // nothing would drop the old value of 1 without the explicit call.
    EXPECT_EQ(sprite.width(), 1);
    sprite.frames[0] = "abcdef";
    sprite.forgetMeasures();
    EXPECT_EQ(sprite.width(), 6);
}

TEST_F(SpriteTest, DefaultConstructorGivesOneEmptyFrameInWhite) {
    const Sprite sprite;
    // An assertion rather than an expectation, because the next line indexes the first frame.
    ASSERT_EQ(sprite.frames.size(), 1u);
    EXPECT_EQ(sprite.frames[0], "");
    EXPECT_EQ(sprite.color, 15);
    EXPECT_EQ(sprite.depth, 0);
    EXPECT_EQ(sprite.facingRight, 1);
    EXPECT_EQ(sprite.maskSource, std::optional<std::string>(""));
    EXPECT_EQ(sprite.mask, std::optional<std::string>(""));
    EXPECT_FALSE(sprite.name.has_value());
    EXPECT_FALSE(sprite.live);
    EXPECT_EQ(sprite.lifetime, -1);
    EXPECT_EQ(sprite.framePeriod, -1);
    EXPECT_EQ(sprite.age, 1);
    // A value of -1 marks a measure not taken yet. These two are read as fields, since calling
    // `height()` or `width()` would fill them.
    EXPECT_EQ(sprite.cachedHeight, -1);
    EXPECT_EQ(sprite.cachedWidth, -1);
}

TEST_F(SpriteTest, ConstructorsKeepFrameOrderAndResolveTheMask) {
    ScriptedRandom random(state().random);
    // All eight classes are drawn although the mask uses only class 1, so the number of draws does
    // not depend on the mask's content. Class 4 takes no draw and becomes W.
    for (int i = 0; i < 8; ++i) random.pushInRange(9, 0, 11);  // every class "G"
    const std::string_view frames[] = {"one", "two", "three"};
    const Sprite sprite(frames, "1 4", 3, 21, 0, "fish03", state().random);
    EXPECT_EQ(sprite.frames, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(sprite.maskSource, std::optional<std::string>("1 4"));
    EXPECT_EQ(sprite.mask, std::optional<std::string>("G W"));
    EXPECT_EQ(sprite.color, 3);
    EXPECT_EQ(sprite.depth, 21);
    EXPECT_EQ(sprite.facingRight, 0);
    EXPECT_EQ(sprite.name, std::optional<std::string>("fish03"));
    EXPECT_EQ(random.pending(), 0u) << "one draw per digit class, eight in all";
    EXPECT_EQ(random.overrun(), 0u);
}

TEST_F(SpriteTest, RandomizeColorsGivesEachDigitClassOneLetter) {
    ScriptedRandom random(state().random);
    // Classes 1, 2, 3, 5, 6, 7, 8, 9 in that order; candidates c C r R y Y b B g G m M.
    for (int32_t index : {3, 8, 0, 11, 6, 9, 1, 5}) random.pushInRange(index, 0, 11);
    Sprite sprite("frame", "11 4\n22 0\n356789x4", 7, 0, 1, std::nullopt, state().random);
    EXPECT_EQ(sprite.mask, std::optional<std::string>("RR W\ngg 0\ncMbGCYxW"));
    EXPECT_EQ(sprite.maskSource, std::optional<std::string>("11 4\n22 0\n356789x4"));

    // Drawn again from the authored mask, not from the letters of the last draw.
    for (int i = 0; i < 8; ++i) random.pushInRange(0, 0, 11);
    // The resolved mask has no digits left to replace, so a second draw can only change the
    // colours if it starts from `maskSource`. With index 0 throughout, the drawn classes all turn
    // to c while 4 stays W.
    sprite.randomizeColors(state().random);
    EXPECT_EQ(sprite.mask, std::optional<std::string>("cc W\ncc 0\nccccccxW"));
    EXPECT_EQ(random.pending(), 0u);
}

// Passing no mask treats the two copies differently: the authored digits stay, while the resolved
// mask becomes empty rather than missing.
TEST_F(SpriteTest, SetFramesWithoutMaskKeepsAuthoredMaskAndEmptiesEffectiveOne) {
    Sprite sprite("old", "12\n4", 7, 0, 1, "kelp");
    sprite.frameIndex = 2;
    const std::string_view frames[] = {"a", "bb"};
    sprite.setFrames(frames, std::nullopt, 3, 9, 0);
    EXPECT_EQ(sprite.frames, (std::vector<std::string>{"a", "bb"}));
    EXPECT_EQ(sprite.maskSource, std::optional<std::string>("12\n4"));
    EXPECT_EQ(sprite.mask, std::optional<std::string>(""));
    EXPECT_EQ(sprite.color, 3);
    EXPECT_EQ(sprite.depth, 9);
    EXPECT_EQ(sprite.facingRight, 0);
    EXPECT_EQ(sprite.width(), 2);
}

// Source and copy start with different values in nearly all the compared fields, so a field that
// was not copied shows up. Position, speed and acceleration are the exception to the copying: the
// copy must keep its own 11 to 16 and take none of the source's 1.5.
TEST_F(SpriteTest, CopyFromTakesTemplateStateButNotMotion) {
    Sprite source("ab\ncd", "1W\n4", 5, 9, 1, "fish03", state().random);
    source.addFrame("x");
    source.facingRight = 0;
    source.onFrame = noFrame;
    source.onDeath = noDeath;
    source.onCollide = noCollide;
    source.underwater = 1;
    source.framePeriod = 3;
    source.lifetime = 40;
    source.age = 7;
    source.birthTick = 12;
    source.frameIndex = 1;
    source.param1 = 4;
    source.param2 = 5;
    source.param3 = 6;
    source.bounceTop = source.bounceBottom = true;
    source.hitDx = -3;
    source.hitDy = 7;
    source.x = source.y = source.vx = source.vy = source.ax = source.ay = 1.5;
    // With the template's cached measures at real values, the -1 expected in the copy proves that
    // they are not carried over.
    ASSERT_EQ(source.width(), 2);  // the template's caches are filled

    Sprite copy("p\nq\nr", std::nullopt, 1, 0, 1, "old");
    copy.addFrame("s");
    copy.addFrame("t");
    copy.x = 11;
    copy.y = 12;
    copy.vx = 13;
    copy.vy = 14;
    copy.ax = 15;
    copy.ay = 16;

    copy.copyFrom(source, state().random);
    EXPECT_EQ(copy.cachedHeight, -1);
    EXPECT_EQ(copy.cachedWidth, -1);
    EXPECT_EQ(copy.frames, source.frames);
    // The letters already drawn become the copy's authored mask. They hold no digits, so resolving
    // them again changes nothing, and the copy keeps the colours of its template.
    EXPECT_EQ(copy.maskSource, source.mask) << "the copy's authored mask is the template's resolved one";
    EXPECT_EQ(copy.mask, source.mask);
    EXPECT_EQ(copy.facingRight, 0) << "not the 1 that the first step sets";
    EXPECT_EQ(copy.color, 5);
    EXPECT_EQ(copy.depth, 9);
    EXPECT_EQ(copy.name, std::optional<std::string>("fish03"));
    EXPECT_EQ(copy.onFrame, &noFrame);
    EXPECT_EQ(copy.onDeath, &noDeath);
    EXPECT_EQ(copy.onCollide, &noCollide);
    EXPECT_EQ(copy.underwater, 1);
    EXPECT_EQ(copy.framePeriod, 3);
    EXPECT_EQ(copy.lifetime, 40);
    EXPECT_EQ(copy.age, 7);
    EXPECT_EQ(copy.birthTick, 12);
    EXPECT_EQ(copy.frameIndex, 1);
    EXPECT_EQ(copy.param1, 4);
    EXPECT_EQ(copy.param2, 5);
    EXPECT_EQ(copy.param3, 6);
    EXPECT_TRUE(copy.bounceTop);
    EXPECT_TRUE(copy.bounceBottom);
    EXPECT_EQ(copy.hitDx, -3);
    EXPECT_EQ(copy.hitDy, 7);
    EXPECT_EQ(copy.x, 11);
    EXPECT_EQ(copy.y, 12);
    EXPECT_EQ(copy.vx, 13);
    EXPECT_EQ(copy.vy, 14);
    EXPECT_EQ(copy.ax, 15);
    EXPECT_EQ(copy.ay, 16);
    // Measured afresh from the copied frames: "ab\ncd" has two rows, where the copy's own first
    // frame had three.
    EXPECT_EQ(copy.height(), 2);
}

TEST_F(SpriteTest, CopyOfTemplateWithoutMaskGetsTheEmptyMask) {
    Sprite source("ab", std::nullopt, 5, 0, 1, "bubble");
    // This is the way to a sprite with no mask at all. Copying it must still yield an empty mask,
    // not a missing one.
    source.resetDefaults();  // frees both masks
    ASSERT_FALSE(source.mask.has_value());
    Sprite copy;
    copy.copyFrom(source, state().random);
    EXPECT_EQ(copy.mask, std::optional<std::string>(""));
}

// The fields start away from their defaults, so that a reset which forgot one would show,
// including the facing flag, which goes from 0 back to 1.
TEST_F(SpriteTest, ResetDefaultsLeavesLookAndPositionAlone) {
    Sprite sprite("ab", "rr", 4, 6, 0, "swan");
    sprite.live = true;
    sprite.frameIndex = 3;
    sprite.lifetime = 9;
    sprite.framePeriod = 2;
    sprite.age = 8;
    sprite.birthTick = 5;
    sprite.underwater = 1;
    sprite.bounceTop = sprite.bounceBottom = true;
    sprite.hitDx = sprite.hitDy = 2;
    sprite.onFrame = noFrame;
    sprite.onDeath = noDeath;
    sprite.onCollide = noCollide;
    sprite.x = 3;
    sprite.vy = 0.5;
    sprite.param2 = 11;

    sprite.resetDefaults();
    EXPECT_FALSE(sprite.live);
    EXPECT_EQ(sprite.frameIndex, 0);
    EXPECT_EQ(sprite.lifetime, -1);
    EXPECT_EQ(sprite.framePeriod, -1);
    EXPECT_EQ(sprite.age, 1);
    EXPECT_EQ(sprite.birthTick, 0);
    EXPECT_EQ(sprite.underwater, 0);
    EXPECT_EQ(sprite.facingRight, 1);
    EXPECT_FALSE(sprite.bounceTop || sprite.bounceBottom);
    EXPECT_EQ(sprite.hitDx, 0);
    EXPECT_EQ(sprite.hitDy, 0);
    EXPECT_EQ(sprite.onFrame, nullptr);
    EXPECT_EQ(sprite.onDeath, nullptr);
    EXPECT_EQ(sprite.onCollide, nullptr);
    EXPECT_FALSE(sprite.maskSource.has_value());
    EXPECT_FALSE(sprite.mask.has_value());

    // From here on the values must survive: frames, colour, depth, name, motion and the free
    // parameters are outside the reset.
    EXPECT_EQ(sprite.frames, std::vector<std::string>{"ab"});
    EXPECT_EQ(sprite.color, 4);
    EXPECT_EQ(sprite.depth, 6);
    EXPECT_EQ(sprite.name, std::optional<std::string>("swan"));
    EXPECT_EQ(sprite.x, 3);
    EXPECT_EQ(sprite.vy, 0.5);
    EXPECT_EQ(sprite.param2, 11);
}

TEST(TextRoutines, DuplicateAndConcatTellNoneFromEmpty) {
    using Text = std::optional<std::string>;
    EXPECT_EQ(duplicateText(std::nullopt), Text());
    EXPECT_EQ(duplicateText(""), Text(""));
    EXPECT_EQ(duplicateText("ab\n$"), Text("ab\n$"));

    struct Case {
        TextArg first, second;
        Text expected;
    };
    // A missing text adds nothing to the other one, and the result is missing only when both are.
    // Two empty texts give an empty text, which is a different answer.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, "b", "b"},
        {"a", std::nullopt, "a"},
        {"", "", ""},
        {"ab\n", "cd", "ab\ncd"},
    };
    for (const Case& c : cases) {
        // The message spells out a missing text, because dereferencing an empty optional is
        // undefined.
        EXPECT_EQ(concatText(c.first, c.second), c.expected)
            << (c.first ? *c.first : "<none>") << " + " << (c.second ? *c.second : "<none>");
    }
}

}  // namespace
}  // namespace bw
