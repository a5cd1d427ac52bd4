// The picture kept as cells must compose exactly what a window-sized buffer, painted cell
// by cell, would hold: over random placements and erasures, for any rectangle, margins
// right of and below the grid included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "display/cell_picture.h"

namespace bw {
namespace {

// The high byte is 0, while makeStore puts 1 or more there, so a background pixel can't be
// mistaken for a look's pixel.
constexpr uint32_t kBackground = 0x00102030u;

// A store of looks whose pixels all differ: look n, row y, column x.
std::vector<uint32_t> makeStore(int32_t cellWidth, int32_t cellHeight, int32_t looks) {
    // Looks lie one after another, so look n starts at pixel n * cellWidth * cellHeight. The high
    // byte holds n + 1 and the rest the index inside the cell.
    std::vector<uint32_t> store;
    for (int32_t n = 0; n < looks; ++n) {
        for (int32_t i = 0; i < cellWidth * cellHeight; ++i) store.push_back(0x01000000u * static_cast<uint32_t>(n + 1) + static_cast<uint32_t>(i));
    }
    return store;
}

// The same picture as a plain pixel buffer, painted the slow way.
struct Reference {
    int32_t width, height, cellWidth, cellHeight;
    std::vector<uint32_t> pixels;

    Reference(int32_t w, int32_t h, int32_t cw, int32_t ch)
        : width(w), height(h), cellWidth(cw), cellHeight(ch), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), kBackground) {}

    // A null look paints the background, which serves for erasing. Margins belong to no cell, so
    // they keep the background set in the constructor.
    void paintCell(int32_t column, int32_t row, const uint32_t* look) {
        for (int32_t y = 0; y < cellHeight; ++y) {
            for (int32_t x = 0; x < cellWidth; ++x) {
                pixels[static_cast<size_t>(row * cellHeight + y) * static_cast<size_t>(width) + static_cast<size_t>(column * cellWidth + x)] =
                    look ? look[y * cellWidth + x] : kBackground;
            }
        }
    }
};

// Each step makes at most one change, to the picture and the reference alike, then compares one
// random rectangle of the two.
TEST(CellPicture, ComposesWhatAPaintedBufferHoldsOverRandomChanges) {
    struct Case {
        int32_t width, height, cellWidth, cellHeight;
    };
    // Exact multiples of the cell, and surfaces with margins on the right and below.
    for (const Case c : {Case{48, 32, 6, 8}, Case{53, 37, 6, 8}, Case{40, 21, 1, 1}, Case{19, 11, 7, 5}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " cells " << c.cellWidth << "x" << c.cellHeight);
        const std::vector<uint32_t> store = makeStore(c.cellWidth, c.cellHeight, 5);
        const size_t lookSize = static_cast<size_t>(c.cellWidth) * static_cast<size_t>(c.cellHeight);
        // Integer division leaves the margins out: 53 / 6 gives 8 columns and 5 spare pixels, 37 /
        // 8 gives 4 rows and 5 spare.
        const int32_t columns = c.width / c.cellWidth;
        const int32_t rows = c.height / c.cellHeight;
        CellPicture picture;
        ASSERT_TRUE(picture.reset(c.width, c.height, c.cellWidth, c.cellHeight, kBackground));
        Reference reference(c.width, c.height, c.cellWidth, c.cellHeight);
        // Seeded with the same number for each case, so a failing step can be reached again with
        // the same standard library.
        std::mt19937 random(7);
        auto pick = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };

        for (int step = 0; step < 600; ++step) {
            // 0 to 5 place a look, 6 to 8 erase, and 9 clears one time in ten, about 1 percent of
            // steps, so the picture has time to fill.
            const int action = pick(0, 9);
            if (action < 6) {  // a cell gets a look
                const int32_t column = pick(0, columns - 1);
                const int32_t row = pick(0, rows - 1);
                // An offset in pixels into the store, not a pointer; compose is given the store's
                // start to resolve it. Look 2 of 6 x 8 cells is at 96.
                const size_t look = static_cast<size_t>(pick(0, 4)) * lookSize;
                const PixelRect cell{column * c.cellWidth, row * c.cellHeight, (column + 1) * c.cellWidth, (row + 1) * c.cellHeight};
                ASSERT_TRUE(picture.place(cell, look));
                reference.paintCell(column, row, store.data() + look);
            } else if (action < 9) {  // a rectangle, not always on cell edges, goes back to the background
                const PixelRect rect{pick(-3, c.width), pick(-3, c.height), pick(-3, c.width + 3), pick(-3, c.height + 3)};
                picture.erase(rect);
                for (int32_t row = 0; row < rows; ++row) {
                    for (int32_t column = 0; column < columns; ++column) {
                        // A cell touched by even one pixel goes back whole: left 5 and right 7
                        // reach columns 0 and 1 of 6-pixel cells. The edges are picked separately,
                        // so the rectangle can also be empty or turned round, and the same
                        // comparisons decide then.
                        const bool reached = rect.left < (column + 1) * c.cellWidth && column * c.cellWidth < rect.right &&
                                             rect.top < (row + 1) * c.cellHeight && row * c.cellHeight < rect.bottom;
                        if (reached) reference.paintCell(column, row, nullptr);
                    }
                }
            } else if (pick(0, 9) == 0) {
                picture.clear();
                std::fill(reference.pixels.begin(), reference.pixels.end(), kBackground);
            }

            // Any rectangle inside the surface, into a buffer wider than it: the padding stays.
            const int32_t left = pick(0, c.width - 1);
            const int32_t top = pick(0, c.height - 1);
            const PixelRect rect{left, top, pick(left + 1, c.width), pick(top + 1, c.height)};
            const int32_t w = rect.right - rect.left;
            const int32_t h = rect.bottom - rect.top;
            // Three pixels of padding end each row. They start at 0xFFFFFFFF, a value that neither
            // the store nor the background holds, so a write past the row, or a pixel left out
            // inside it, is noticed.
            const size_t stride = static_cast<size_t>(w) + 3;
            std::vector<uint32_t> out(stride * static_cast<size_t>(h), 0xFFFFFFFFu);
            picture.compose(rect, store.data(), out.data(), stride);
            for (int32_t y = 0; y < h; ++y) {
                for (size_t x = 0; x < stride; ++x) {
                    const uint32_t expected = x < static_cast<size_t>(w)
                        ? reference.pixels[static_cast<size_t>(rect.top + y) * static_cast<size_t>(c.width) + static_cast<size_t>(rect.left) + x]
                        : 0xFFFFFFFFu;
                    ASSERT_EQ(out[static_cast<size_t>(y) * stride + x], expected)
                        << "step " << step << ", pixel " << rect.left + static_cast<int32_t>(x) << "," << rect.top + y;
                }
            }
        }
    }
}

