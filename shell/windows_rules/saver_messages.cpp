#include "shell/windows_rules/saver_messages.h"

#include <cstdint>

namespace bw::windows_rules {

SaverDecision decideSaverMessage(uint32_t message, uint64_t wParam, const SaverMode& mode) {
    using namespace saver_msg;
    const bool fullScreen = !mode.isPreview;
    // Pointer and click exits belong to the full-screen saver without the Escape-only setting.
    const bool pointerExits = fullScreen && !mode.exitOnlyOnEsc;
    switch (message) {
    case kMouseMove:
        return {pointerExits ? SaverAction::PointerTest : SaverAction::None, false};
    case kActivate:
        return {pointerExits && wParam == 0 ? SaverAction::PointerTest : SaverAction::None, false};
    case kActivateApp:
        // Another program took the foreground: a saver left on top would hide it and take
        // the keys meant for it, also with only Escape ending the saver, so it ends.
        return {fullScreen && wParam == 0 ? SaverAction::Close : SaverAction::None, false};
    case kNcActivate:
        return {SaverAction::None, wParam == 0 && fullScreen};
    case kKeyDown:
        return {!mode.exitOnlyOnEsc || wParam == kEscapeKey ? SaverAction::Close : SaverAction::None, false};
    case kSysKeyDown:
        return {pointerExits ? SaverAction::Close : SaverAction::None, false};
    case kLeftButtonDown:
    case kRightButtonDown:
    case kMiddleButtonDown:
        return {pointerExits ? SaverAction::ClickNudgeThenClose : SaverAction::None, false};
    case kSysCommand:
        return {SaverAction::None, wParam == kCommandScreenSave || wParam == kCommandClose};
    case kSetCursor:
        return {fullScreen ? SaverAction::FlashCursorsThenNone : SaverAction::None, false};
    case kEraseBackground:
        return {fullScreen ? SaverAction::FlashCursors : SaverAction::None, false};
    case kTimer:
        return {wParam == kSceneTimerId ? SaverAction::StepScene : SaverAction::None, false};
    default:
        return {};
    }
}

namespace {

// Screen coordinates never come near the ends of the range; saturate anyway so that no
// input can overflow.
int32_t offset(int32_t value, int32_t delta) {
    const int64_t moved = static_cast<int64_t>(value) + delta;
    if (moved > INT32_MAX) return INT32_MAX;
    if (moved < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(moved);
}

}  // namespace

ScreenPoint clickNudgeTarget(ScreenPoint original, ScreenPoint readBack) {
    const bool stuck = readBack.x != offset(original.x, 1) && readBack.y != offset(original.y, 1);
    if (stuck) return {offset(original.x, -1), offset(original.y, -1)};
    return {offset(original.x, 1), offset(original.y, -1)};
}

}  // namespace bw::windows_rules
