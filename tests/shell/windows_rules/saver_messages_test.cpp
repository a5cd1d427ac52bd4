// The saver window's message table and click nudge (PointerWatch itself is shell/common's).
#include "shell/windows_rules/saver_messages.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <climits>
#include <string>

namespace bw::windows_rules {
namespace {

using namespace saver_msg;
using A = SaverAction;

// The four saver modes, in the column order of the table below.
constexpr std::array<SaverMode, 4> kModes = {{
    {false, false},  // full screen
    {false, true},   // full screen, only Escape ends it
    {true, false},   // preview
    {true, true},    // preview, only Escape ends it
}};

// One message with its wParam, and the decision wanted in each mode. The expected entries are
// matched to kModes by position alone, so a change of order there needs the same change in every
// row.
struct Row {
    const char* name;
    uint32_t message;
    uint64_t wParam;
    std::array<SaverDecision, 4> expected;  // per mode, as in kModes
};

// With these two helpers a row expects either an action with answerZero clear, or answerZero set
// with no action; a bare pass() expects neither.
constexpr SaverDecision pass(A action = A::None) { return {action, false}; }
constexpr SaverDecision zero() { return {A::None, true}; }

// The whole wParam counts, not its low word: 0x10000 has a zero low word like a plain
// deactivation, yet asks for nothing, and 0x1001B ends in Escape's 0x1B but is treated as any
// other key, so the Escape-only modes ignore it. The two system commands likewise match only
// without extra low bits. Escape-only does not hold back everything: losing the application to
// another still closes the full-screen saver. In preview the mouse and deactivation rows ask for
// nothing, while a plain key down still closes it.
const Row kRows[] = {
    {"mouse move", kMouseMove, 0, {pass(A::PointerTest), pass(), pass(), pass()}},
    {"mouse move with a button held", kMouseMove, 1, {pass(A::PointerTest), pass(), pass(), pass()}},
    {"window deactivated", kActivate, 0, {pass(A::PointerTest), pass(), pass(), pass()}},
    {"window activated", kActivate, 1, {pass(), pass(), pass(), pass()}},
    {"window activated by click", kActivate, 2, {pass(), pass(), pass(), pass()}},
    {"minimised and deactivated", kActivate, 0x10000, {pass(), pass(), pass(), pass()}},
    {"application deactivated", kActivateApp, 0, {pass(A::Close), pass(A::Close), pass(), pass()}},
    {"application activated", kActivateApp, 1, {pass(), pass(), pass(), pass()}},
    {"frame deactivated", kNcActivate, 0, {zero(), zero(), pass(), pass()}},
    {"frame activated", kNcActivate, 1, {pass(), pass(), pass(), pass()}},
    {"Escape", kKeyDown, kEscapeKey, {pass(A::Close), pass(A::Close), pass(A::Close), pass(A::Close)}},
    {"letter key", kKeyDown, 'A', {pass(A::Close), pass(), pass(A::Close), pass()}},
    {"space", kKeyDown, 0x20, {pass(A::Close), pass(), pass(A::Close), pass()}},
    {"Escape with high bits", kKeyDown, 0x1001B, {pass(A::Close), pass(), pass(A::Close), pass()}},
    {"system key", kSysKeyDown, 0x12, {pass(A::Close), pass(), pass(), pass()}},
    {"Alt+Escape", kSysKeyDown, kEscapeKey, {pass(A::Close), pass(), pass(), pass()}},
    {"left click", kLeftButtonDown, 1, {pass(A::ClickNudgeThenClose), pass(), pass(), pass()}},
    {"right click", kRightButtonDown, 2, {pass(A::ClickNudgeThenClose), pass(), pass(), pass()}},
    {"middle click", kMiddleButtonDown, 0x10, {pass(A::ClickNudgeThenClose), pass(), pass(), pass()}},
    {"start screen saver", kSysCommand, kCommandScreenSave, {zero(), zero(), zero(), zero()}},
    {"system close", kSysCommand, kCommandClose, {zero(), zero(), zero(), zero()}},
    {"start screen saver, low bits set", kSysCommand, kCommandScreenSave | 2, {pass(), pass(), pass(), pass()}},
    {"system close, low bits set", kSysCommand, kCommandClose | 1, {pass(), pass(), pass(), pass()}},
    {"system minimise", kSysCommand, 0xF020, {pass(), pass(), pass(), pass()}},
    {"set cursor", kSetCursor, 0, {pass(A::FlashCursorsThenNone), pass(A::FlashCursorsThenNone), pass(), pass()}},
    {"erase background", kEraseBackground, 0, {pass(A::FlashCursors), pass(A::FlashCursors), pass(), pass()}},
    {"scene timer", kTimer, kSceneTimerId, {pass(A::StepScene), pass(A::StepScene), pass(A::StepScene), pass(A::StepScene)}},
    {"other timer", kTimer, 2, {pass(), pass(), pass(), pass()}},
    {"timer id 0", kTimer, 0, {pass(), pass(), pass(), pass()}},
    // Messages the rules do not look at pass on untouched.
    {"key up", 0x0101, kEscapeKey, {pass(), pass(), pass(), pass()}},
    {"left button up", 0x0202, 0, {pass(), pass(), pass(), pass()}},
    {"double click", 0x0203, 1, {pass(), pass(), pass(), pass()}},
    {"wheel", 0x020A, 0x00780000, {pass(), pass(), pass(), pass()}},
    {"close", 0x0010, 0, {pass(), pass(), pass(), pass()}},
    {"paint", 0x000F, 0, {pass(), pass(), pass(), pass()}},
    {"character", 0x0102, 'a', {pass(), pass(), pass(), pass()}},
};

class ExitRuleTable : public testing::TestWithParam<Row> {};

TEST_P(ExitRuleTable, DecidesPerMode) {
    const Row& row = GetParam();
    for (size_t m = 0; m < kModes.size(); ++m) {
        // Each call gets the message, its wParam and the mode, and nothing is carried over between
        // calls here, so one test can go through the four modes in turn.
        const SaverDecision got = decideSaverMessage(row.message, row.wParam, kModes[m]);
        // The action and the flag are compared separately, so a failure tells which of them
        // differs; the mode printed is the index into kModes, 2 being the plain preview.
        EXPECT_EQ(got.action, row.expected[m].action) << row.name << ", mode " << m;
        EXPECT_EQ(got.answerZero, row.expected[m].answerZero) << row.name << ", mode " << m;
    }
}

// Test names from the rows' names, so a failure says which row.
const auto kRowName = [](const auto& info) {
    std::string name;
    // GoogleTest takes only letters, digits and underscores here, so "Alt+Escape" becomes
    // "Alt_Escape". Names must also stay unique within a suite: two rows that differ only in
    // punctuation would collide. The cast is needed because isalnum is undefined for a negative
    // char.
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
};

INSTANTIATE_TEST_SUITE_P(Messages, ExitRuleTable, testing::ValuesIn(kRows), kRowName);

// The original position, the position read back after a trial move of one pixel right and down,
// and the point to go to next. The target is reckoned from the original, not from the read-back:
// {10, 10} read back as {3, 3} gives {9, 9}.
struct NudgeCase {
    const char* name;
    ScreenPoint original;
    ScreenPoint readBack;
    ScreenPoint target;
};

// In these rows y ends one above the original, while x depends on the read-back. If either
// coordinate arrived at original + 1, x goes one up: {1919, 500} read back as {1919, 501} gives
// 1920, although x itself was stopped by the edge. If neither did, as in the bottom-right corner,
// x goes one down, to 1918.
const NudgeCase kNudgeCases[] = {
    {"middle of the screen", {500, 400}, {501, 401}, {501, 399}},
    {"bottom-right corner", {1919, 1079}, {1919, 1079}, {1918, 1078}},
    {"right edge: y still moved", {1919, 500}, {1919, 501}, {1920, 499}},
    {"bottom edge: x still moved", {700, 1079}, {701, 1079}, {701, 1078}},
    {"top-left corner", {0, 0}, {1, 1}, {1, -1}},
    {"left monitor at negative x", {-5, 10}, {-4, 11}, {-4, 9}},
    {"clamped elsewhere entirely", {10, 10}, {3, 3}, {9, 9}},
    // (x + 1 saturates to x there, so the pointer counts as moved: no overflow, a defined answer)
    {"range end saturates", {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX - 1}},
};

class ClickNudgeTable : public testing::TestWithParam<NudgeCase> {};

TEST_P(ClickNudgeTable, MovesThePointerOnePixel) {
    const NudgeCase& c = GetParam();
    EXPECT_EQ(clickNudgeTarget(c.original, c.readBack), c.target);
}

// The same naming lambda serves both suites: its parameter is generic, and it needs only a name
// member in the row type.
INSTANTIATE_TEST_SUITE_P(Corners, ClickNudgeTable, testing::ValuesIn(kNudgeCases), kRowName);

}  // namespace
}  // namespace bw::windows_rules
