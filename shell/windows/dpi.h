// The DPI a window or the primary monitor is drawn at. The per-monitor queries came with
// Windows 8.1 and 10 and are looked up at run time, so the program still starts on older
// systems, where the system DPI answers instead.
#pragma once

#include <windows.h>

namespace bw::windows {

inline constexpr UINT kDefaultDpi = 96;

// The system DPI (the screen's logical pixels per inch).
UINT systemDpi();
// The DPI of the monitor the window is on, as the window sees it.
UINT windowDpi(HWND window);
// The DPI of the primary monitor.
UINT primaryMonitorDpi();
// Leaves a dialog's resizing and refonting on a DPI change to its own code (Windows 10
// 1703 and later would otherwise scale it too); does nothing where that does not exist.
void takeOverDialogDpiChanges(HWND dialog);

}  // namespace bw::windows
