/*
 * Checks damage shaping from the bottom up: first the count and area of a banded union, then
 * covers of a limited number of rectangles, then whole runs of commits. Rectangle sets, written by
 * hand or drawn from seeded generators, go through the code under test, and the results are judged
 * mainly by painting them on a Board and measuring it. The commit tests carry each shaped damage
 * over as the previous one, so commits have to be shaped in order. With BW_TEST_PIXMAN defined,
 * pixman's regions judge the random unions too.
 */
#include "shell/wayland/damage_shaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "display/rect_groups.h"
#include "shell/wayland/band_cover.h"
#include "shell/wayland/region_bands.h"

#ifdef BW_TEST_PIXMAN
#include <pixman.h>
#endif

namespace bw::wayland {
namespace {

// Rectangles painted on a board of pixels and read back the way pixman bands a region:
// rows that cover the same columns, one after another, are one band, which counts its
// ranges of columns. Slow and plain, so it can judge RegionBands.
class Board {
public:
    Board(int32_t width, int32_t height) : width_(width), height_(height), covered_(size_t(width) * size_t(height)) {}

    // Clips to the board, and an empty or inverted rectangle paints nothing because its loops do
    // not run. A pixel painted twice is still just covered, so overlaps count once in the area.
    void paint(std::span<const PixelRect> rects) {
        for (const PixelRect& r : rects) {
            for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, height_); ++y) {
                for (int32_t x = std::max(r.left, 0); x < std::min(r.right, width_); ++x) covered_[at(x, y)] = 1;
            }
        }
    }
    // Unlike paint, this does not clip: the rectangle must lie within the board, or the index runs
    // out of it. An empty rectangle counts as covered.
    bool covers(const PixelRect& r) const {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) {
                if (!covered_[at(x, y)]) return false;
            }
        }
        return true;
    }
    // Two corners overlapping, {0,0,10,10} and {5,5,15,15}, show the count: rows 0 to 4 read 0-10,
    // rows 5 to 9 read 0-15 and rows 10 to 14 read 5-15. That makes three bands of one range each,
    // 50 + 75 + 50 = 175 pixels.
    RegionSize measure() const {
        RegionSize size;
        std::vector<int32_t> previous;
        for (int32_t y = 0; y < height_; ++y) {
            std::vector<int32_t> ranges;  // starts and ends
            for (int32_t x = 0; x < width_; ++x) {
                if (!covered_[at(x, y)]) continue;
                ++size.area;
                if (x == 0 || !covered_[at(x - 1, y)]) ranges.push_back(x);
                if (x + 1 == width_ || !covered_[at(x + 1, y)]) ranges.push_back(x + 1);
            }
            // A bare row adds no rectangles but still becomes the previous row, so the same
            // columns after a gap start a new band. Without that, two blocks one above the other
            // with a gap between would count as one.
            if (ranges != previous) size.rects += static_cast<int64_t>(ranges.size() / 2);
            previous = ranges;
        }
        return size;
    }

private:
    size_t at(int32_t x, int32_t y) const { return size_t(y) * size_t(width_) + size_t(x); }
    int32_t width_, height_;
    std::vector<uint8_t> covered_;
};

// The size given must hold all the rectangles, since what sticks out is clipped and missing from
// the count and the area.
RegionSize boardSize(int32_t width, int32_t height, std::span<const PixelRect> rects) {
    Board board(width, height);
    board.paint(rects);
    return board.measure();
}

#ifdef BW_TEST_PIXMAN
RegionSize pixmanSize(std::span<const PixelRect> rects) {
    pixman_region32_t region;
    pixman_region32_init(&region);
    for (const PixelRect& r : rects) {
        // Width and height are cast to unsigned below, so an inverted rectangle would turn into an
        // enormous one if it were not left out here.
        if (r.right <= r.left || r.bottom <= r.top) continue;
        pixman_region32_union_rect(&region, &region, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                                   static_cast<unsigned>(r.bottom - r.top));
    }
    int count = 0;
    // The boxes belong to the region, so they have to be read before the region is finished.
    const pixman_box32_t* boxes = pixman_region32_rectangles(&region, &count);
    RegionSize size{count, 0};
    for (int i = 0; i < count; ++i) size.area += int64_t(boxes[i].x2 - boxes[i].x1) * (boxes[i].y2 - boxes[i].y1);
    pixman_region32_fini(&region);
    return size;
}
#endif

