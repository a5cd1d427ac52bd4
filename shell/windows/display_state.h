// The console display state notifications of one window: registered for while the
// window lives, read from WM_POWERBROADCAST. Looked up at run time, as systems before
// Vista have none; there the window simply never hears that the display went off.
#pragma once

#include <windows.h>

#include <cstdint>

namespace bw::windows {

class DisplayStateNotification {
public:
    DisplayStateNotification() = default;
    ~DisplayStateNotification() { unregister(); }
    DisplayStateNotification(const DisplayStateNotification&) = delete;
    DisplayStateNotification& operator=(const DisplayStateNotification&) = delete;

    void registerFor(HWND window);
    void unregister();

    // The lParam of a PBT_POWERSETTINGCHANGE: whether it carries the console display
    // state, and its value (0 off, 1 on, 2 dimmed) when it does.
    static bool readDisplayState(LPARAM lParam, uint32_t& value);

private:
    HANDLE handle_ = nullptr;
};

}  // namespace bw::windows
