// What the Windows saver window does with each window message: the exit rules in the
// shape of its messages, the cursor flashing and the click nudge. Platform-neutral, so it
// is tested on Linux too; the saver window carries out the actions with the real cursor
// and window calls.
#pragma once

#include <cstdint>

#include "shell/common/exit_policy.h"

namespace bw::windows_rules {

using common::PointerWatch;
using common::ScreenPoint;

// The window-message numbers the rules look at, as the Windows message system numbers them.
namespace saver_msg {
inline constexpr uint32_t kActivate = 0x0006;
inline constexpr uint32_t kEraseBackground = 0x0014;
inline constexpr uint32_t kActivateApp = 0x001C;
inline constexpr uint32_t kSetCursor = 0x0020;
inline constexpr uint32_t kNcActivate = 0x0086;
inline constexpr uint32_t kKeyDown = 0x0100;
inline constexpr uint32_t kSysKeyDown = 0x0104;
inline constexpr uint32_t kSysCommand = 0x0112;
inline constexpr uint32_t kTimer = 0x0113;
inline constexpr uint32_t kMouseMove = 0x0200;
inline constexpr uint32_t kLeftButtonDown = 0x0201;
inline constexpr uint32_t kRightButtonDown = 0x0204;
inline constexpr uint32_t kMiddleButtonDown = 0x0207;

inline constexpr uint64_t kEscapeKey = 0x1B;
inline constexpr uint64_t kCommandScreenSave = 0xF140;
inline constexpr uint64_t kCommandClose = 0xF060;
inline constexpr uint64_t kSceneTimerId = 1;
}  // namespace saver_msg

enum class SaverAction {
    None,
    Close,                // post a close request to the window
    PointerTest,          // run PointerWatch::movedTooFar on the current cursor position
    ClickNudgeThenClose,  // clickNudgeTarget, then close
    FlashCursorsThenNone, // set the hidden cursor, the hook cursor, then no cursor
    FlashCursors,         // set the hidden cursor, then the hook cursor
    StepScene,
};

struct SaverDecision {
    SaverAction action = SaverAction::None;
    // True: answer 0 at once, without the standard processing of the message.
    bool answerZero = false;

    bool operator==(const SaverDecision&) const = default;
};

struct SaverMode {
    bool isPreview = false;
    bool exitOnlyOnEsc = false;
};

SaverDecision decideSaverMessage(uint32_t message, uint64_t wParam, const SaverMode& mode);

// Where a click leaves the pointer: it was at original, was moved to original + (1, 1)
// and read back as readBack. When neither coordinate moved (the bottom-right corner)
// it goes one pixel up-left of the original, otherwise one pixel right and up.
ScreenPoint clickNudgeTarget(ScreenPoint original, ScreenPoint readBack);

}  // namespace bw::windows_rules
