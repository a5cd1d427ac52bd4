#include "shell/windows_rules/display_power.h"

namespace bw::windows_rules {

PowerAction DisplayPowerWatch::onPowerBroadcast(uint64_t event, bool consoleDisplayState, uint32_t value) {
    using namespace power_msg;
    if (event == kResumeSuspend || event == kResumeAutomatic) {
        // With the display still off the display's own notification resumes the drawing.
        return off_ ? PowerAction::None : PowerAction::ResumeStopwatch;
    }
    if (event != kPowerSettingChange || !consoleDisplayState) return PowerAction::None;
    if (value == static_cast<uint32_t>(DisplayState::Off)) {
        if (off_) return PowerAction::None;
        off_ = true;
        return PowerAction::StopDrawing;
    }
    // A dimmed display is still seen; a value this code does not know changes nothing.
    const bool on = value == static_cast<uint32_t>(DisplayState::On) || value == static_cast<uint32_t>(DisplayState::Dimmed);
    if (!on || !off_) return PowerAction::None;
    off_ = false;
    return PowerAction::ResumeDrawing;
}

}  // namespace bw::windows_rules
