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
#include <windows.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dialog_probe COMMAND [ARGS]\n");
        return 2;
    }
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

    std::fprintf(stderr, "dialog_probe: unknown command %s\n", command.c_str());
    return 2;
}
