/*
 * Checks the drawing of one sprite into a character grid: characters, colours, block marks, return
 * value and animation step. A call to rasterizeSprite writes the visible cells, then runs the
 * sprite's frame routine, then moves the frame index on, and returns true when no cell was
 * written. The frame routine reports through namespace-level variables, which the fixture sets up
 * before each test. Expected pictures are given as rows of text, with a dot for an unwritten cell.
 */
#include "engine/rasterizer.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cell_grid.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "test_support.h"

namespace bw {
namespace {

using test::gridRow;

constexpr int32_t kDefaultColor = 8;  // a colour no mask letter gives

// With the default empty mask, written cells take kDefaultColor.
Sprite spriteOf(std::string_view frame, TextArg mask = "") {
    return Sprite(frame, mask, kDefaultColor, 0, 1, "thing");
}

// Colours of one row as hex digits, "." where nothing was written.
std::string colorRow(const CellGrid& grid, int32_t row) {
    std::string text;
    for (int32_t column = 0; column < grid.columns; ++column) {
        const size_t cell = static_cast<size_t>(row * grid.columns + column);
        // The character decides whether a cell was written, not the colour, because colour 0 is a
        // possible digit of its own.
        text += grid.chars[cell] == 0 ? '.' : "0123456789abcdef"[grid.colors[cell] & 15];
    }
    return text;
}

std::vector<std::string> rowsOf(const CellGrid& grid, std::string (*row)(const CellGrid&, int32_t)) {
    std::vector<std::string> rows;
    for (int32_t r = 0; r < grid.rows; ++r) rows.push_back(row(grid, r));
    return rows;
}

std::string charRow(const CellGrid& grid, int32_t row) { return gridRow(grid, row); }

// Every written cell lies in a block its row marks, and a row with nothing written has no
// marks at all: the renderer compares and clears only marked blocks.
::testing::AssertionResult marksMatchWrites(const CellGrid& grid) {
    for (int32_t row = 0; row < grid.rows; ++row) {
        // One bit per block of neighbouring columns, starting with the lowest bit at column 0.
        const uint64_t blocks = grid.written[static_cast<size_t>(row)];
        bool any = false;
        for (int32_t column = 0; column < grid.columns; ++column) {
            if (grid.chars[static_cast<size_t>(row * grid.columns + column)] == 0) continue;
            any = true;
            // In a row with at least one written cell, extra marks on other blocks are accepted;
            // only a missing mark fails.
            if (((blocks >> (column / grid.blockColumns())) & 1u) == 0) {
                return ::testing::AssertionFailure() << "cell " << column << "," << row << " written but not marked";
            }
        }
        if (!any && blocks != 0) return ::testing::AssertionFailure() << "row " << row << " marked but empty";
    }
    return ::testing::AssertionSuccess();
}

// What the per-frame routine saw; the routine is a plain function, so it reports here.
struct FrameCall {
    int32_t tick, column, row, frameIndex;
    // This pointer and the next are kept only to compare addresses.
    Scene* scene;
    Sprite* sprite;
    std::string firstRow;
};
std::vector<FrameCall> frameCalls;
// The routine is not handed the grid, so the fixture leaves its address here for the duration of a
// test.
const CellGrid* watchedGrid = nullptr;

void recordFrame(int32_t tick, Scene* scene, Sprite* sprite, int32_t column, int32_t row) {
    // The row is copied as text during the call, which lets a test see whether drawing had already
    // happened.
    frameCalls.push_back({tick, column, row, sprite->frameIndex, scene, sprite,
                          watchedGrid && watchedGrid->rows > 0 ? gridRow(*watchedGrid, 0) : ""});
}

class RasterizerTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        frameCalls.clear();
        // Larger than the 3 by 3 picture of the clipping test, so each edge can cut it partly or
        // wholly.
        grid.resize(5, 4);
        watchedGrid = &grid;
    }
    void TearDown() override {
        watchedGrid = nullptr;
        EngineTest::TearDown();
    }

