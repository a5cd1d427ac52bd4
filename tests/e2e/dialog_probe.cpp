// Looks into the configuration dialog of brinewhistle.scr from outside, for the
// end-to-end tests under Wine: where its controls are, what they hold, which message
// box it shows, how it answers a sizing request, and how many GDI objects its process
// holds around a storm of resizes. The X server gives the real clicks and keys; this
// gives the exact answers.
// Usage: dialog_probe COMMAND [ARGS]   (one answer per line on standard output)
//   wait                      DIALOG <hwnd>, once the dialog is visible (or NODIALOG)
//   rects                     WINDOW/CLIENT/CONTROL <id> x y w h, screen pixels
//   text ID                   TEXT <text of the control>, C escapes for CR and LF
//   checked ID                CHECKED 0|1|2
//   focus-is ID               FOCUS 1|0: whether the control has the keyboard focus
//   msgbox                    MSGBOX <text> of the message box "Brinewhistle", or NOMSGBOX
//   msgbox-ok                 presses OK in that message box
//   sizing EDGE L T R B       SIZED l t r b: the rectangle after the dialog's WM_SIZING
//   move W H                  resizes the dialog's outer window to W x H
//   sysmenu-about             sends the system menu's About command (posted; returns at once)
//   show SW                   ShowWindow with this command (3 maximise, 6 minimise, 9 restore)
//   about                     ABOUT <caption> <w> <h> of the about box, or NOABOUT
//   about-close               presses OK in the about box
//   gdi-storm N               GDI <before> <after> around N resizes and N raw WM_SIZE
//   owner                     OWNER <hwnd of the dialog's owner, 0 for none>
//   cancel                    presses Cancel in the dialog
//   clipped                   CLIPPED <id> <why> per control cut off by the client area or
//                             too narrow for its text, then CLIPPED-CHECKED <n controls>
#include <windows.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "probe_pixels.h"

namespace {

// Window titles are compared exactly: the system's own search ignores case, and the
// dialog "brinewhistle" and its message boxes "Brinewhistle" differ only in case.
bool hasTitle(HWND window, const wchar_t* title) {
    wchar_t text[256]{};
    GetWindowTextW(window, text, 256);
    return std::wcscmp(text, title) == 0;
}

HWND findTopLevel(const wchar_t* title, HWND owner = nullptr) {
    HWND candidate = nullptr;
    while ((candidate = FindWindowExW(nullptr, candidate, L"#32770", nullptr)) != nullptr) {
        if (!IsWindowVisible(candidate) || !hasTitle(candidate, title)) continue;
        if (owner && GetWindow(candidate, GW_OWNER) != owner) continue;
        return candidate;
    }
    return nullptr;
}

HWND dialog() { return findTopLevel(L"brinewhistle"); }

// Up to tries x 0.1 s: a limit for a window that never came, not a speed requirement.
HWND waitFor(HWND (*find)(), int tries = 200) {
    for (; tries > 0; --tries) {
        if (HWND window = find()) return window;
        Sleep(100);
    }
    return nullptr;
}

std::string textOf(HWND window) {
    wchar_t buffer[1024]{};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, &copied);
    std::string out;
    for (const wchar_t* c = buffer; *c; ++c) {
        if (*c == L'\r') {
            out += "\\r";
        } else if (*c == L'\n') {
            out += "\\n";
        } else if (*c < 128) {
            out += static_cast<char>(*c);
        } else {
            out += '?';
        }
    }
    return out;
}

void printRect(const char* what, int id, const RECT& r) {
    if (id == 0) {
        std::printf("%s %ld %ld %ld %ld\n", what, r.left, r.top, r.right - r.left, r.bottom - r.top);
    } else {
        std::printf("%s %d %ld %ld %ld %ld\n", what, id, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}

BOOL CALLBACK printControl(HWND control, LPARAM) {
    RECT r{};
    GetWindowRect(control, &r);
    printRect("CONTROL", GetDlgCtrlID(control), r);
    return TRUE;
}

HWND messageBoxOf(HWND owner) { return findTopLevel(L"Brinewhistle", owner); }

// The static control of a message box that carries its text (id 0xFFFF).
std::string messageBoxText(HWND box) {
    if (HWND text = GetDlgItem(box, 0xFFFF)) return textOf(text);
    return {};
}

HWND aboutBox() { return findTopLevel(L"About brinewhistle"); }

// ---- GDI objects of another process ------------------------------------------------

// The system's own count; Wine answers 0 ("not implemented").
DWORD systemCount(HANDLE process) { return GetGuiResources(process, GR_GDIOBJECTS); }

// Wine keeps each process's GDI handle table where the process environment block says
// (the same field Windows uses for its shared table): 65536 entries of 24 bytes, the
// object type in the byte at offset 14, zero for a free entry. Reading it from outside
// counts the objects without any help from the program under test.
long handleTableCount(HANDLE process) {
    using QueryFn = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    if (!query) return -1;
    PROCESS_BASIC_INFORMATION basic{};
    if (query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) return -1;
    constexpr size_t kTableField = sizeof(void*) == 8 ? 0xF8 : 0x94;
    void* table = nullptr;
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<const char*>(basic.PebBaseAddress) + kTableField, &table,
                           sizeof table, &got) ||
        !table) {
        return -1;
    }
    constexpr size_t kEntries = 0x10000;
    constexpr size_t kEntrySize = 24;
    std::vector<unsigned char> entries(kEntries * kEntrySize);
    if (!ReadProcessMemory(process, table, entries.data(), entries.size(), &got) || got != entries.size()) return -1;
    long count = 0;
    for (size_t i = 0; i < kEntries; ++i) {
        if (entries[i * kEntrySize + 14] != 0) ++count;
    }
    return count;
}

