/*
 * Checks how a cell grid remembers which parts of it were written, so that it can be emptied
 * without touching every cell. Each row has a 64-bit word in which one bit stands for a block of
 * neighbouring columns; set() and markWritten() raise the bits, and clearWritten() empties the
 * marked blocks and drops the marks. The tests cover the rounding to blocks, the clearing, and
 * what happens when the marks no longer fit the grid.
 */
#include "engine/cell_grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bw {
namespace {

// The columns a row's marks cover, as '#' per column ('.' elsewhere).
std::string markedColumns(const CellGrid& grid, int32_t row) {
    std::string text;
    const uint64_t blocks = grid.written[static_cast<size_t>(row)];
    for (int32_t column = 0; column < grid.columns; ++column) {
        // With blocks of 8, column 9 looks at bit 9 / 8 = 1.
        text += (blocks >> (column / grid.blockColumns())) & 1u ? '#' : '.';
    }
    return text;
}

// The range is half open: 7 to 9 means columns 7 and 8, which touch blocks 0 and 1 and so mark 16
// columns. At 1000 columns, 990 lies in block 61, which starts at 61 * 16 = 976.
TEST(CellGrid, MarksCoverWhatWasWrittenInBlocksClippedToTheGrid) {
    struct Case {
        int32_t columns, first, last;
        int32_t blockColumns;
        std::string marked;
        const char* why;
    };
    const Case cases[] = {
        {20, 3, 5, 8, "########............", "within the first block"},
        {20, 7, 9, 8, "################....", "across a block edge"},
        {20, 16, 17, 8, "................####", "the last block, cut at the grid's edge"},
        {20, -5, 2, 8, "########............", "clipped on the left"},
        {20, 18, 99, 8, "................####", "clipped on the right"},
        {20, 5, 5, 8, "....................", "an empty range marks nothing"},
        {20, 9, 3, 8, "....................", "a reversed range marks nothing"},
        {1000, 990, 1000, 16, std::string(976, '.') + std::string(24, '#'), "a wide grid: 64 blocks of 16"},
    };
    for (const Case& c : cases) {
        CellGrid grid;
        grid.resize(c.columns, 2);
        EXPECT_EQ(grid.blockColumns(), c.blockColumns) << c.why;
        grid.markWritten(1, c.first, c.last);
        EXPECT_EQ(markedColumns(grid, 1), c.marked) << c.why;
        EXPECT_EQ(grid.written[0], 0u) << c.why << ": another row";
        grid.markWritten(-1, 0, c.columns);
        grid.markWritten(2, 0, c.columns);  // rows outside the grid are no error
    }
}

TEST(CellGrid, ClearWrittenEmptiesWhatWasMarkedAndForgetsTheMarks) {
    CellGrid grid;
    grid.resize(40, 3);
    grid.set(2, 0, 'a', 5);
    grid.set(39, 0, 'b', 6);
    // A blank counts as written too: its cell must go back to 0, not stay a space.
    grid.set(17, 2, ' ', 7);
    grid.set(40, 0, 'x', 1);  // outside: ignored
    grid.set(0, -1, 'x', 1);
    EXPECT_EQ(grid.chars[2], 'a');
    EXPECT_EQ(grid.colors[39], 6);
    EXPECT_EQ(grid.written[1], 0u);
    // A cell written behind the marks' back is the writer's fault: only clear() sees it.
    grid.chars[40 + 20] = 'z';

    // The 'z' is in row 1, which has no marks, so it survives.
    grid.clearWritten();
    std::vector<uint8_t> chars(120, 0);
    chars[40 + 20] = 'z';
    EXPECT_EQ(grid.chars, chars);
    EXPECT_EQ(grid.colors, std::vector<int32_t>(120, 0));
    EXPECT_EQ(grid.written, std::vector<uint64_t>(3, 0));

    grid.clear();
    EXPECT_EQ(grid.chars, std::vector<uint8_t>(120, 0));
}

TEST(CellGrid, ClearWrittenOfAGridWhoseStorageWasReplacedClearsEverything) {
    CellGrid grid;
    grid.resize(4, 2);
    grid.chars.assign(8, 'q');  // the same size, but no marks: trusted as marked nothing
    grid.clearWritten();
    EXPECT_EQ(grid.chars[0], 'q');

    // With no word per row left, clearWritten() falls back to clearing every cell, and the marks
    // stay unusable until resize() rebuilds them.
    grid.written.clear();  // the marks no longer fit the grid
    grid.clearWritten();
    EXPECT_EQ(grid.chars, std::vector<uint8_t>(8, 0));
    EXPECT_FALSE(grid.marksUsable());

    grid.resize(4, 2);
    grid.markAllWritten();
    EXPECT_EQ(markedColumns(grid, 0), "####");
    EXPECT_EQ(markedColumns(grid, 1), "####");
}

}  // namespace
}  // namespace bw
