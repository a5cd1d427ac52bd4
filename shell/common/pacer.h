// When an aquarium's next tick is due: a period after the last one, the first at once.
// After a pause (a stopped process, a hidden window, a slow frame or server) the rhythm
// starts again from the late tick rather than catching up with a burst of ticks. Times
// are milliseconds on whatever monotonic clock the front end reads.
#pragma once

#include <algorithm>
#include <cmath>

#include "shell/common/saver_start.h"

namespace bw::common {

class Pacer {
public:
    explicit Pacer(double periodMs = kSaverTickMs) : period_(periodMs) {}

    void setPeriod(double periodMs) { period_ = periodMs; }
    double period() const { return period_; }

    // The next tick is due at once: after a start, or a resume, without catching up.
    void restartAt(double nowMs) { next_ = nowMs; }
    bool due(double nowMs) const { return nowMs >= next_; }
    // A tick was taken at nowMs.
    void ticked(double nowMs) {
        next_ += period_;
        if (next_ < nowMs) next_ = nowMs + period_;
    }
    double nextAt() const { return next_; }
    // Whole milliseconds until the next tick, rounded up (0 when due): a wait's timeout.
    int waitMs(double nowMs) const {
        const double left = std::ceil(next_ - nowMs);
        return left <= 0 ? 0 : static_cast<int>(std::min(left, 60'000.0));
    }

private:
    double period_;
    double next_ = 0;
};

}  // namespace bw::common