long gdiCount(HANDLE process) {
    const DWORD counted = systemCount(process);
    if (counted > 0) return static_cast<long>(counted);
    return handleTableCount(process);
}

void settle(HWND window) {
    // A round trip through the dialog's queue, then a few preview ticks.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    Sleep(500);
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
}

int gdiStorm(HWND window, int rounds) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) {
        std::printf("GDI error cannot open process %lu\n", pid);
        return 1;
    }
    RECT original{};
    GetWindowRect(window, &original);
    const int width = original.right - original.left;
    const int height = original.bottom - original.top;
    settle(window);
    const long before = gdiCount(process);
    for (int i = 0; i < rounds; ++i) {
        // Real resizes: the system sends WM_SIZE with the new client size.
        MoveWindow(window, original.left, original.top, width + 7 * (i % 37), height + 5 * (i % 23), TRUE);
    }
    const WPARAM kinds[] = {SIZE_RESTORED, SIZE_MAXIMIZED, SIZE_MINIMIZED};
    for (int i = 0; i < rounds; ++i) {
        // Bare messages, as a resize storm of the window system would deliver them.
        SendMessageW(window, WM_SIZE, kinds[i % 3], MAKELPARAM(width + (i % 50), height + (i % 30)));
    }
    MoveWindow(window, original.left, original.top, width, height, TRUE);
    settle(window);
    const long after = gdiCount(process);
    std::printf("GDI %ld %ld\n", before, after);
    CloseHandle(process);
    return before < 0 || after < 0 ? 1 : 0;
}

// The dialog's font as the template asks for it (8 points of MS Shell Dlg) at the DPI the
// dialog is drawn at: the probe cannot use the dialog's own font, which lives in its process.
UINT dpiOf(HWND window) {
    using Fn = UINT(WINAPI*)(HWND);
    const auto getDpi = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi) {
        if (const UINT dpi = getDpi(window)) return dpi;
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

struct ClipCheck {
    HWND dialog;
    RECT client;
    HDC dc;
    int checked;
    int clipped;
};

BOOL CALLBACK checkControl(HWND control, LPARAM context) {
    auto& c = *reinterpret_cast<ClipCheck*>(context);
    const int id = GetDlgCtrlID(control);
    ++c.checked;
    RECT r{};
    GetWindowRect(control, &r);
    RECT inside{};
    if (!IntersectRect(&inside, &r, &c.client) || !EqualRect(&inside, &r)) {
        std::printf("CLIPPED %d outside-client\n", id);
        ++c.clipped;
        return TRUE;
    }
    wchar_t className[32]{};
    GetClassNameW(control, className, 32);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const bool button = lstrcmpiW(className, L"Button") == 0;
    const bool label = lstrcmpiW(className, L"Static") == 0 && (style & SS_TYPEMASK) <= SS_RIGHT;
    if (!button && !label) return TRUE;
    // Each line of the label must fit the width left for text.
    int room = r.right - r.left;
    const LONG kind = style & BS_TYPEMASK;
    if (button && (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX)) room -= GetSystemMetrics(SM_CXMENUCHECK) + 2;
    if (button && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON)) room -= 4;
    wchar_t text[256]{};
    GetWindowTextW(control, text, 256);
    int lines = 0;
    for (wchar_t* line = text; line && *line;) {
        wchar_t* next = std::wcschr(line, L'\n');
        if (next) *next++ = L'\0';
        SIZE size{};
        GetTextExtentPoint32W(c.dc, line, static_cast<int>(std::wcslen(line)), &size);
        if (size.cx > room) {
            std::printf("CLIPPED %d text-width %ld > %d\n", id, size.cx, room);
            ++c.clipped;
        }
        ++lines;
        line = next;
    }
    TEXTMETRICW metrics{};
    GetTextMetricsW(c.dc, &metrics);
    if (lines * metrics.tmHeight > r.bottom - r.top) {
        std::printf("CLIPPED %d text-height %ld > %ld\n", id, lines * metrics.tmHeight, r.bottom - r.top);
        ++c.clipped;
    }
    return TRUE;
}

