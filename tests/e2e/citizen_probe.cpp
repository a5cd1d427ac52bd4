// What the saver does to the rest of the desktop, seen from another program under Wine,
// for the end-to-end tests: whether it makes up input, whether it gives way to a program
// that takes the foreground, and which monitors the system reports.
// Usage: citizen_probe COMMAND [ARGS]   (answers on standard output, one per line)
//   hooks MS [self]   low-level mouse and keyboard hooks for MS milliseconds, then
//                     INPUT mouse <n> key <n> injected-mouse <n> injected-key <n>;
//                     "self" first injects one mouse move of its own, to show the count works
//   foreground MS     a window of its own taken to the foreground and kept MS milliseconds:
//                     FOREGROUND 1|0 once it tried
//   monitors          MONITOR x y w h [primary] per monitor, then VIRTUAL x y w h
//   enabled HWND      ENABLED 1|0 for that window
//   display HWND V    tells that window the console display state is V (0 off, 1 on, 2
//                     dimmed), as the system's power notification does; the setting is
//                     written into the window's own process, where the message points
//   saver             SAVER <hwnd> of the visible full-screen saver window, or NOSAVER
//   saver-rect        SAVER-RECT x y w h of that window, or NOSAVER
//   cover MS          a plain window "citizen_probe cover" over the whole virtual screen
//                     for MS milliseconds: COVER x y w h once it is shown. What the system
//                     shows of it is all a full-screen saver can be shown as.
//   display-changed HWND  sends that window WM_DISPLAYCHANGE with the primary monitor's
//                     size, as the system does after a change it makes itself
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "probe_pixels.h"

namespace {

struct Counts {
    long mouse = 0;
    long key = 0;
    long injectedMouse = 0;
    long injectedKey = 0;
} gCounts;

LRESULT CALLBACK mouseHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        ++gCounts.mouse;
        if (reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam)->flags & LLMHF_INJECTED) ++gCounts.injectedMouse;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK keyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        ++gCounts.key;
        if (reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->flags & LLKHF_INJECTED) ++gCounts.injectedKey;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Low-level hooks are called on the installing thread's message loop: keep it turning.
void pumpFor(DWORD milliseconds) {
    const DWORD end = GetTickCount() + milliseconds;
    for (;;) {
        const DWORD now = GetTickCount();
        if (static_cast<LONG>(end - now) <= 0) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

int hooks(DWORD milliseconds, bool self) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const HHOOK mouse = SetWindowsHookExW(WH_MOUSE_LL, mouseHook, instance, 0);
    const HHOOK keyboard = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHook, instance, 0);
    if (!mouse || !keyboard) {
        std::printf("NOHOOKS\n");
        return 1;
    }
    std::printf("HOOKED\n");
    std::fflush(stdout);
    if (self) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_MOVE;
        SendInput(1, &input, sizeof input);
    }
    pumpFor(milliseconds);
    UnhookWindowsHookEx(mouse);
    UnhookWindowsHookEx(keyboard);
    std::printf("INPUT mouse %ld key %ld injected-mouse %ld injected-key %ld\n", gCounts.mouse, gCounts.key,
                gCounts.injectedMouse, gCounts.injectedKey);
    return 0;
}

int foreground(DWORD milliseconds) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"brinewhistle_foreground_probe";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"foreground probe",
                                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                                        windowClass.hInstance, nullptr);
    if (!window) return 1;
    pumpFor(200);
    SetForegroundWindow(window);
    pumpFor(200);
    std::printf("FOREGROUND %d\n", GetForegroundWindow() == window ? 1 : 0);
    std::fflush(stdout);
    pumpFor(milliseconds);
    DestroyWindow(window);
    return 0;
}

int cover(DWORD milliseconds) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"brinewhistle_cover_probe";
    RegisterClassW(&windowClass);
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // As the saver makes its own: a topmost popup without a frame.
    const HWND window = CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"citizen_probe cover",
                                        WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                                        windowClass.hInstance, nullptr);
    if (!window) return 1;
    pumpFor(200);
    RECT r{};
    GetWindowRect(window, &r);
    std::printf("COVER %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    std::fflush(stdout);
    pumpFor(milliseconds);
    DestroyWindow(window);
    return 0;
}

