/*
 * Checks scaleForDpi on single values against a table of exact results, then on rectangles for two
 * properties a dialog layout needs at several target DPIs: shared edges stay shared, and scaling
 * up and back restores the start.
 */
#include "shell/windows_rules/dpi_scaling.h"

#include <gtest/gtest.h>

#include <climits>

namespace bw::windows_rules {
namespace {

struct Case {
    int32_t value;
    uint32_t from;
    uint32_t to;
    int32_t expected;
};

// The last row halves INT32_MAX to 1073741823.5, which rounds up to 1073741824. A DPI of 0 on
// either side gives the value back unscaled.
const Case kCases[] = {
    {10, 96, 96, 10},      {10, 96, 144, 15},     {10, 96, 192, 20},   {559, 96, 144, 839},  // 838.5 rounds up
    {7, 96, 144, 11},      {15, 144, 96, 10},     {11, 144, 96, 7},    {1, 96, 144, 2},      // 1.5 away from zero
    {-11, 96, 144, -17},   {-1, 96, 144, -2},     {-13, 96, 192, -26}, {0, 96, 192, 0},      // font heights are negative
    {10, 0, 144, 10},      {10, 96, 0, 10},       {INT32_MAX, 96, 192, INT32_MAX},           // unknown DPI; saturation
    {INT32_MIN, 96, 192, INT32_MIN}, {INT32_MAX, 192, 96, 1073741824},
};

TEST(DpiScaling, RoundsToTheNearestPixel) {
    for (const Case& c : kCases) {
        EXPECT_EQ(scaleForDpi(c.value, c.from, c.to), c.expected) << c.value << " " << c.from << "->" << c.to;
    }
}

TEST(DpiScaling, NeighbouringRectanglesStayNeighbours) {
    // The label ends where the edit begins; after scaling they still meet.
    const DialogRect label{7, 12, 55, 20};
    // The shared edge 55 becomes 68.75 at 120 DPI, so both sides must give 69. Rounding a width
    // separately from its left edge could open a gap or an overlap.
    const DialogRect edit{55, 12, 102, 26};
    for (uint32_t to : {120u, 144u, 168u, 192u, 288u}) {
        EXPECT_EQ(scaleForDpi(label, 96, to).right, scaleForDpi(edit, 96, to).left) << to;
        EXPECT_EQ(scaleForDpi(label, 96, to).top, scaleForDpi(edit, 96, to).top) << to;
    }
}

TEST(DpiScaling, UpAndBackDownIsTheSameRectangle) {
    const DialogRect preview{93, 5, 462, 218};
    // The targets all lie above 96: rounding there loses at most half a finer pixel, which the way
    // back absorbs. 93 becomes 116.25, so 116, then 92.8, so 93. Going down first would lose
    // pixels for good.
    for (uint32_t to : {120u, 144u, 192u, 240u}) {
        const DialogRect back = scaleForDpi(scaleForDpi(preview, 96, to), to, 96);
        EXPECT_EQ(back.left, preview.left) << to;
        EXPECT_EQ(back.top, preview.top) << to;
        EXPECT_EQ(back.right, preview.right) << to;
        EXPECT_EQ(back.bottom, preview.bottom) << to;
    }
}

}  // namespace
}  // namespace bw::windows_rules
