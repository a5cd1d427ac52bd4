#include "shell/windows/config_dialog.h"

#include <commctrl.h>

#include <ctime>

#include "resources/dialog_ids.h"
#include "resources/resource_ids.h"
#include "shell/windows/about_dialog.h"
#include "shell/windows/dpi.h"
#include "shell/windows_rules/credits_text.h"
#include "shell/windows_rules/dpi_scaling.h"

namespace bw::windows {

using windows_rules::DialogRect;
using windows_rules::scaleForDpi;

namespace {

constexpr UINT_PTR kPreviewSubclassId = 1;

// The preview is an edit control holding the credits: it paints its text when asked to,
// and draws at once on focus, clicks, drags, keys and edits (caret, selection). Each of
// those may cover part of the aquarium, which the renderer would otherwise mend only
// where cells change.
bool mayDrawOverThePreview(UINT message, WPARAM wParam) {
    if (message == WM_MOUSEMOVE) return (wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) return true;
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return true;
    if (message >= EM_GETSEL && message <= EM_GETIMESTATUS) return true;  // the edit's own requests
    if (message >= WM_CUT && message <= WM_UNDO) return true;
    switch (message) {
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_ENABLE:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CAPTURECHANGED:
    case WM_STYLECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        return true;
    default:
        return false;
    }
}

// The subclass's data is the dialog's SharedAquarium, which outlives the control.
LRESULT CALLBACK previewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR aquarium) {
    const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    // After the control has drawn: the next frame covers all of it again.
    if (mayDrawOverThePreview(message, wParam)) reinterpret_cast<SharedAquarium*>(aquarium)->invalidate(hwnd);
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, &previewProc, kPreviewSubclassId);
    return result;
}

}  // namespace

CbrinewhistleDlg::CbrinewhistleDlg(HWND parent, SharedAquarium aquarium)
    : Dialog(IDD_BRINEWHISTLE_DIALOG, parent),
      icon_(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      shared_(aquarium) {}

CbrinewhistleDlg::~CbrinewhistleDlg() { stopPreview(); }

void CbrinewhistleDlg::doDataExchange(DataExchange& exchange) {
    exchange.integerText(IDC_FISH_COUNT, nbpoisson, windows_rules::kFishCountMin, windows_rules::kFishCountMax);
    exchange.text(IDC_PREVIEW, creditsText_);
    exchange.checkBox(IDC_HIDE_WATER, sansEau);
    exchange.checkBox(IDC_EXIT_ON_ESC, exitOnlyOnESC);
    exchange.text(IDC_KEY_ECHO, keyEchoText_);
    exchange.control(IDC_KEY_ECHO, keyEdit_);
}

bool CbrinewhistleDlg::onInitDialog() {
    Dialog::onInitDialog();

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (HMENU systemMenu = GetSystemMenu(hwnd(), FALSE)) {
        wchar_t about[128]{};
        if (LoadStringW(instance, IDS_ABOUTBOX, about, 128) > 0 && about[0] != L'\0') {
            AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(systemMenu, MF_STRING, kAboutCommand, about);
        }
    }
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

    creditsText_ = windows_rules::kCreditsText;
    updateData(false);
    dpi_ = windowDpi(hwnd());
    takeOverDialogDpiChanges(hwnd());

    if (HWND preview = item(IDC_PREVIEW)) {
        // The first size is the smallest; the preview keeps its right and bottom margins.
        RECT outer{};
        GetWindowRect(hwnd(), &outer);
        minWidth_ = outer.right - outer.left;
        minHeight_ = outer.bottom - outer.top;
        RECT client{};
        GetClientRect(hwnd(), &client);
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(preview, &placement);
        rightMargin_ = client.right - placement.rcNormalPosition.right;
        bottomMargin_ = client.bottom - placement.rcNormalPosition.bottom;
        SetWindowSubclass(preview, &previewProc, kPreviewSubclassId, reinterpret_cast<DWORD_PTR>(&shared_));
        startPreview();
        SetTimer(hwnd(), kPreviewTimerId, kPreviewTimerMs, nullptr);
    }
    return true;
}

void CbrinewhistleDlg::startPreview() {
    const HWND preview = item(IDC_PREVIEW);
    StartOptions options;
    options.snapshotParent = true;
    options.baseIntervalMs = 50;
    options.configuredFishCount = 1;
    options.hideWater = sansEau != 0;
    options.density = 0.15;
    shared_.startIn(preview, windowDpi(preview), options);
}

void CbrinewhistleDlg::stopPreview() { shared_.aquarium.stop(); }

void CbrinewhistleDlg::onOK() {
    KillTimer(hwnd(), kPreviewTimerId);
    stopPreview();
    Dialog::onOK();
}

void CbrinewhistleDlg::onCancel() {
    KillTimer(hwnd(), kPreviewTimerId);
    stopPreview();
    Dialog::onCancel();
}

LRESULT CbrinewhistleDlg::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == kAboutCommand) {
            CAboutDlg about(hwnd());
            about.doModal();
            return 0;
        }
        break;
    case WM_PAINT:
        if (IsIconic(hwnd())) {
            onPaint();
            return 0;
        }
        break;
    case WM_DPICHANGED:
        if (lParam) onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(icon_);
    case WM_TIMER:
        if (wParam == kPreviewTimerId) shared_.aquarium.step();
        break;
    case WM_POWERBROADCAST:
        // After sleep the preview's first tick would measure the whole sleep as one frame.
        if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) shared_.aquarium.resumeAfterPause();
        break;
    case WM_SIZE: {
        const LRESULT result = defaultProc(message, wParam, lParam);
        // Not while minimised, and not during creation, before the preview control exists.
        if ((wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) && item(IDC_PREVIEW)) {
            onSize(static_cast<int>(LOWORD(lParam)), static_cast<int>(HIWORD(lParam)));
        }
        return result;
    }
    case WM_SIZING:
        if (auto* rect = reinterpret_cast<RECT*>(lParam)) {
            DialogRect sized{rect->left, rect->top, rect->right, rect->bottom};
            windows_rules::clampToMinimumSize(static_cast<windows_rules::SizingEdge>(wParam), sized, minWidth_,
                                              minHeight_);
            *rect = RECT{sized.left, sized.top, sized.right, sized.bottom};
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_HIDE_WATER && HIWORD(wParam) == BN_CLICKED) {
            onWaterClicked();
            return 0;
        }
        break;
    default:
        break;
    }
    return Dialog::windowProc(message, wParam, lParam);
}