BOOL CALLBACK printMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    const RECT& r = info.rcMonitor;
    std::printf("MONITOR %ld %ld %ld %ld%s\n", r.left, r.top, r.right - r.left, r.bottom - r.top,
                (info.dwFlags & MONITORINFOF_PRIMARY) ? " primary" : "");
    return TRUE;
}

int monitors() {
    EnumDisplayMonitors(nullptr, nullptr, printMonitor, 0);
    std::printf("VIRTUAL %d %d %d %d\n", GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return 0;
}

// GUID_CONSOLE_DISPLAY_STATE
constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

int displayState(HWND window, DWORD value) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return 1;
    // POWERBROADCAST_SETTING: the GUID, the data length, then the data.
    unsigned char setting[sizeof(GUID) + 2 * sizeof(DWORD)]{};
    const DWORD length = sizeof(DWORD);
    std::memcpy(setting, &kConsoleDisplayState, sizeof(GUID));
    std::memcpy(setting + sizeof(GUID), &length, sizeof length);
    std::memcpy(setting + sizeof(GUID) + sizeof(DWORD), &value, sizeof value);
    void* remote = VirtualAllocEx(process, nullptr, sizeof setting, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    int result = 1;
    if (remote && WriteProcessMemory(process, remote, setting, sizeof setting, nullptr)) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(remote),
                            SMTO_ABORTIFHUNG, 5000, &ignored);
        result = 0;
    }
    // The saver read the setting while handling the message; it does not keep it.
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    std::printf("DISPLAY %lu\n", static_cast<unsigned long>(value));
    return result;
}

HWND gSaver = nullptr;

BOOL CALLBACK findSaver(HWND window, LPARAM) {
    if (!IsWindowVisible(window) || !(GetWindowLongW(window, GWL_STYLE) & WS_POPUP)) return TRUE;
    wchar_t className[64]{};
    GetClassNameW(window, className, 64);
    if (std::wcsncmp(className, L"brinewhistle:", 13) != 0) return TRUE;
    gSaver = window;
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    // Physical pixels, whatever DPI the prefix and each monitor are set to.
    measureInPhysicalPixels();
    if (argc < 2) {
        std::fprintf(stderr, "usage: citizen_probe COMMAND [ARGS]\n");
        return 2;
    }
    const std::string command = argv[1];
    const auto number = [&](int index) { return index < argc ? std::strtoll(argv[index], nullptr, 10) : 0LL; };
    if (command == "hooks") return hooks(static_cast<DWORD>(number(2)), argc > 3 && std::strcmp(argv[3], "self") == 0);
    if (command == "foreground") return foreground(static_cast<DWORD>(number(2)));
    if (command == "monitors") return monitors();
    if (command == "enabled") {
        const HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(number(2)));
        std::printf("ENABLED %d\n", IsWindowEnabled(window) ? 1 : 0);
        return 0;
    }
    if (command == "display") {
        return displayState(reinterpret_cast<HWND>(static_cast<intptr_t>(number(2))), static_cast<DWORD>(number(3)));
    }
    if (command == "display-changed") {
        DWORD_PTR ignored = 0;
        const HDC screen = GetDC(nullptr);
        const WPARAM bits = static_cast<WPARAM>(GetDeviceCaps(screen, BITSPIXEL));
        ReleaseDC(nullptr, screen);
        SendMessageTimeoutW(reinterpret_cast<HWND>(static_cast<intptr_t>(number(2))), WM_DISPLAYCHANGE, bits,
                            MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)),
                            SMTO_ABORTIFHUNG, 5000, &ignored);
        std::printf("DISPLAYCHANGED\n");
        return 0;
    }
    if (command == "saver" || command == "saver-rect") {
        EnumWindows(findSaver, 0);
        if (!gSaver) {
            std::printf("NOSAVER\n");
            return 1;
        }
        if (command == "saver") {
            std::printf("SAVER %lld\n", static_cast<long long>(reinterpret_cast<intptr_t>(gSaver)));
            return 0;
        }
        RECT r{};
        GetWindowRect(gSaver, &r);
        std::printf("SAVER-RECT %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        return 0;
    }
    if (command == "cover") return cover(static_cast<DWORD>(number(2)));
    std::fprintf(stderr, "citizen_probe: unknown command %s\n", command.c_str());
    return 2;
}
