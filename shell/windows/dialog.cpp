#include "shell/windows/dialog.h"

#include "resources/resource_ids.h"
#include "shell/windows_rules/dialog_placement.h"
#include "shell/windows_rules/dialog_rules.h"

namespace bw::windows {
namespace {

// The dialog being created: its window is attached at the first call of the dialog
// procedure, which comes before WM_INITDIALOG.
Dialog* gCreating = nullptr;

std::wstring widened(const std::string& text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string windowTextOf(HWND window) {
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

windows_rules::ScreenRect screenRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Centres the dialog on its owner, or on the work area of its monitor when it has no
// owner that can be seen, keeping it inside that work area.
void centreOnOwner(HWND dialog) {
    RECT own{};
    GetWindowRect(dialog, &own);
    const HWND owner = GetWindow(dialog, GW_OWNER);
    const bool onOwner = owner && IsWindowVisible(owner) && !IsIconic(owner);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(onOwner ? owner : dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT reference = monitor.rcWork;
    if (onOwner) GetWindowRect(owner, &reference);
    const windows_rules::ScreenRect placed =
        windows_rules::centredDialog(screenRect(own), screenRect(reference), screenRect(monitor.rcWork));
    SetWindowPos(dialog, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool isEditControl(HWND window) {
    wchar_t className[16]{};
    GetClassNameW(window, className, 16);
    return lstrcmpiW(className, L"Edit") == 0;
}

}  // namespace

std::vector<Dialog*> Dialog::running_;

std::wstring applicationTitle() {
    wchar_t title[128]{};
    if (LoadStringW(GetModuleHandleW(nullptr), IDS_APP_TITLE, title, 128) > 0) return title;
    return L"Brinewhistle";
}

// ---- data exchange ------------------------------------------------------------------

bool DataExchange::begin(int controlId, HWND& item) {
    if (failed_) return false;
    item = GetDlgItem(dialog_, controlId);
    // A template without the control exchanges nothing for it.
    return item != nullptr;
}

void DataExchange::fail(HWND item, const std::string& message) {
    failed_ = true;
    MessageBoxW(dialog_, widened(message).c_str(), applicationTitle().c_str(), MB_OK | MB_ICONEXCLAMATION);
    SetFocus(item);
    // The whole entry is selected so that typing replaces it.
    if (isEditControl(item)) SendMessageW(item, EM_SETSEL, 0, -1);
}

void DataExchange::integerText(int controlId, int32_t& value, int32_t minimum, int32_t maximum) {
    HWND item = nullptr;
    if (!begin(controlId, item)) return;
    if (!saving_) {
        SetWindowTextA(item, std::to_string(value).c_str());
        return;
    }
    const windows_rules::IntegerCheck check = windows_rules::checkIntegerField(windowTextOf(item), minimum, maximum);
    if (check.value) {
        value = *check.value;
    } else {
        fail(item, check.message);
    }
}

void DataExchange::text(int controlId, std::string& value) {
    HWND item = nullptr;
    if (!begin(controlId, item)) return;
    if (saving_) {
        value = windowTextOf(item);
    } else {
        SetWindowTextA(item, value.c_str());
    }
}

void DataExchange::checkBox(int controlId, int32_t& value) {
    HWND item = nullptr;
    if (!begin(controlId, item)) return;
    if (saving_) {
        value = static_cast<int32_t>(SendMessageW(item, BM_GETCHECK, 0, 0));
    } else {
        // Any non-zero stored value means yes.
        SendMessageW(item, BM_SETCHECK, value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void DataExchange::control(int controlId, HWND& bound) {
    HWND item = nullptr;
    if (!begin(controlId, item)) return;
    bound = item;
}

// ---- dialog ---------------------------------------------------------------------------

Dialog::~Dialog() {
    if (hwnd_) {
        const HWND hwnd = hwnd_;
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        if (systemProc_) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProc_));
        hwnd_ = nullptr;
        DestroyWindow(hwnd);
    }
}

INT_PTR Dialog::doModal() {
    ended_ = false;
    result_ = IDCANCEL;
    // The owner is the top-level window of the parent; it takes no input while we run.
    HWND owner = parent_ ? GetAncestor(parent_, GA_ROOT) : nullptr;
    const bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner) EnableWindow(owner, FALSE);

    gCreating = this;
    const HWND created = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId_), owner,
                                            &Dialog::dialogProc, reinterpret_cast<LPARAM>(this));
    gCreating = nullptr;
    INT_PTR result = -1;
    if (created && hwnd_ == created) {
        if (!ended_) {
            ShowWindow(hwnd_, SW_SHOWNORMAL);
            UpdateWindow(hwnd_);
        }
        result = runModalLoop();
    }
    // Enabled before the dialog goes, so that the activation returns to the owner.
    if (disabledOwner) EnableWindow(owner, TRUE);
    if (hwnd_) {
        if (owner && GetActiveWindow() == hwnd_) SetActiveWindow(owner);
        DestroyWindow(hwnd_);
    } else if (created && IsWindow(created)) {
        DestroyWindow(created);
    }
    return result;
}

INT_PTR Dialog::runModalLoop() {
    running_.push_back(this);
    MSG message{};
    while (!ended_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // A quit request belongs to the loop outside; hand it back and end.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0) break;
        if (preTranslateInRunningDialogs(message)) continue;
        if (hwnd_ && IsDialogMessageW(hwnd_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    running_.pop_back();
    return ended_ ? result_ : IDCANCEL;
}

bool Dialog::preTranslateInRunningDialogs(MSG& message) {
    for (auto dialog = running_.rbegin(); dialog != running_.rend(); ++dialog) {
        if ((*dialog)->preTranslateMessage(message)) return true;
    }
    return false;
}

void Dialog::endDialog(INT_PTR result) {
    result_ = result;
    ended_ = true;
    // Wakes the modal loop so it sees the end even when no other message is waiting.
    if (hwnd_) PostMessageW(hwnd_, WM_NULL, 0, 0);
}

bool Dialog::updateData(bool saveAndValidate) {
    if (!hwnd_) return false;
    DataExchange exchange(hwnd_, saveAndValidate);
    doDataExchange(exchange);
    return !exchange.failed();
}

bool Dialog::onInitDialog() {
    updateData(false);
    return true;
}

void Dialog::onOK() {
    if (!updateData(true)) return;
    endDialog(IDOK);
}

void Dialog::onCancel() { endDialog(IDCANCEL); }

LRESULT Dialog::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        RECT before{};
        GetWindowRect(hwnd_, &before);
        const bool defaultFocus = onInitDialog();
        // A dialog that placed itself while starting stays where it put itself.
        RECT after{};
        if (hwnd_ && GetWindowRect(hwnd_, &after) && after.left == before.left && after.top == before.top) {
            centreOnOwner(hwnd_);
        }
        return defaultFocus ? TRUE : FALSE;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDOK) {
            onOK();
            return 0;
        }
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDCANCEL) {
            onCancel();
            return 0;
        }
        break;
    default:
        break;
    }
    return defaultProc(message, wParam, lParam);
}

LRESULT Dialog::defaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (systemProc_) return CallWindowProcW(systemProc_, hwnd_, message, wParam, lParam);
    return DefDlgProcW(hwnd_, message, wParam, lParam);
}

void Dialog::attach(HWND hwnd) {
    hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
    // From here on every message reaches windowProc first, which passes what it does not
    // handle to the system's dialog procedure.
    systemProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Dialog::subclassProc)));
}

INT_PTR CALLBACK Dialog::dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (GetWindowLongPtrW(hwnd, DWLP_USER) != 0) return FALSE;  // windowProc had its turn already
    Dialog* creating = message == WM_INITDIALOG ? reinterpret_cast<Dialog*>(lParam) : gCreating;
    if (!creating || creating->hwnd_) return FALSE;
    creating->attach(hwnd);
    // This message arrived before the window procedure was replaced.
    if (message == WM_INITDIALOG) return creating->windowProc(message, wParam, lParam);
    return FALSE;
}

LRESULT CALLBACK Dialog::subclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!dialog) return DefDlgProcW(hwnd, message, wParam, lParam);
    const LRESULT result = dialog->windowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(dialog->systemProc_));
        dialog->hwnd_ = nullptr;
        dialog->systemProc_ = nullptr;
    }
    return result;
}

}  // namespace bw::windows
