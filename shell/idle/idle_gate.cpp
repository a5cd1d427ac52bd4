/*
 * Each report yields at most one action; an idle notice during inhibition is held back, and
 * lifting the inhibition then gives Rearm.
 */
#include "shell/idle/idle_gate.h"

namespace bw::idle {

IdleAction IdleGate::idled() {
    if (showing_) return IdleAction::None;
    if (inhibited_) {
        heldBack_ = true;
        return IdleAction::None;
    }
    showing_ = true;
    return IdleAction::Show;
}

IdleAction IdleGate::inhibited(bool on) {
    inhibited_ = on;
    if (on || !heldBack_) return IdleAction::None;
    heldBack_ = false;
    return IdleAction::Rearm;
}

}  // namespace bw::idle