int clipped(HWND window) {
    ClipCheck check{window, {}, GetDC(nullptr), 0, 0};
    GetClientRect(window, &check.client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&check.client), 2);
    const int height = -MulDiv(8, static_cast<int>(dpiOf(window)), 72);
    const HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                                   L"MS Shell Dlg");
    const HGDIOBJ old = SelectObject(check.dc, font);
    EnumChildWindows(window, checkControl, reinterpret_cast<LPARAM>(&check));
    SelectObject(check.dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, check.dc);
    std::printf("CLIPPED-CHECKED %d\n", check.checked);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dialog_probe COMMAND [ARGS]\n");
        return 2;
    }
    // Physical pixels, whatever DPI the prefix and each monitor are set to.
    measureInPhysicalPixels();
    const std::string command = argv[1];
    const auto arg = [&](int index) { return index < argc ? std::atoi(argv[index]) : 0; };

    if (command == "wait") {
        HWND window = waitFor(&dialog);
        if (!window) {
            std::printf("NODIALOG\n");
            return 1;
        }
        std::printf("DIALOG %lld\n", static_cast<long long>(reinterpret_cast<intptr_t>(window)));
        return 0;
    }
    if (command == "about") {
        HWND box = waitFor(&aboutBox, 30);
        if (!box) {
            std::printf("NOABOUT\n");
            return 1;
        }
        RECT r{};
        GetWindowRect(box, &r);
        std::printf("ABOUT %s %ld %ld\n", textOf(box).c_str(), r.right - r.left, r.bottom - r.top);
        return 0;
    }
    if (command == "about-close") {
        HWND box = aboutBox();
        if (!box) return 1;
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        return 0;
    }

    HWND window = dialog();
    if (!window) {
        std::printf("NODIALOG\n");
        return 1;
    }
    if (command == "rects") {
        RECT r{};
        GetWindowRect(window, &r);
        printRect("WINDOW", 0, r);
        RECT client{};
        GetClientRect(window, &client);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        OffsetRect(&client, origin.x, origin.y);
        printRect("CLIENT", 0, client);
        EnumChildWindows(window, printControl, 0);
        return 0;
    }
    if (command == "text") {
        std::printf("TEXT %s\n", textOf(GetDlgItem(window, arg(2))).c_str());
        return 0;
    }
    if (command == "checked") {
        DWORD_PTR state = 0;
        SendMessageTimeoutW(GetDlgItem(window, arg(2)), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
        std::printf("CHECKED %lu\n", static_cast<unsigned long>(state));
        return 0;
    }
    if (command == "focus-is") {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
        std::printf("FOCUS %d\n", info.hwndFocus != nullptr && info.hwndFocus == GetDlgItem(window, arg(2)) ? 1 : 0);
        return 0;
    }
    if (command == "msgbox") {
        HWND box = nullptr;
        for (int tries = 0; tries < 30 && !box; ++tries) {
            box = messageBoxOf(window);
            if (!box) Sleep(100);
        }
        if (!box) {
            std::printf("NOMSGBOX\n");
            return 0;
        }
        std::printf("MSGBOX %s\n", messageBoxText(box).c_str());
        return 0;
    }
    if (command == "msgbox-ok") {
        HWND box = messageBoxOf(window);
        if (!box) return 1;
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        return 0;
    }
    if (command == "sizing") {
        RECT r{arg(3), arg(4), arg(5), arg(6)};
        SendMessageW(window, WM_SIZING, static_cast<WPARAM>(arg(2)), reinterpret_cast<LPARAM>(&r));
        std::printf("SIZED %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
        return 0;
    }
    if (command == "move") {
        RECT r{};
        GetWindowRect(window, &r);
        MoveWindow(window, r.left, r.top, arg(2), arg(3), TRUE);
        return 0;
    }
    if (command == "show") {
        ShowWindow(window, arg(2));
        settle(window);
        return 0;
    }
    if (command == "sysmenu-about") {
        PostMessageW(window, WM_SYSCOMMAND, 16, 0);
        return 0;
    }
    if (command == "gdi-storm") return gdiStorm(window, arg(2) > 0 ? arg(2) : 300);
    if (command == "owner") {
        std::printf("OWNER %lld\n", static_cast<long long>(reinterpret_cast<intptr_t>(GetWindow(window, GW_OWNER))));
        return 0;
    }
    if (command == "cancel") {
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
        return 0;
    }
    if (command == "clipped") return clipped(window);

    std::fprintf(stderr, "dialog_probe: unknown command %s\n", command.c_str());
    return 2;
}
