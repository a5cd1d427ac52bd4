// Makes a test probe see other programs' windows and the monitors in physical pixels.
// Window rectangles and system metrics are scaled for the caller's DPI awareness: a
// system-aware process sees a window on a monitor of another DPI scaled by the ratio
// between the two, so only a per-monitor aware one is given the pixels the screen shows.
// Per-monitor v2 came with Windows 10 1703; older systems get system awareness.
#pragma once

#include <windows.h>

inline void measureInPhysicalPixels() {
    using SetContextFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    const auto setContext = reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    if (setContext && setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
    SetProcessDPIAware();
}
