#include "shell/web/web_aquarium.h"

#include <algorithm>
#include <cmath>

#include "creatures/aquarium.h"
#include "creatures/catalogue.h"
#include "engine/process_state.h"
#include "engine/random.h"

namespace bw::web {
namespace {

// A clock in microseconds that reads the time it is given.
MonotonicClock clockReading(std::shared_ptr<double> milliseconds) {
    return MonotonicClock{
        [](int64_t& frequency) {
            frequency = 1'000'000;
            return true;
        },
        [milliseconds] { return static_cast<int64_t>(std::llround(*milliseconds * 1000.0)); },
    };
}

// The presenter a still picture steps through: every tick draws the grid of the tick
// before, which nobody would see, so those draws are left out (on a canvas they cost far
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

struct Handback {
    Scene& scene;
    Presenter& presenter;
    ~Handback() { scene.presenter = &presenter; }
};

}  // namespace

StartOptions pageStart(const SaverSettings& settings) {
    return StartOptions{
        .snapshotParent = false,
        .baseIntervalMs = kTickMs,
        .configuredFishCount = settings.nbpoisson,
        .hideWater = settings.sansEau != 0,
        .density = -1.0,
    };
}

std::unique_ptr<Scene> runStill(Presenter& presenter, const StartOptions& start, std::optional<uint64_t> seed,
                                int32_t ticks, const std::function<void()>& afterTick) {
    installAquariumRoutines();
    // Spawners write into the drawings and the schedules outlive a scene: a picture made
    // again (after a resize) starts from them as they were at launch. Building the
    // drawings draws their random colours, which a fresh process takes from the seeded
    // source at the first start: so the catalogue is rebuilt once after the seed, the
    // build that makes the static one (on first use) done before it.
    catalogue();
    resetSchedules();
    setRandomSource(seed ? seededRandomSource(*seed) : RandomSource());
    resetCatalogue();
    auto now = std::make_shared<double>(0.0);
    processState().clock = clockReading(now);
    // Made after the clock: a scene reads the clock's frequency when it is made.
    auto scene = std::make_unique<Scene>();
    startScene(*scene, presenter, start);
    {
        Unshown unshown(presenter);
        // The caller draws the last tick's grid once, and stops the scene, through its
        // own presenter: the scene has it back however this block is left.
        const Handback handback{*scene, presenter};
        scene->presenter = &unshown;
        for (int32_t tick = 0; tick < ticks; ++tick) {
            *now += kTickMs;
            stepScene(*scene);
            if (afterTick) afterTick();
        }
    }
    return scene;
}

WebAquarium::WebAquarium(PagePresenter& presenter, const WebOptions& options)
    : presenter_(presenter), options_(options), start_(pageStart(webSettings(options))),
      clockMs_(std::make_shared<double>(0.0)) {
    installAquariumRoutines();
    if (options_.seed) setRandomSource(seededRandomSource(*options_.seed));
}

WebAquarium::~WebAquarium() {
    if (scene_) stopScene(*scene_);
}

void WebAquarium::start(double nowMs) {
    if (scene_) stopScene(*scene_);
    if (still()) {
        scene_.reset();
        scene_ = runStill(presenter_, start_, options_.seed, *options_.ticks);
        presenter_.drawGridAndPresent();
        return;
    }
    if (!scene_) {
        processState().clock = clockReading(clockMs_);
        scene_ = std::make_unique<Scene>();
    }
    startScene(*scene_, presenter_, start_);
    // The first picture comes at once; the next a tick later.
    clockRunning_ = false;
    nextTickMs_ = nowMs;
    frame(nowMs);
}

bool WebAquarium::frame(double nowMs) {
    if (still() || paused_ || !scene_ || !scene_->started) return false;
    if (clockRunning_) *clockMs_ += std::max(nowMs - lastPageMs_, 0.0) / slowdown_;
    clockRunning_ = true;
    lastPageMs_ = nowMs;
    if (nowMs < nextTickMs_) return false;
    step(nowMs);
    return true;
}

void WebAquarium::step(double nowMs) {
    if (options_.fullRedraw) presenter_.invalidate();
    stepScene(*scene_);
    ++ticks_;
    const double period = kTickMs * slowdown_;
    nextTickMs_ += period;
    // After a long frame (a busy machine) count afresh rather than catch up in a burst.
    if (nextTickMs_ < nowMs) nextTickMs_ = nowMs + period;
}

double WebAquarium::millisecondsToTick(double nowMs) const {
    if (still() || paused_ || !scene_ || !scene_->started) return -1;
    return std::max(nextTickMs_ - nowMs, 0.0);
}

void WebAquarium::pause() { paused_ = true; }

void WebAquarium::resume(double nowMs) {
    if (!paused_) return;
    paused_ = false;
    clockRunning_ = false;
    nextTickMs_ = nowMs;
    if (scene_ && scene_->started) resumeAfterPause(*scene_);
}

void WebAquarium::setSlowdown(double factor) { slowdown_ = std::isfinite(factor) ? std::max(factor, 1.0) : 1.0; }

void WebAquarium::redraw(double nowMs) {
    presenter_.invalidate();
    if (!scene_ || !scene_->started) return;
    if (still()) {
        presenter_.drawGridAndPresent();
    } else if (!paused_) {
        // The grid of the last tick is gone once drawn: the next tick, now, draws it all.
        nextTickMs_ = nowMs;
        frame(nowMs);
    }
}

}  // namespace bw::web