void CbrinewhistleDlg::onSize(int width, int height) {
    // A bad fish count shows its message here too; the values after it stay as they were.
    updateData(true);

    const HWND preview = item(IDC_PREVIEW);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(preview, &placement);
    const RECT at = placement.rcNormalPosition;
    MoveWindow(preview, at.left, at.top, width - rightMargin_ - at.left, height - at.top - bottomMargin_, FALSE);

    // The strips the control left behind are repainted at once, before the new snapshot.
    const RECT rightStrip{width - rightMargin_ - 1, at.top, width, height};
    InvalidateRect(hwnd(), &rightStrip, TRUE);
    const RECT bottomStrip{at.left, height - bottomMargin_ - 1, width, height};
    InvalidateRect(hwnd(), &bottomStrip, TRUE);
    UpdateWindow(hwnd());

    stopPreview();
    startPreview();
}

namespace {

struct RelayoutContext {
    HWND dialog;
    UINT from;
    UINT to;
    HFONT font;
};

BOOL CALLBACK relayoutControl(HWND control, LPARAM context) {
    const auto& c = *reinterpret_cast<const RelayoutContext*>(context);
    if (GetParent(control) != c.dialog) return TRUE;  // the controls' own children move with them
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, c.dialog, reinterpret_cast<POINT*>(&r), 2);
    const DialogRect scaled = scaleForDpi(DialogRect{r.left, r.top, r.right, r.bottom}, c.from, c.to);
    SetWindowPos(control, nullptr, scaled.left, scaled.top, scaled.right - scaled.left, scaled.bottom - scaled.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (c.font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), TRUE);
    return TRUE;
}

}  // namespace

// The monitor under the dialog has another DPI now: everything that was laid out in pixels
// for the old one is scaled, the font made anew at the new size, and the window takes the
// rectangle the system suggests, whose resize restarts the preview at the new font height.
void CbrinewhistleDlg::onDpiChanged(UINT dpi, const RECT& suggested) {
    if (dpi == 0 || dpi == dpi_) return;
    const UINT from = dpi_;
    dpi_ = dpi;
    const auto scale = [&](int32_t value) { return scaleForDpi(value, from, dpi); };

    HFONT font = nullptr;
    LOGFONTW look{};
    // The dialog keeps the template's font, which it deletes itself: ours is only the controls'.
    const HGDIOBJ current = font_.get() ? font_.get() : reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd(), WM_GETFONT, 0, 0));
    if (current && GetObjectW(current, sizeof look, &look) == sizeof look) {
        look.lfHeight = scale(look.lfHeight);
        look.lfWidth = scale(look.lfWidth);
        font = CreateFontIndirectW(&look);
    }
    RelayoutContext context{hwnd(), from, dpi, font};
    EnumChildWindows(hwnd(), &relayoutControl, reinterpret_cast<LPARAM>(&context));
    if (font) font_.reset(font);  // after every control let go of the one before
    minWidth_ = scale(minWidth_);
    minHeight_ = scale(minHeight_);
    rightMargin_ = scale(rightMargin_);
    bottomMargin_ = scale(bottomMargin_);
    SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void CbrinewhistleDlg::onWaterClicked() {
    updateData(true);
    if (!item(IDC_PREVIEW)) return;
    stopPreview();
    startPreview();
}

void CbrinewhistleDlg::onPaint() {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(hwnd(), &paint);
    SendMessageW(hwnd(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(hwnd(), &client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, icon_);
    EndPaint(hwnd(), &paint);
}

bool CbrinewhistleDlg::preTranslateMessage(MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    const HWND echo = keyEdit_ ? keyEdit_ : item(IDC_KEY_ECHO);
    const bool echoHasFocus = echo != nullptr && GetFocus() == echo;
    const auto text = keyEcho_.onKeyDown(echoHasFocus, static_cast<uint32_t>(message.wParam),
                                         static_cast<int64_t>(std::time(nullptr)));
    if (text) SetWindowTextA(echo, text->c_str());
    // Keys are never swallowed: the focused control still gets this one.
    return false;
}

}  // namespace bw::windows
