// The window that shows the aquarium: full screen over every monitor, or as a preview
// child inside a window of the system's settings page. It shows the process's aquarium,
// steps it on a 100 ms timer and ends the program at the user's first sign (see
// shell/windows_rules/saver_messages.h).
// Full screen, it follows the monitors as they come and go and rests while the display
// is off (see shell/windows_rules/display_power.h).
#pragma once

#include <windows.h>

#include <cstdint>

#include "shell/common/saver_settings.h"
#include "shell/common/saver_start.h"
#include "shell/windows/display_state.h"
#include "shell/windows/framework.h"
#include "shell/windows/shared_aquarium.h"
#include "shell/windows_rules/display_power.h"
#include "shell/windows_rules/saver_messages.h"

namespace bw::windows {

class CSaverWindow : public Window {
public:
    CSaverWindow(SharedAquarium aquarium, const common::SaverSettings& settings)
        : shared_(aquarium), settings_(settings) {}
    // Stops the aquarium and the renderer if they run.
    ~CSaverWindow() override;

    // A parent gives the preview child of that window; null gives the full-screen saver.
    bool createSaverWindow(HWND parent);

    bool isPreview() const { return isPreview_; }

    static constexpr UINT kClassStyles = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    static constexpr UINT kTimerId = 1;
    static constexpr UINT kTimerMs = common::kSaverTickMs;

protected:
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT onCreate(UINT message, WPARAM wParam, LPARAM lParam);
    void onPaint();
    void onShowWindow(bool shown);
    void onDisplayChange();
    void onPowerBroadcast(WPARAM event, LPARAM lParam);
    void startSceneHere();
    void carryOut(windows_rules::SaverAction action);
    void close();
    void pointerTest();
    void clickNudge();

    SharedAquarium shared_;
    common::SaverSettings settings_;
    RECT rect_{};
    bool isPreview_ = false;
    HCURSOR hiddenCursor_ = nullptr;
    HCURSOR hookCursor_ = nullptr;
    windows_rules::DisplayPowerWatch power_;
    DisplayStateNotification displayState_;
};

}  // namespace bw::windows
