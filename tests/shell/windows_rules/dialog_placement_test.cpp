/*
 * Gives centredDialog a dialog, a rectangle to centre it on and a work area to stay inside, and
 * compares the result with the expected rectangle.
 */
#include "shell/windows_rules/dialog_placement.h"

#include <gtest/gtest.h>

namespace bw::windows_rules {
namespace {

struct PlacementCase {
    const char* what;
    // Edges run left, top, right, bottom. Only the dialog's size counts: {4, 23, 640, 320} is 636
    // x 297 wherever it starts.
    ScreenRect dialog, reference, workArea, expected;
};

class DialogPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(DialogPlacement, CentresAndKeepsOnScreen) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(centredDialog(c.dialog, c.reference, c.workArea), c.expected) << c.what;
}

// A 1920x1080 screen whose task bar takes the bottom 40 pixels.
constexpr ScreenRect kWork{0, 0, 1920, 1040};

// In the first case the left edge is (1920 - 636) / 2 = 642 and the top (1040 - 297) / 2 = 371,
// the half dropped. At the right edge, centring on 1860 gives 1660 to 2060, which moves back by
// 140 to 1520. In the last case the two edges add up to 4100000000, more than a signed 32-bit
// number holds, so the midpoint needs wider arithmetic or a difference.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogPlacement,
    testing::Values(
        // The configuration dialog as Wine lays it out, opened with no owner.
        PlacementCase{"no owner: the work area's centre", {4, 23, 640, 320}, kWork, kWork, {642, 371, 1278, 668}},
        // The about box over the configuration dialog.
        PlacementCase{"on the owner", {0, 0, 340, 124}, {642, 371, 1278, 668}, kWork, {790, 457, 1130, 581}},
        PlacementCase{"odd leftover rounds toward the top-left", {0, 0, 3, 3}, {0, 0, 10, 10}, kWork, {3, 3, 6, 6}},
        PlacementCase{"owner at the right edge: pulled back in", {0, 0, 400, 200}, {1800, 100, 1920, 300}, kWork,
                      {1520, 100, 1920, 300}},
        PlacementCase{"owner partly above the screen: pushed down", {0, 0, 400, 300}, {100, -400, 500, 100}, kWork,
                      {100, 0, 500, 300}},
        PlacementCase{"larger than the work area: top-left corner kept on screen", {0, 0, 2500, 1200}, kWork, kWork,
                      {0, 0, 2500, 1200}},
        PlacementCase{"second monitor at negative coordinates", {0, 0, 200, 100}, {-1280, 0, 0, 1024},
                      {-1280, 0, 0, 1024}, {-740, 462, -540, 562}},
        PlacementCase{"far-off coordinates do not overflow", {0, 0, 100, 100}, {2000000000, 2000000000, 2100000000, 2100000000},
                      {2000000000, 2000000000, 2100000000, 2100000000},
                      {2049999950, 2049999950, 2050000050, 2050000050}}));

}  // namespace
}  // namespace bw::windows_rules