// Comparing the texts checks count and area in one assertion, and a failure prints both.
std::string sizeText(const RegionSize& s) { return std::to_string(s.rects) + " rects, " + std::to_string(s.area) + " px"; }

TEST(RegionBands, CountsTheRectanglesOfAUnionAsPixmanBandsIt) {
    struct Case {
        std::vector<PixelRect> rects;
        int64_t bands, area;
        const char* why;
    };
    const std::vector<Case> cases = {
        {{}, 0, 0, "nothing"},
        {{{0, 0, 10, 10}}, 1, 100, "one"},
        {{{0, 0, 5, 10}, {5, 0, 10, 10}}, 1, 100, "touching side by side: one range"},
        {{{0, 0, 10, 5}, {0, 5, 10, 10}}, 1, 100, "touching one above the other: one band"},
        {{{0, 0, 4, 2}, {0, 4, 4, 6}}, 2, 16, "the same columns with a gap between: two bands"},
        {{{0, 0, 10, 10}, {5, 5, 15, 15}}, 3, 175, "overlapping corners: three bands"},
        {{{0, 0, 4, 4}, {8, 0, 12, 4}}, 2, 32, "apart in the same rows: one band of two ranges"},
        {{{4, 0, 8, 12}, {0, 4, 12, 8}}, 3, 80, "a cross"},
        {{{0, 0, 10, 10}, {2, 2, 4, 4}}, 1, 100, "one inside another"},
        {{{3, 3, 3, 9}, {1, 1, 5, 0}}, 0, 0, "empty rectangles"},
        {{{0, 0, 2, 8}, {4, 2, 6, 4}, {8, 0, 10, 8}}, 7, 36, "a short one between tall ones splits their band"},
    };
    // One object measures all the sets in turn, so anything left over from an earlier set would
    // show. In the last case rows 0-1 have two ranges, rows 2-3 three and rows 4-7 two: 7
    // rectangles, though only three were given.
    RegionBands bands;
    for (const Case& c : cases) {
        const RegionSize got = bands.measure(c.rects);
        EXPECT_EQ(got.rects, c.bands) << c.why;
        EXPECT_EQ(got.area, c.area) << c.why;
    }

    std::mt19937 random(5);
    const auto pick = [&random](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
    for (int n = 0; n < 400; ++n) {
        std::vector<PixelRect> rects;
        for (int32_t k = pick(1, 14); k > 0; --k) {
            const int32_t left = pick(0, 40), top = pick(0, 40);
            // Edges reach at most 40 + 24 = 64, the side of the board, so nothing is clipped. A
            // side of 0 is drawn now and then, which mixes empty rectangles into the sets.
            rects.push_back(PixelRect{left, top, left + pick(0, 24), top + pick(0, 24)});
        }
        const RegionSize got = bands.measure(rects);
        const RegionSize board = boardSize(64, 64, rects);
        ASSERT_EQ(sizeText(got), sizeText(board)) << "set " << n;
#ifdef BW_TEST_PIXMAN
        ASSERT_EQ(sizeText(got), sizeText(pixmanSize(rects))) << "set " << n;
#endif
    }
}

TEST(BandCover, CoversWithTheLeastAreaInAtMostSoManyBandedRectangles) {
    struct Case {
        std::vector<PixelRect> rects;
        int most;
        std::vector<PixelRect> cover;
        const char* why;
    };
    const std::vector<Case> cases = {
        {{}, 3, {}, "nothing"},
        {{{0, 0, 10, 10}}, 1, {{0, 0, 10, 10}}, "one"},
        {{{0, 0, 10, 10}, {30, 0, 40, 10}}, 2, {{0, 0, 10, 10}, {30, 0, 40, 10}}, "two side by side, as they are"},
        {{{0, 0, 10, 10}, {30, 0, 40, 10}}, 1, {{0, 0, 40, 10}}, "two side by side in one: the gap bridged"},
        {{{0, 0, 10, 10}, {0, 40, 10, 50}}, 1, {{0, 0, 10, 50}}, "one above the other in one band"},
        {{{0, 0, 10, 10}, {0, 12, 4, 14}, {50, 0, 60, 10}}, 2, {{0, 0, 10, 14}, {50, 0, 60, 14}},
         "a small one joins the band of its neighbour, not a band of its own"},
        {{{0, 0, 10, 10}, {30, 0, 40, 10}, {100, 0, 110, 10}}, 2, {{0, 0, 40, 10}, {100, 0, 110, 10}},
         "the narrowest gap is the one bridged"},
    };
    // In the case of the small neighbour, one band of rows 0-14 with two ranges costs 140 + 140 =
    // 280 pixels. Giving the small one its own band would leave a single rectangle for the row
    // above, 60 x 10 + 4 x 2 = 608, so the taller band wins.
    BandCover cover;
    for (const Case& c : cases) {
        const std::span<const PixelRect> got = cover.cover(c.rects, c.most);
        ASSERT_EQ(got.size(), c.cover.size()) << c.why;
        for (size_t i = 0; i < got.size(); ++i) {
            // Compared place by place, so the order counts too: the cases list the rectangles of a
            // band from left to right.
            EXPECT_TRUE(got[i].left == c.cover[i].left && got[i].top == c.cover[i].top && got[i].right == c.cover[i].right &&
                        got[i].bottom == c.cover[i].bottom)
                << c.why << ": rectangle " << i;
        }
    }

    // Random sets: every rectangle covered, the count kept, never more area than the
    // bounding box or (when it fits) the union itself, and less area for a larger count.
    std::mt19937 random(7);
    const auto pick = [&random](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
    for (int n = 0; n < 300; ++n) {
        std::vector<PixelRect> rects;
        for (int32_t k = pick(1, 12); k > 0; --k) {
            const int32_t left = pick(0, 50), top = pick(0, 50);
            // Sides are at least 1 here, so no set is empty and a limit of one must give exactly
            // one rectangle. The far edges stop at 50 + 14 = 64, which covers() needs as it does
            // not clip.
            rects.push_back(PixelRect{left, top, left + pick(1, 14), top + pick(1, 14)});
        }
        const RegionSize exact = boardSize(64, 64, rects);
        int64_t areaBefore = std::numeric_limits<int64_t>::max();
        // The limit rises over one and the same set, so each area can be held against the one
        // before: another rectangle may save pixels but must never cost any.
        for (int most = 1; most <= 8; ++most) {
            const std::span<const PixelRect> got = cover.cover(rects, most);
            Board board(64, 64);
            board.paint(got);
            for (const PixelRect& r : rects) ASSERT_TRUE(board.covers(r)) << "set " << n << ", at most " << most;
            // The limit is checked on the painted union, banded again, and not on the number of
            // rectangles returned.
            const RegionSize size = board.measure();
            ASSERT_LE(size.rects, most) << "set " << n;
            if (most == 1) {
                ASSERT_EQ(got.size(), 1u) << "set " << n << ": the bounding box";
            }
            if (exact.rects <= most) {
                ASSERT_EQ(size.area, exact.area) << "set " << n << ": the union fits as it is";
            }
            ASSERT_LE(size.area, areaBefore) << "set " << n << ", at most " << most;
            areaBefore = size.area;
            // A bound at or below that area is met by nothing; above it, the same cover.
            EXPECT_TRUE(cover.cover(rects, most, size.area).empty()) << "set " << n;
            ASSERT_EQ(boardSize(64, 64, cover.cover(rects, most, size.area + 1)).area, size.area) << "set " << n;
        }
    }
}

// What the compositor repaints for a commit: the union of its damage and the previous
// commit's, or their bounding box when that union has more than 20 banded rectangles.
int64_t repainted(std::span<const PixelRect> damage, std::span<const PixelRect> previous, int32_t width, int32_t height,
                  int64_t* bandCount = nullptr) {
    std::vector<PixelRect> both(damage.begin(), damage.end());
    both.insert(both.end(), previous.begin(), previous.end());
    const RegionSize size = boardSize(width, height, both);
    // Reported before the choice below, so a caller can tell that the rule was broken even when
    // the area returned is that of the box.
    if (bandCount) *bandCount = size.rects;
    if (size.rects <= DamageShaper::kMaxRects) return size.area;
    // There is a first rectangle to start from: an empty list measures 0 and has returned above.
    PixelRect box = both.front();
    for (const PixelRect& r : both) {
        box = PixelRect{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                        std::max(box.bottom, r.bottom)};
    }
    return int64_t(box.right - box.left) * (box.bottom - box.top);
}

// Commits with the aquarium's habits on a 480 x 272 surface of 12 x 16 cells: blocks that
// move a cell now and then, cells that flicker, a frame now and then that changes much.
// Every commit's damage covers what changed and keeps within the rule together with the
// previous commit's; in all, the compositor repaints little more than what changed (with
// the previous damage) and less than for the changes merely grouped, by a quarter at
// least on a surface this crowded.
TEST(DamageShaper, CoversEveryChangeAndKeepsTheUnionWithThePreviousWithinTheRule) {
    constexpr int32_t kWidth = 480, kHeight = 272, kCellWidth = 12, kCellHeight = 16;
    constexpr int32_t kColumns = kWidth / kCellWidth, kRows = kHeight / kCellHeight;
    std::mt19937 random(11);
    const auto pick = [&random](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
    struct Block {
        int32_t column, row, columns, rows;
    };
    std::vector<Block> blocks;
    // The surface has 40 columns and 17 rows. A block starts at column 36 and row 14 at the
    // furthest and is at most 4 x 3 cells, so it fits wherever it is put.
    for (int i = 0; i < 14; ++i) blocks.push_back(Block{pick(0, kColumns - 4), pick(0, kRows - 3), pick(1, 4), pick(1, 3)});
    // Turns cells into pixels: column 2, row 1, 3 columns and 2 rows become {24, 16, 60, 48}.
    const auto cells = [](int32_t column, int32_t row, int32_t columns, int32_t rows) {
        return PixelRect{column * kCellWidth, row * kCellHeight, (column + columns) * kCellWidth, (row + rows) * kCellHeight};
    };

    // One shaper serves all the commits, as shape is given only the new changes while the check
    // below takes in the previous damage as well.
    DamageShaper shaper;
    RectGrouper grouper;
    // Each way of shaping has its own history, because what it sent last time is part of what it
    // costs now.
    std::vector<PixelRect> previous, naivePrevious;
    int64_t shapedTotal = 0, naiveTotal = 0, idealTotal = 0;
    int overTheRule = 0, naiveOverTheRule = 0;
    for (int commit = 0; commit < 300; ++commit) {
        SCOPED_TRACE("commit " + std::to_string(commit));
        std::vector<PixelRect> changed;
        if (commit % 50 == 0) {
            changed.push_back(PixelRect{0, 0, kWidth, kHeight});  // a start: everything
        } else {
            for (Block& b : blocks) {
                if (pick(0, 2) != 0) continue;
                const Block before = b;
                // Clamped by the block's own size, so that it stays wholly on the surface. A block
                // may draw no step or be held at an edge, and is then reported twice in the same
                // place.
                b.column = std::clamp(b.column + pick(-1, 1), 0, kColumns - b.columns);
                b.row = std::clamp(b.row + pick(-1, 1), 0, kRows - b.rows);
                // Both places change on screen: the one left behind has to be drawn over, the new
                // one filled.
                changed.push_back(cells(before.column, before.row, before.columns, before.rows));
                changed.push_back(cells(b.column, b.row, b.columns, b.rows));
            }
            for (int32_t n = pick(0, commit % 17 == 0 ? 40 : 4); n > 0; --n) changed.push_back(cells(pick(0, kColumns - 1), pick(0, kRows - 1), 1, 1));
        }
        // With no change there is no commit, so the previous damage stays as it was for the next
        // one.
        if (changed.empty()) continue;

        const std::span<const PixelRect> damage = shaper.shape(changed);
        Board board(kWidth, kHeight);
        board.paint(damage);
        for (const PixelRect& r : changed) ASSERT_TRUE(board.covers(r)) << "a change left out of the damage";

        int64_t bands = 0;
        const int64_t shaped = repainted(damage, previous, kWidth, kHeight, &bands);
        overTheRule += bands > DamageShaper::kMaxRects;
        // The yardstick: the same changes grouped without regard to the commit before.
        const std::span<const PixelRect> groups = grouper.group(changed);
        int64_t naiveBands = 0;
        const int64_t naive = repainted(groups, naivePrevious, kWidth, kHeight, &naiveBands);
        naiveOverTheRule += naiveBands > DamageShaper::kMaxRects;
        shapedTotal += shaped;
        naiveTotal += naive;
        {
            // The exact changes with the shaped previous damage and no limit on rectangles. Since
            // the damage must cover the changes, no commit can repaint less than this.
            std::vector<PixelRect> ideal(changed);
            ideal.insert(ideal.end(), previous.begin(), previous.end());
            idealTotal += boardSize(kWidth, kHeight, ideal).area;
        }
        // A span owns no rectangles, so the damage is copied to outlast the next call to shape.
        previous.assign(damage.begin(), damage.end());
        naivePrevious.assign(groups.begin(), groups.end());
    }
    EXPECT_GT(naiveOverTheRule, 30) << "the changes must be scattered enough to test the rule";
    EXPECT_EQ(overTheRule, 0);
    // Close to what changed, with the previous damage; far from their bounding boxes.
    EXPECT_LT(shapedTotal * 2, idealTotal * 3) << "shaped " << shapedTotal << " px, changed " << idealTotal;
    EXPECT_LT(shapedTotal * 4, naiveTotal * 3) << "shaped " << shapedTotal << " px, grouped " << naiveTotal;
}

// Ten small changes spread down the surface, each beside one of the commit before: the
// union of the two is forty banded rectangles, and its bounding box most of the surface.
TEST(DamageShaper, ScatteredChangesAreRepaintedAsThemselvesNotAsTheirBox) {
    constexpr int32_t kWidth = 1920, kHeight = 1080;
    DamageShaper shaper;
    std::vector<PixelRect> before, now;
    for (int32_t i = 0; i < 10; ++i) {
        // Each pair makes four banded rectangles: the old change alone in its top 8 rows, both
        // side by side for 16 rows, then the old one alone for 8 more. Ten pairs give the 40
        // checked at the end.
        before.push_back(PixelRect{100 + 170 * i, 100 * i, 124 + 170 * i, 100 * i + 32});
        now.push_back(PixelRect{160 + 170 * i, 100 * i + 8, 184 + 170 * i, 100 * i + 24});
    }
    const std::span<const PixelRect> first = shaper.shape(before);
    const std::vector<PixelRect> previous(first.begin(), first.end());
    EXPECT_EQ(previous.size(), before.size()) << "within the rule as they are";
    const std::span<const PixelRect> damage = shaper.shape(now);
    int64_t bands = 0;
    const int64_t area = repainted(damage, previous, kWidth, kHeight, &bands);
    EXPECT_LE(bands, DamageShaper::kMaxRects);
    // The bound leaves room for some growth. Stretching each new change to the 32 rows of its
    // neighbour gives one band of two ranges a pair, 20 in all, for 10 x 2 x 24 x 32 = 15,360
    // pixels.
    EXPECT_LT(area, 50'000) << "the changes and the previous damage cover " << 10 * (24 * 32 + 24 * 16) << " px";
    int64_t asTheyAre = 0;
    // Unshaped, the pairs span columns 100 to 1714 and rows 0 to 932, so the box is 1614 x 932 =
    // 1,504,248 pixels.
    EXPECT_GT(repainted(now, before, kWidth, kHeight, &asTheyAre), 1'500'000) << "as the bounding box";
    EXPECT_EQ(asTheyAre, 40);
}

}  // namespace
}  // namespace bw::wayland