TEST(CellPicture, RefusesWhatIsNotOneOfItsCells) {
    CellPicture picture;
    ASSERT_TRUE(picture.reset(50, 40, 6, 8, kBackground));  // 8 x 5 cells, margins of 2 and 0
    struct Case {
        const char* what;
        PixelRect rect;
        bool placed;
    };
    // 48 and -6 are multiples of the cell width, so a check on column edges does not catch them;
    // the grid's bounds have to.
    for (const Case& c : {Case{"a cell", {6, 8, 12, 16}, true},
                          Case{"the last cell", {42, 32, 48, 40}, true},
                          Case{"off the column edges", {7, 8, 13, 16}, false},
                          Case{"off the row edges", {6, 9, 12, 17}, false},
                          Case{"too wide", {6, 8, 18, 16}, false},
                          Case{"too short", {6, 8, 12, 15}, false},
                          Case{"in the right margin", {48, 8, 54, 16}, false},
                          Case{"below the grid", {6, 40, 12, 48}, false},
                          Case{"left of the surface", {-6, 8, 0, 16}, false}}) {
        EXPECT_EQ(picture.place(c.rect, 0), c.placed) << c.what;
    }

    CellPicture unsized;
    EXPECT_FALSE(unsized.place(PixelRect{0, 0, 6, 8}, 0)) << "before a reset";
    // Each size leaves no whole cell: a zero or negative cell side, a surface 5 wide for cells of
    // 6, one 7 high for cells of 8, and an empty surface. A refused reset must leave the picture
    // not ready.
    for (const auto& [w, h, cw, ch] : {std::tuple{50, 40, 0, 8}, std::tuple{50, 40, 6, -1}, std::tuple{5, 40, 6, 8},
                                       std::tuple{50, 7, 6, 8}, std::tuple{0, 0, 6, 8}}) {
        EXPECT_FALSE(unsized.reset(w, h, cw, ch, kBackground)) << w << "x" << h << " in cells of " << cw << "x" << ch;
        EXPECT_FALSE(unsized.ready());
    }
}

}  // namespace
}  // namespace bw
