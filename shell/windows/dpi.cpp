#include "shell/windows/dpi.h"

namespace bw::windows {
namespace {

// A function of a system library, or null where this Windows has none.
template <typename Function>
Function systemFunction(const wchar_t* library, const char* name, bool load = false) {
    HMODULE module = GetModuleHandleW(library);
    // Only from the system folder: a library of that name beside the program is never used.
    if (!module && load) module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
// MONITOR_DPI_TYPE 0 is the effective DPI, the one the user chose for that monitor.
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, int, int);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
constexpr int kDialogDpiChangeDisableAll = 1;  // DDC_DISABLE_ALL

UINT orDefault(UINT dpi) { return dpi != 0 ? dpi : kDefaultDpi; }

}  // namespace

UINT systemDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return orDefault(dpi > 0 ? static_cast<UINT>(dpi) : 0);
}

UINT windowDpi(HWND window) {
    static const auto getDpiForWindow = systemFunction<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
    if (getDpiForWindow && window) {
        if (const UINT dpi = getDpiForWindow(window)) return dpi;
    }
    return systemDpi();
}

UINT primaryMonitorDpi() {
    static const auto getDpiForMonitor =
        systemFunction<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor", true);
    if (getDpiForMonitor) {
        // The primary monitor is the one with the origin in it.
        const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        UINT x = 0;
        UINT y = 0;
        if (primary && SUCCEEDED(getDpiForMonitor(primary, kEffectiveDpi, &x, &y)) && y != 0) return y;
    }
    return systemDpi();
}

void takeOverDialogDpiChanges(HWND dialog) {
    static const auto setBehavior =
        systemFunction<SetDialogDpiChangeBehaviorFn>(L"user32.dll", "SetDialogDpiChangeBehavior");
    if (setBehavior) setBehavior(dialog, kDialogDpiChangeDisableAll, kDialogDpiChangeDisableAll);
}

}  // namespace bw::windows
