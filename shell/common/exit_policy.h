// When the full-screen saver ends, as plain events every front end can ask about: a key,
// a button, the pointer at a place. The Windows window messages, cursor flashing and the
// click nudge are the Windows saver's own (shell/windows_rules/saver_messages.h).
#pragma once

#include <cstdint>

namespace bw::common {

struct ScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// The pointer reference of the mouse-move test. The first test only records where the
// pointer is, however far it jumped; later ones report a move of more than 5 pixels
// (horizontal plus vertical distance) from that place.
class PointerWatch {
public:
    // Takes this as the reference, as when the saver's window shows.
    void startFrom(ScreenPoint start) {
        reference_ = start;
        seen_ = true;
    }
    bool movedTooFar(ScreenPoint current);
    bool seen() const { return seen_; }
    ScreenPoint reference() const { return reference_; }

    static constexpr int64_t kMaxDistance = 5;

private:
    bool seen_ = false;
    ScreenPoint reference_;
};

enum class Verdict { GoOn, End };

class ExitPolicy {
public:
    // onlyEscape: the setting that only Escape ends the saver.
    explicit ExitPolicy(bool onlyEscape) : onlyEscape_(onlyEscape) {}

    // A key went down (not a release, nor a key held as the saver started).
    Verdict onKey(bool isEscape) const { return !onlyEscape_ || isEscape ? Verdict::End : Verdict::GoOn; }
    // The left, middle or right button went down; other buttons are no event here.
    Verdict onButton() const { return onlyEscape_ ? Verdict::GoOn : Verdict::End; }
    // The pointer is at this place of the screen. With only Escape ending the saver the
    // place is still watched from the first one seen.
    Verdict onPointerMove(ScreenPoint where);

private:
    bool onlyEscape_;
    PointerWatch watch_;
};

}  // namespace bw::common
