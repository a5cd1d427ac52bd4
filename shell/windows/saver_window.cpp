#include "shell/windows/saver_window.h"

#include "resources/resource_ids.h"
#include "shell/windows/dpi.h"

namespace bw::windows {

using common::PointerWatch;
using common::ScreenPoint;
using windows_rules::PowerAction;
using windows_rules::SaverAction;

namespace {

// The pointer reference lives as long as the process, not the window.
PointerWatch& pointerWatch() {
    static PointerWatch watch;
    return watch;
}

ScreenPoint cursorPosition() {
    POINT point{};
    GetCursorPos(&point);
    return {point.x, point.y};
}

// The bounding box of all monitors; a monitor left of or above the primary one gives a
// negative origin.
RECT virtualScreen() {
    RECT rect{};
    rect.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    rect.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    rect.right = rect.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    rect.bottom = rect.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    return rect;
}

}  // namespace

CSaverWindow::~CSaverWindow() { shared_.aquarium.stop(); }

bool CSaverWindow::createSaverWindow(HWND parent) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    hiddenCursor_ = LoadCursorW(instance, MAKEINTRESOURCEW(IDC_HIDDEN_CURSOR));
    hookCursor_ = LoadCursorW(instance, MAKEINTRESOURCEW(IDC_HOOK_CURSOR));
    // Only the full-screen saver hides the pointer; over the small preview in the
    // settings page the user still needs to see it.
    const HCURSOR classCursor = parent ? LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)) : hiddenCursor_;
    const wchar_t* className = registerClass(kClassStyles, classCursor, nullptr, nullptr);

    DWORD exStyle = 0;
    DWORD style = 0;
    if (parent) {
        GetClientRect(parent, &rect_);
        isPreview_ = true;
        style = WS_CHILD | WS_VISIBLE;
    } else {
        rect_ = virtualScreen();
        isPreview_ = false;
        exStyle = WS_EX_TOPMOST;
        style = WS_POPUP | WS_VISIBLE;
    }
    return createEx(exStyle, className, L"", style, rect_.left, rect_.top, rect_.right - rect_.left,
                    rect_.bottom - rect_.top, parent, nullptr);
}

LRESULT CSaverWindow::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const windows_rules::SaverDecision decision = windows_rules::decideSaverMessage(
        message, wParam, windows_rules::SaverMode{isPreview_, settings_.exitOnlyOnESC != 0});
    carryOut(decision.action);
    if (decision.answerZero) return 0;

    switch (message) {
    case WM_CREATE:
        return onCreate(message, wParam, lParam);
    case WM_PAINT:
        onPaint();
        return 0;
    case WM_POWERBROADCAST:
        onPowerBroadcast(wParam, lParam);
        return defaultProc(message, wParam, lParam);
    case WM_DISPLAYCHANGE:
        if (!isPreview_) onDisplayChange();
        return defaultProc(message, wParam, lParam);
    case WM_DESTROY:
        displayState_.unregister();
        return defaultProc(message, wParam, lParam);
    case WM_SHOWWINDOW: {
        const LRESULT result = defaultProc(message, wParam, lParam);
        onShowWindow(wParam != 0);
        return result;
    }
    default:
        return defaultProc(message, wParam, lParam);
    }
}

LRESULT CSaverWindow::onCreate(UINT message, WPARAM wParam, LPARAM lParam) {
    if (defaultProc(message, wParam, lParam) == -1) return -1;
    startSceneHere();
    SetTimer(hwnd(), kTimerId, kTimerMs, nullptr);
    if (!isPreview_) displayState_.registerFor(hwnd());
    return 0;
}

void CSaverWindow::startSceneHere() {
    // Cells keep their size in inches: the full-screen picture at the primary monitor's
    // DPI, the preview at that of the monitor it is on.
    const UINT dpi = isPreview_ ? windowDpi(hwnd()) : primaryMonitorDpi();
    StartOptions options = common::saverStart(settings_, kTimerMs);
    options.density = isPreview_ ? 0.15 : -1.0;
    shared_.startIn(hwnd(), dpi, options);
}

// A monitor came or went, or one changed its resolution: cover what there is now and
// start again at that size (the schedules carry over, as on every restart).
void CSaverWindow::onDisplayChange() {
    const RECT now = virtualScreen();
    if (EqualRect(&now, &rect_)) return;
    rect_ = now;
    SetWindowPos(hwnd(), HWND_TOPMOST, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top,
                 SWP_NOACTIVATE);
    shared_.aquarium.stop();
    startSceneHere();
}

void CSaverWindow::onPowerBroadcast(WPARAM event, LPARAM lParam) {
    uint32_t value = 0;
    const bool displayState =
        event == PBT_POWERSETTINGCHANGE && DisplayStateNotification::readDisplayState(lParam, value);
    switch (power_.onPowerBroadcast(event, displayState, value)) {
    case PowerAction::None:
        break;
    case PowerAction::StopDrawing:
        KillTimer(hwnd(), kTimerId);
        break;
    case PowerAction::ResumeDrawing:
        shared_.aquarium.resumeAfterPause();
        shared_.invalidate(hwnd());
        SetTimer(hwnd(), kTimerId, kTimerMs, nullptr);
        break;
    case PowerAction::ResumeStopwatch:
        // After sleep the timer's first tick would measure the whole sleep as one frame.
        shared_.aquarium.resumeAfterPause();
        break;
    }
}

void CSaverWindow::onPaint() {
    // The picture reaches the window only through the renderer; this validates, and has
    // the next frame drawn whole, as the renderer otherwise shows only what changed.
    shared_.invalidate(hwnd());
    PAINTSTRUCT paint{};
    BeginPaint(hwnd(), &paint);
    EndPaint(hwnd(), &paint);
}

void CSaverWindow::onShowWindow(bool shown) {
    if (!shown || isPreview_) return;
    // The pointer test measures from where the pointer is now. No input is made up to
    // learn it: the system takes made-up input for the user's, which restarts its
    // display-off countdown and can wake a monitor already off.
    pointerWatch().startFrom(cursorPosition());

    SetActiveWindow(hwnd());
    SetForegroundWindow(hwnd());
    SetFocus(hwnd());
}

void CSaverWindow::carryOut(SaverAction action) {
    switch (action) {
    case SaverAction::None:
        break;
    case SaverAction::Close:
        close();
        break;
    case SaverAction::PointerTest:
        pointerTest();
        break;
    case SaverAction::ClickNudgeThenClose:
        clickNudge();
        close();
        break;
    case SaverAction::FlashCursorsThenNone:
        SetCursor(hiddenCursor_);
        SetCursor(hookCursor_);
        SetCursor(nullptr);
        break;
    case SaverAction::FlashCursors:
        SetCursor(hiddenCursor_);
        SetCursor(hookCursor_);
        break;
    case SaverAction::StepScene:
        shared_.aquarium.step();
        break;
    }
}

void CSaverWindow::close() { PostMessageA(hwnd(), WM_CLOSE, 0, 0); }

void CSaverWindow::pointerTest() {
    if (pointerWatch().movedTooFar(cursorPosition())) close();
}

void CSaverWindow::clickNudge() {
    const ScreenPoint original = cursorPosition();
    SetCursorPos(original.x + 1, original.y + 1);
    const ScreenPoint target = windows_rules::clickNudgeTarget(original, cursorPosition());
    SetCursorPos(target.x, target.y);
}

}  // namespace bw::windows
