#include "shell/common/exit_policy.h"

namespace bw::common {

bool PointerWatch::movedTooFar(ScreenPoint current) {
    if (!seen_) {
        reference_ = current;
        seen_ = true;
        return false;
    }
    // 64-bit so that points at opposite ends of the coordinate range cannot overflow.
    const int64_t dx = static_cast<int64_t>(current.x) - reference_.x;
    const int64_t dy = static_cast<int64_t>(current.y) - reference_.y;
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) > kMaxDistance;
}

Verdict ExitPolicy::onPointerMove(ScreenPoint where) {
    if (onlyEscape_) {
        if (!watch_.seen()) watch_.startFrom(where);
        return Verdict::GoOn;
    }
    return watch_.movedTooFar(where) ? Verdict::End : Verdict::GoOn;
}

}  // namespace bw::common
