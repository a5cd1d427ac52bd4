#include "shell/windows_rules/dialog_rules.h"

#include <gtest/gtest.h>

namespace bw::windows_rules {
namespace {

// A 100 x 80 rectangle at (10, 20) dragged down to 60 x 50 on every edge, against a
// minimum of 100 x 80: only the dragged edge is held back.
TEST(MinimumSize, OnlyTheDraggedEdgeMoves) {
    struct Case {
        SizingEdge edge;
        DialogRect dragged;
        DialogRect expected;
    };
    const Case cases[] = {
        {SizingEdge::Left, {50, 20, 110, 100}, {10, 20, 110, 100}},
        {SizingEdge::Right, {10, 20, 70, 100}, {10, 20, 110, 100}},
        {SizingEdge::Top, {10, 50, 110, 100}, {10, 20, 110, 100}},
        {SizingEdge::Bottom, {10, 20, 110, 70}, {10, 20, 110, 100}},
        {SizingEdge::TopLeft, {50, 50, 110, 100}, {10, 20, 110, 100}},
        {SizingEdge::TopRight, {10, 50, 70, 100}, {10, 20, 110, 100}},
        {SizingEdge::BottomLeft, {50, 20, 110, 70}, {10, 20, 110, 100}},
        {SizingEdge::BottomRight, {10, 20, 70, 70}, {10, 20, 110, 100}},
        // A side edge never changes the height, a top or bottom edge never the width.
        {SizingEdge::Left, {50, 20, 110, 70}, {10, 20, 110, 70}},
        {SizingEdge::Top, {50, 50, 110, 100}, {50, 20, 110, 100}},
        // Larger than the minimum is left alone.
        {SizingEdge::BottomRight, {10, 20, 300, 200}, {10, 20, 300, 200}},
    };
    for (const Case& c : cases) {
        DialogRect rect = c.dragged;
        clampToMinimumSize(c.edge, rect, 100, 80);
        EXPECT_EQ(rect.left, c.expected.left) << static_cast<int>(c.edge);
        EXPECT_EQ(rect.top, c.expected.top) << static_cast<int>(c.edge);
        EXPECT_EQ(rect.right, c.expected.right) << static_cast<int>(c.edge);
        EXPECT_EQ(rect.bottom, c.expected.bottom) << static_cast<int>(c.edge);
    }
}

// Dragged towards the ends of the coordinate range, an edge stops at the end instead of
// wrapping round to the other side of the screen.
TEST(MinimumSize, AnEdgePushedPastTheCoordinateRangeStopsAtItsEnd) {
    constexpr int32_t kLow = INT32_MIN, kHigh = INT32_MAX;
    struct Case {
        SizingEdge edge;
        DialogRect dragged;
        DialogRect expected;
    };
    const Case cases[] = {
        {SizingEdge::Left, {kLow + 20, 0, kLow + 30, 100}, {kLow, 0, kLow + 30, 100}},
        {SizingEdge::Right, {kHigh - 30, 0, kHigh - 20, 100}, {kHigh - 30, 0, kHigh, 100}},
        {SizingEdge::Top, {0, kLow + 20, 200, kLow + 30}, {0, kLow, 200, kLow + 30}},
        {SizingEdge::Bottom, {0, kHigh - 30, 200, kHigh - 20}, {0, kHigh - 30, 200, kHigh}},
    };
    for (const Case& c : cases) {
        DialogRect rect = c.dragged;
        clampToMinimumSize(c.edge, rect, 100, 80);
        EXPECT_EQ(rect.left, c.expected.left) << static_cast<int>(c.edge);
        EXPECT_EQ(rect.top, c.expected.top) << static_cast<int>(c.edge);
        EXPECT_EQ(rect.right, c.expected.right) << static_cast<int>(c.edge);
        EXPECT_EQ(rect.bottom, c.expected.bottom) << static_cast<int>(c.edge);
    }
}

TEST(IntegerField, AcceptsIntegersInRangeAndNamesTheFault) {
    const std::string range = "Enter an integer between 0 and 999.";
    const std::string notInteger = "Enter an integer.";
    struct Case {
        const char* text;
        std::optional<int32_t> value;
        std::string message;
    };
    const Case cases[] = {
        {"0", 0, ""},           {"999", 999, ""},        {" 42 ", 42, ""},   {"+7", 7, ""},
        {"1000", {}, range},    {"-1", {}, range},       {"5000", {}, range},
        {"99999999999999999999", {}, range},
        {"", {}, notInteger},   {"   ", {}, notInteger}, {"12a", {}, notInteger},
        {"abc", {}, notInteger}, {"-", {}, notInteger},  {"1 2", {}, notInteger},
    };
    for (const Case& c : cases) {
        const IntegerCheck check = checkIntegerField(c.text, kFishCountMin, kFishCountMax);
        EXPECT_EQ(check.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(check.message, c.message) << '"' << c.text << '"';
    }
}

TEST(KeyCodeEcho, RecordsCodesWithKeypadDigitsAsDigitKeys) {
    KeyCodeEcho echo;
    EXPECT_EQ(echo.onKeyDown(true, 0x41, 100), " 41");
    EXPECT_EQ(echo.onKeyDown(true, 0x42, 101), " 41 42");
    EXPECT_EQ(echo.onKeyDown(true, 0x61, 102), " 41 42 31");  // keypad 1
    EXPECT_EQ(echo.onKeyDown(true, 0x169, 103), " 41 42 31 39");  // only the low byte counts
}

TEST(KeyCodeEcho, APauseOfMoreThanFiveSecondsStartsAfresh) {
    KeyCodeEcho echo;
    echo.onKeyDown(true, 0x41, 100);
    EXPECT_EQ(echo.onKeyDown(true, 0x42, 105), " 41 42");  // exactly 5 s is no pause
    EXPECT_EQ(echo.onKeyDown(true, 0x43, 111), " 43");
    EXPECT_EQ(echo.onKeyDown(true, 0x44, 50), " 43 44");  // a clock going back is no pause
}

TEST(KeyCodeEcho, StopsAtTwentyKeysUntilAPause) {
    KeyCodeEcho echo;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(echo.onKeyDown(true, 0x41, 100 + i / 4));
    // Steady typing keeps the count: each ignored key still counts as activity.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(echo.onKeyDown(true, 0x42, 105 + i * 3), std::nullopt);
    EXPECT_EQ(echo.count(), 20);
    EXPECT_EQ(echo.onKeyDown(true, 0x43, 200), " 43");
}

TEST(KeyCodeEcho, AKeyInAnotherControlResetsTheCountButNotTheText) {
    KeyCodeEcho echo;
    echo.onKeyDown(true, 0x41, 100);
    EXPECT_EQ(echo.onKeyDown(false, 0x42, 100), std::nullopt);
    EXPECT_EQ(echo.count(), 0);
    EXPECT_EQ(echo.onKeyDown(true, 0x43, 101), " 43");
}

}  // namespace
}  // namespace bw::windows_rules
