// An idle source's reports kept for the loop: the gate fed as they come (often in the
// middle of a dispatch), and what they asked for taken once the dispatch is over.
#pragma once

#include "shell/idle/idle_events.h"
#include "shell/idle/idle_gate.h"

namespace bw::idle {

class IdleWatch : public IdleEvents {
public:
    void idled() override { note(gate_.idled()); }
    void resumed() override { gate_.resumed(); }
    void inhibited(bool on) override { note(gate_.inhibited(on)); }

    // What the reports since the last call ask for; a Show outweighs a Rearm.
    IdleAction take() {
        const IdleAction action = pending_;
        pending_ = IdleAction::None;
        return action;
    }
    void saverEnded() { gate_.saverEnded(); }

private:
    void note(IdleAction action) {
        if (action == IdleAction::Show || pending_ == IdleAction::None) pending_ = action;
    }

    IdleGate gate_;
    IdleAction pending_ = IdleAction::None;
};

}  // namespace bw::idle