    // Draws with the grid's last column and row as inclusive bounds, tick 1 and no scene. The
    // result is true when nothing was written.
    bool draw(Sprite& sprite, int32_t column, int32_t row, int32_t topLimit = 0) {
        return rasterizeSprite(grid, sprite, column, row, topLimit, grid.columns - 1, grid.rows - 1, 1, nullptr);
    }

    CellGrid grid;
};

TEST_F(RasterizerTest, ClipsAtEveryEdgeAndAtTheTopLimit) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t column, row, topLimit, maxColumn, maxRow;
        std::vector<std::string> expected;
        const char* why;
    };
    const std::vector<std::string> blank = {".....", ".....", ".....", "....."};
    // Bounds are inclusive: a maximum column and row of 1 leave "ab" and "de". With the picture at
    // row 1 and a top limit of 2, "abc" is cut and "def" lands in row 2. From column kMax - 1 the
    // third character would stand at kMax + 1, so position plus offset has to be worked out
    // without signed overflow.
    const Case cases[] = {
        {0, 0, 0, 4, 3, {"abc..", "def..", "ghi..", "....."}, "inside"},
        {-1, 0, 0, 4, 3, {"bc...", "ef...", "hi...", "....."}, "rows start left of column 0"},
        {3, 0, 0, 4, 3, {"...ab", "...de", "...gh", "....."}, "right edge"},
        {0, -1, 0, 4, 3, {"def..", "ghi..", ".....", "....."}, "top edge"},
        {0, 2, 0, 4, 3, {".....", ".....", "abc..", "def.."}, "bottom edge"},
        {1, 1, 2, 4, 3, {".....", ".....", ".def.", ".ghi."}, "rows above the top limit are cut"},
        {0, 0, 0, 1, 1, {"ab...", "de...", ".....", "....."}, "the caller's bounds, not the grid's"},
        {5, 0, 0, 4, 3, blank, "wholly right"},
        {-3, 0, 0, 4, 3, blank, "wholly left"},
        {0, 4, 0, 4, 3, blank, "wholly below"},
        {0, -3, 0, 4, 3, blank, "wholly above"},
        {0, 0, 3, 4, 3, blank, "wholly above the top limit"},
        {kMax, kMax, 0, 4, 3, blank, "far corner: columns and rows must not overflow"},
        {kMin, kMin, 0, 4, 3, blank, "near corner"},
        {kMax - 1, 0, 0, 4, 3, blank, "columns step past the 32-bit range"},
        {0, kMax - 1, 0, 4, 3, blank, "rows step past the 32-bit range"},
    };
    for (const Case& c : cases) {
        grid.clear();
        Sprite sprite = spriteOf("abc\ndef\nghi");
        const bool nothingWritten =
            rasterizeSprite(grid, sprite, c.column, c.row, c.topLimit, c.maxColumn, c.maxRow, 1, nullptr);
        EXPECT_EQ(rowsOf(grid, charRow), c.expected) << c.why;
        EXPECT_EQ(nothingWritten, c.expected == blank) << c.why;
        EXPECT_TRUE(marksMatchWrites(grid)) << c.why;
    }
}

TEST_F(RasterizerTest, DollarIsTransparentAndSpaceIsOpaque) {
    // Filling the arrays directly puts a background behind the sprite but leaves the marks in
    // written untouched, so the marks are not checked in this test.
    std::fill(grid.chars.begin(), grid.chars.end(), uint8_t{'x'});
    std::fill(grid.colors.begin(), grid.colors.end(), 2);
    Sprite sprite = spriteOf("a$b\n $ ");
    EXPECT_FALSE(draw(sprite, 0, 0));
    EXPECT_EQ(gridRow(grid, 0), "axbxx");
    EXPECT_EQ(gridRow(grid, 1), " x xx");
    EXPECT_EQ(test::gridColor(grid, 1, 0), 2) << "a transparent cell keeps what lies behind";
    EXPECT_EQ(test::gridColor(grid, 0, 1), kDefaultColor) << "a written space takes its colour too";
}

