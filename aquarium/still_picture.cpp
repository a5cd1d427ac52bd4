#include "aquarium/still_picture.h"

#include <cmath>

namespace bw {
namespace {

// What a still picture steps through: every tick draws the grid of the tick before, which
// nobody would see, so those draws are left out (on a canvas or in pixels they cost far
// more than the ticks). The grid is cleared for each render pass as the real one does.
class Unshown : public Presenter {
public:
    explicit Unshown(Presenter& shown) : shown_(shown) {}
    void startRenderer(bool snapshotParent) override { shown_.startRenderer(snapshotParent); }
    int32_t columns() const override { return shown_.columns(); }
    int32_t rows() const override { return shown_.rows(); }
    void drawGridAndPresent() override {}
    void restoreBackgroundAndClear() override { shown_.restoreBackgroundAndClear(); }
    void stopRenderer() override { shown_.stopRenderer(); }

private:
    Presenter& shown_;
};

// The scene has its own presenter back however the steps are left.
struct Handback {
    Scene& scene;
    Presenter& presenter;
    ~Handback() { scene.presenter = &presenter; }
};

}  // namespace

MonotonicClock HandClock::monotonic() const {
    return MonotonicClock{
        [](int64_t& frequency) {
            frequency = 1'000'000;
            return true;
        },
        [milliseconds = milliseconds_] { return static_cast<int64_t>(std::llround(*milliseconds * 1000.0)); },
    };
}

void runStill(Aquarium& aquarium, HandClock& clock, Presenter& presenter, const StartOptions& start, int32_t ticks,
              const std::function<void()>& afterTick) {
    aquarium.start(presenter, start);
    Unshown unshown(presenter);
    const Handback handback{aquarium.scene(), presenter};
    aquarium.scene().presenter = &unshown;
    for (int32_t tick = 0; tick < ticks; ++tick) {
        clock.advance(kStillTickMs);
        aquarium.step();
        if (afterTick) afterTick();
    }
}

}  // namespace bw
