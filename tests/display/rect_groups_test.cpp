// How a frame's changed rectangles are grouped for sending to the window.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/rect_groups.h"

namespace bw {
namespace {

int64_t area(const PixelRect& r) { return static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top); }

bool inside(const PixelRect& r, const PixelRect& box) {
    return r.left >= box.left && r.top >= box.top && r.right <= box.right && r.bottom <= box.bottom;
}

struct GroupCase {
    const char* name;
    std::vector<PixelRect> rects;
    std::vector<PixelRect> boxes;
};

TEST(RectGrouperTest, GroupsNeighboursAndKeepsDistantChangesApart) {
    const std::vector<GroupCase> cases = {
        {"nothing", {}, {}},
        {"empty rectangles are left out", {{5, 5, 5, 20}, {9, 9, 30, 9}}, {}},
        {"one rectangle", {{10, 20, 40, 47}}, {{10, 20, 40, 47}}},
        {"a cell and its neighbour", {{0, 0, 12, 27}, {12, 0, 24, 27}}, {{0, 0, 24, 27}}},
        {"a sprite's rows", {{100, 54, 160, 81}, {96, 81, 172, 108}}, {{96, 54, 172, 108}}},
        {"two fish far apart", {{0, 0, 60, 54}, {1500, 800, 1560, 854}}, {{0, 0, 60, 54}, {1500, 800, 1560, 854}}},
        // Row order puts the right fish's first row between the left fish's two rows: the
        // second row still joins its own fish.
        {"rows of two fish interleaved",
         {{0, 0, 60, 27}, {1500, 0, 1560, 27}, {0, 27, 60, 54}, {1500, 27, 1560, 54}},
         {{0, 0, 60, 54}, {1500, 0, 1560, 54}}},
        // A small change near a big one joins it when the box stays within twice the area.
        {"a bubble beside a fish", {{0, 0, 120, 54}, {120, 54, 132, 81}}, {{0, 0, 132, 81}}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        RectGrouper grouper;
        const auto boxes = grouper.group(c.rects);
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].left, c.boxes[i].left);
            EXPECT_EQ(boxes[i].top, c.boxes[i].top);
            EXPECT_EQ(boxes[i].right, c.boxes[i].right);
            EXPECT_EQ(boxes[i].bottom, c.boxes[i].bottom);
        }
    }
}

// Random frames of cell-sized changes: every rectangle is sent within some box, and the
// boxes waste at most what the rule allows.
TEST(RectGrouperTest, EveryRectangleIsInABoxAndBoxesStayTight) {
    std::mt19937 random(7);
    RectGrouper grouper;  // reused, as a backend does from frame to frame
    for (int frame = 0; frame < 500; ++frame) {
        std::vector<PixelRect> rects;
        const int count = std::uniform_int_distribution<int>(0, 80)(random);
        for (int i = 0; i < count; ++i) {
            const int column = std::uniform_int_distribution<int>(0, 159)(random);
            const int row = std::uniform_int_distribution<int>(0, 39)(random);
            const int width = std::uniform_int_distribution<int>(1, 12)(random);
            const int height = std::uniform_int_distribution<int>(1, 3)(random);
            rects.push_back(PixelRect{column * 12, row * 27, (column + width) * 12, (row + height) * 27});
        }
        const auto boxes = grouper.group(rects);
        int64_t covered = 0;
        for (const PixelRect& r : rects) {
            covered += area(r);
            bool found = false;
            for (const PixelRect& box : boxes) found = found || inside(r, box);
            ASSERT_TRUE(found) << "frame " << frame;
        }
        int64_t boxArea = 0;
        for (const PixelRect& box : boxes) boxArea += area(box);
        EXPECT_LE(boxArea, 2 * covered + static_cast<int64_t>(boxes.size()) * RectGrouper::kSlack) << "frame " << frame;
        EXPECT_LE(boxes.size(), rects.size());
    }
}

}  // namespace
}  // namespace bw
