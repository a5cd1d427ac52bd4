#include "shell/win32/saver_window.h"

#include "display/gdi_presenter.h"
#include "resources/resource_ids.h"

namespace bw {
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

}  // namespace

CSaverWindow::~CSaverWindow() { stopScene(scene_); }

bool CSaverWindow::createSaverWindow(HWND parent) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    hiddenCursor_ = LoadCursorW(instance, MAKEINTRESOURCEW(IDC_HIDDEN_CURSOR));
    hookCursor_ = LoadCursorW(instance, MAKEINTRESOURCEW(IDC_HOOK_CURSOR));
    const wchar_t* className = registerClass(kClassStyles, hiddenCursor_, nullptr, nullptr);

    DWORD exStyle = 0;
    DWORD style = 0;
    if (parent) {
        GetClientRect(parent, &rect_);
        isPreview_ = true;
        style = WS_CHILD | WS_VISIBLE;
    } else {
        // The bounding box of all monitors; a monitor left of or above the primary one
        // gives a negative origin.
        rect_.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        rect_.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        rect_.right = rect_.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
        rect_.bottom = rect_.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
        isPreview_ = false;
        exStyle = WS_EX_TOPMOST;
        style = WS_POPUP | WS_VISIBLE;
    }
    return createEx(exStyle, className, L"", style, rect_.left, rect_.top, rect_.right - rect_.left,
                    rect_.bottom - rect_.top, parent, nullptr);
}

LRESULT CSaverWindow::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const SaverDecision decision =
        decideSaverMessage(message, wParam, SaverMode{isPreview_, exitOnlyOnESC != 0});
    carryOut(decision.action);
    if (decision.answerZero) return 0;

    switch (message) {
    case WM_CREATE:
        return onCreate(message, wParam, lParam);
    case WM_PAINT:
        onPaint();
        return 0;
    case WM_POWERBROADCAST:
        // After sleep the timer's first tick would measure the whole sleep as one frame.
        if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) resumeAfterPause(scene_);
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
    GdiPresenter& presenter = gdiPresenter();
    presenter.attach(hwnd());
    StartOptions options;
    options.snapshotParent = false;
    options.baseIntervalMs = 100;
    options.configuredFishCount = nbpoisson;
    options.hideWater = sansEau != 0;
    options.density = isPreview_ ? 0.15 : -1.0;
    startScene(scene_, presenter, options);
    SetTimer(hwnd(), kTimerId, kTimerMs, nullptr);
    return 0;
}

void CSaverWindow::onPaint() {
    // The picture reaches the window only through the renderer; this validates, and has
    // the next frame drawn whole, as the renderer otherwise shows only what changed.
    gdiPresenter().invalidate(hwnd());
    PAINTSTRUCT paint{};
    BeginPaint(hwnd(), &paint);
    EndPaint(hwnd(), &paint);
}

void CSaverWindow::onShowWindow(bool shown) {
    if (!shown || isPreview_) return;
    // A round trip of the pointer makes the system notice it over the new window.
    POINT point{};
    GetCursorPos(&point);
    SetCursorPos(0, 0);
    SetCursorPos(point.x, point.y);

    SetActiveWindow(hwnd());
    SetForegroundWindow(hwnd());
    SetFocus(hwnd());
    nudgeInput();
}

// Two relative moves that cancel out: they wake a system that waits for input before
// it hands the new foreground window the keyboard.
void CSaverWindow::nudgeInput() {
    INPUT inputs[2]{};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dx = 1;
    inputs[0].mi.dy = 1;
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dx = -1;
    inputs[1].mi.dy = -1;
    inputs[1].mi.dwFlags = MOUSEEVENTF_MOVE;
    if (SendInput(2, inputs, sizeof(INPUT)) != 2) Beep(1000, 50);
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
        stepScene(scene_);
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
    const ScreenPoint target = clickNudgeTarget(original, cursorPosition());
    SetCursorPos(target.x, target.y);
}

}  // namespace bw
