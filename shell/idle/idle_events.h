// What an idle source reports to the idle saver (see IdleGate).
#pragma once

namespace bw::idle {

class IdleEvents {
public:
    virtual ~IdleEvents() = default;
    virtual void idled() = 0;
    virtual void resumed() = 0;
    // The desktop's idle inhibitors came or went (only GNOME's sessions say).
    virtual void inhibited(bool on) = 0;
};

}  // namespace bw::idle