TEST_F(RasterizerTest, NothingWrittenStillRunsFrameRoutineAndAdvances) {
    struct Case {
        std::string_view frame;
        int32_t column, row;
        bool nothingWritten;
    };
    const Case cases[] = {
        {"", 0, 0, true},
        {"$$\n$\n", 0, 0, true},
        {"\n\n", 0, 0, true},
        {"abc", -10, -20, true},
        {" ", 0, 0, false},  // a written space counts as written
    };
    for (const Case& c : cases) {
        frameCalls.clear();
        grid.clear();
        Sprite sprite = spriteOf(c.frame);
        // Gives the index a real frame to step to.
        sprite.addFrame("second");
        sprite.onFrame = recordFrame;
        EXPECT_EQ(rasterizeSprite(grid, sprite, c.column, c.row, 0, 4, 3, 77, nullptr), c.nothingWritten)
            << "frame \"" << c.frame << "\"";
        ASSERT_EQ(frameCalls.size(), 1u) << "frame \"" << c.frame << "\"";
        EXPECT_EQ(frameCalls[0].column, c.column) << "the position given in, not clipped";
        EXPECT_EQ(frameCalls[0].row, c.row);
        EXPECT_EQ(frameCalls[0].tick, 77);
        EXPECT_EQ(sprite.frameIndex, 1);
    }
}

TEST_F(RasterizerTest, FrameRoutineRunsAfterDrawingAndBeforeTheFrameStep) {
    auto scene = makeScene();
    Sprite sprite = spriteOf("ab");
    sprite.onFrame = recordFrame;
    EXPECT_FALSE(rasterizeSprite(grid, sprite, 1, 0, 0, 4, 3, 5, scene.get()));
    ASSERT_EQ(frameCalls.size(), 1u);
    // The picture is already in the grid while the index is still 0, so the routine sits between
    // those two steps.
    EXPECT_EQ(frameCalls[0].firstRow, ".ab..");
    EXPECT_EQ(frameCalls[0].frameIndex, 0);
    EXPECT_EQ(frameCalls[0].scene, scene.get());
    EXPECT_EQ(frameCalls[0].sprite, &sprite);
}

TEST_F(RasterizerTest, SpriteWithoutFramesReturnsAtOnce) {
    Sprite sprite = spriteOf("ab");
    sprite.onFrame = recordFrame;
    sprite.clearFrames();
    sprite.frameIndex = 2;
    // Unlike a frame that merely draws nothing, an empty frame list skips both the frame routine
    // and the index step, though the result is true in both cases.
    EXPECT_TRUE(draw(sprite, 0, 0));
    EXPECT_TRUE(frameCalls.empty());
    EXPECT_EQ(sprite.frameIndex, 2);
}

