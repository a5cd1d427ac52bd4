// The window that shows the aquarium: full screen over every monitor, or as a preview
// child inside a window of the system's settings page. It owns one scene, steps it on a
// 100 ms timer and ends the program at the user's first sign (see shell/common/exit_rules.h).
// Full screen, it follows the monitors as they come and go and rests while the display
// is off (see shell/windows_rules/display_power.h).
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/scene.h"
#include "shell/common/exit_rules.h"
#include "shell/windows/display_state.h"
#include "shell/windows/framework.h"
#include "shell/windows_rules/display_power.h"

namespace bw {

class CSaverWindow : public win::Window {
public:
    CSaverWindow() = default;
    // Stops the scene and the renderer if they run.
    ~CSaverWindow() override;

    // A parent gives the preview child of that window; null gives the full-screen saver.
    bool createSaverWindow(HWND parent);

    bool isPreview() const { return isPreview_; }

    // The settings, copied in before creation.
    int32_t nbpoisson = 6;
    int32_t sansEau = 0;
    int32_t exitOnlyOnESC = 0;

    static constexpr UINT kClassStyles = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    static constexpr UINT kTimerId = 1;
    static constexpr UINT kTimerMs = 100;

protected:
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT onCreate(UINT message, WPARAM wParam, LPARAM lParam);
    void onPaint();
    void onShowWindow(bool shown);
    void onDisplayChange();
    void onPowerBroadcast(WPARAM event, LPARAM lParam);
    void startSceneHere();
    void carryOut(SaverAction action);
    void close();
    void pointerTest();
    void clickNudge();

    RECT rect_{};
    bool isPreview_ = false;
    HCURSOR hiddenCursor_ = nullptr;
    HCURSOR hookCursor_ = nullptr;
    Scene scene_;
    DisplayPowerWatch power_;
    win::DisplayStateNotification displayState_;
};

}  // namespace bw
