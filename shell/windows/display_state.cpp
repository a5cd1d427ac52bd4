/*
 * Asks Windows to send a window its display state changes and decodes the messages that result.
 * One handle links the two halves: registerFor stores it, unregister gives it back and clears it.
 * readDisplayState needs no registration of its own and works from the message alone.
 */
#include "shell/windows/display_state.h"

#include <cstring>

namespace bw::windows {
namespace {

// GUID_CONSOLE_DISPLAY_STATE, spelled out so no GUID library is linked.
constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

using RegisterFn = HANDLE(WINAPI*)(HANDLE, const GUID*, DWORD);
using UnregisterFn = BOOL(WINAPI*)(HANDLE);

template <typename Function>
Function user32Function(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

}  // namespace

// Releases any earlier registration first, since handle_ has room for one and overwriting it would
// leave the old one active.
void DisplayStateNotification::registerFor(HWND window) {
    unregister();
    static const auto registerNotification = user32Function<RegisterFn>("RegisterPowerSettingNotification");
    if (registerNotification) handle_ = registerNotification(window, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void DisplayStateNotification::unregister() {
    static const auto unregisterNotification = user32Function<UnregisterFn>("UnregisterPowerSettingNotification");
    if (handle_ && unregisterNotification) unregisterNotification(handle_);
    // Cleared so that a second call, such as the destructor's after WM_DESTROY, does not release
    // the same handle twice.
    handle_ = nullptr;
}

bool DisplayStateNotification::readDisplayState(LPARAM lParam, uint32_t& value) {
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
    if (!setting || std::memcmp(&setting->PowerSetting, &kConsoleDisplayState, sizeof(GUID)) != 0) return false;
    // Guards the four-byte copy below; a shorter payload returns false and leaves value untouched.
    if (setting->DataLength < sizeof(DWORD)) return false;
    DWORD data = 0;
    std::memcpy(&data, setting->Data, sizeof data);
    value = data;
    return true;
}

}  // namespace bw::windows