TEST_F(RasterizerTest, MaskWalksRowByRowBesideTheFrame) {
    struct Case {
        std::string_view frame;
        TextArg mask;
        int32_t column;
        std::vector<std::string> expected;  // colours as hex, "." unwritten
        const char* why;
    };
    // The mask has its own read position: it moves on with each frame character, drawn or not, and
    // at the end of a frame row it jumps past the mask's next newline. For "ab" over "cd" with the
    // mask rows "rgbY" and "CM", the first row takes r and g (4 and 2), b and Y are skipped, and
    // the second takes C and M (b and d). Once no newline follows, the mask is used up.
    const Case cases[] = {
        {"abcdefghijklmn", "bgcrmywBGCRMYW", 0, {"12345679abcdef"}, "every colour letter"},
        {"abcde", " 0x$W", 0, {"8888f"}, "non-letters give the default colour"},
        {"abcd\nefgh", "rg\nBG", 0, {"4288", "9a88"}, "short mask rows end in the default colour"},
        {"ab\ncd", "rgbY\nCM", 0, {"42", "bd"}, "the surplus of a long mask row is skipped"},
        {"ab\ncd\nef", "rg", 0, {"42", "88", "88"}, "no further mask row: the rest is default"},
        {"a\nbc", "rgb", 0, {"4", "88"}, "a last mask row is not carried over to the next frame row"},
        {"ab\ncd\nef", "rg\nbb", 0, {"42", "11", "88"}, "fewer mask rows than frame rows"},
        {"ab\ncd", "rg\n", 0, {"42", "88"}, "a trailing newline makes an empty mask row"},
        {"abc\nde", "", 0, {"888", "88"}, "empty mask"},
        {"a$b", "rgb", 0, {"4.1"}, "a transparent cell uses up its mask character"},
        {"abc", "rgb", -1, {"21"}, "a clipped cell uses up its mask character"},
        {"abc", std::string_view("r\0gb", 4), 0, {"488"}, "a mask ends at its first zero byte, as a frame does"},
    };
    for (const Case& c : cases) {
        // Wide enough for the 14 colour letters. The resize also has to blank the grid at an
        // unchanged size, or characters of an earlier case would show in the transparent cell.
        grid.resize(14, 3);
        Sprite sprite = spriteOf(c.frame, c.mask);
        draw(sprite, c.column, 0);
        for (size_t row = 0; row < c.expected.size(); ++row) {
            // Compares only as many columns as the case lists.
            EXPECT_EQ(colorRow(grid, static_cast<int32_t>(row)).substr(0, c.expected[row].size()), c.expected[row])
                << c.why << ", row " << row;
        }
    }
}

TEST_F(RasterizerTest, FramePeriodHoldsEachFrameForItsDraws) {
    struct Case {
        int32_t framePeriod;
        std::string expected;  // the frame shown at ages 1, 2, 3, ...
    };
    // The index steps after a draw whose age is a multiple of the period: with 3 that is after
    // ages 3 and 6, which gives 0001112. A period of -1 acts like 1.
    const Case cases[] = {
        {3, "0001112"},
        {-1, "0120120"},
        {1, "0120120"},
        {2, "0011220"},
    };
    const std::string_view frames[] = {"0", "1", "2"};
    for (const Case& c : cases) {
        Sprite sprite(frames, "", kDefaultColor, 0, 1, std::nullopt);
        sprite.framePeriod = c.framePeriod;
        std::string shown;
        for (int32_t age = 1; age <= static_cast<int32_t>(c.expected.size()); ++age) {
            sprite.age = age;  // the render pass raises it after each draw
            draw(sprite, 0, 0);
            shown += static_cast<char>(grid.chars[0]);
        }
        EXPECT_EQ(shown, c.expected) << "framePeriod " << c.framePeriod;
    }
}

TEST_F(RasterizerTest, FrameIndexPastTheListRestartsAtFrameZero) {
    struct Case {
        int32_t frameIndex;
        size_t frameCount;
    };
    const std::string_view frames[] = {"a", "b", "c"};
    // An index outside the list goes to 0 and is not reduced modulo the length: 7 with three
    // frames would otherwise show "b".
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{7, 3}}) {
        Sprite sprite(frames, "", kDefaultColor, 0, 1, std::nullopt);
        sprite.frameIndex = c.frameIndex;
        // The index is set while the list is still long; shortening the list is what puts 1 and 2
        // out of range.
        sprite.setFrames(std::span(frames).first(c.frameCount), "", kDefaultColor, 0, 1);  // shortened
        draw(sprite, 0, 0);
        EXPECT_EQ(grid.chars[0], 'a') << "index " << c.frameIndex << " of " << c.frameCount;
        // For the one-frame list this is already one past the end. The step itself does not wrap;
        // the next draw brings the index back to 0.
        EXPECT_EQ(sprite.frameIndex, 1);
    }
}

}  // namespace
}  // namespace bw
