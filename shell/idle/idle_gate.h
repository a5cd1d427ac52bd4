// When the idle saver shows, from what its source reports: the seat went idle, input came
// back, the desktop's idle inhibitors (GNOME's session inhibitors) came or went, and the
// saver ended. Plain logic, so every idle source follows the same rules and tests can
// state them; the sources themselves (a compositor's notification, GNOME's idle monitor,
// the X server's screen saver) only report.
#pragma once

namespace bw::idle {

enum class IdleAction {
    None,
    Show,   // show the saver now
    Rearm,  // ask the source for a fresh idle notice: an idle moment passed while inhibited
};

class IdleGate {
public:
    // The seat has been idle for the time asked. Shows the saver unless it shows already
    // or the desktop inhibits idleness; an idle moment so held back is remembered.
    IdleAction idled();
    // Input came: a held-back idle moment is over.
    void resumed() { heldBack_ = false; }
    // The desktop's idle inhibitors changed. When the last goes while the seat is still
    // idle, the source is asked for a fresh notice rather than the saver shown at once:
    // the idle time counts from the end of the inhibition (a video's end).
    IdleAction inhibited(bool on);
    // The saver shows until this; the next one waits for the next idle notice.
    void saverEnded() { showing_ = false; }

    bool showing() const { return showing_; }

private:
    bool showing_ = false;
    bool inhibited_ = false;
    bool heldBack_ = false;
};

}  // namespace bw::idle
