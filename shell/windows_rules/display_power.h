// Whether the saver draws, from the system's power notifications. A saver often runs for
// hours after the monitors switched off: it does no work until they come back, and
// the time they were off is a pause, not a frame, after which the picture is drawn whole.
// Platform-neutral; the Windows saver window feeds it WM_POWERBROADCAST.
#pragma once

#include <cstdint>

namespace bw::windows_rules {

// The WM_POWERBROADCAST events the watch looks at, as Windows numbers them.
namespace power_msg {
inline constexpr uint64_t kResumeSuspend = 0x0007;
inline constexpr uint64_t kResumeAutomatic = 0x0012;
inline constexpr uint64_t kPowerSettingChange = 0x8013;
}  // namespace power_msg

// The values of the console display state setting.
enum class DisplayState : uint32_t { Off = 0, On = 1, Dimmed = 2 };

enum class PowerAction {
    None,
    StopDrawing,      // stop the frame timer
    ResumeDrawing,    // restart the stopwatch, have the next frame drawn whole, start the timer
    ResumeStopwatch,  // after sleep: the next frame measures only from here
};

class DisplayPowerWatch {
public:
    // One WM_POWERBROADCAST: its event, and for a setting change whether the setting is
    // the console display state and, if so, its value.
    PowerAction onPowerBroadcast(uint64_t event, bool consoleDisplayState, uint32_t value);
    bool displayOff() const { return off_; }

private:
    bool off_ = false;
};

}  // namespace bw::windows_rules
