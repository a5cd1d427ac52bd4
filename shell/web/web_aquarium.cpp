#include "shell/web/web_aquarium.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"
#include "shell/common/saver_start.h"

namespace bw::web {

StartOptions pageStart(const common::SaverSettings& settings) { return common::saverStart(settings); }

WebAquarium::WebAquarium(PresenterMaker makePresenter, const WebOptions& options)
    : makePresenter_(std::move(makePresenter)), options_(options), start_(pageStart(webSettings(options))) {}

WebAquarium::~WebAquarium() {
    if (aquarium_) aquarium_->stop();
    presenter_.reset();
}

void WebAquarium::makeAquarium() {
    if (aquarium_) aquarium_->stop();
    presenter_.reset();
    clock_ = HandClock();
    aquarium_ = std::make_unique<Aquarium>(options_.seed ? seededRandomSource(*options_.seed) : secureRandomSource(),
                                           clock_.monotonic());
    presenter_ = makePresenter_(aquarium_->view());
}

const CellGrid& WebAquarium::grid() const {
    static const CellGrid kEmpty;
    return aquarium_ ? aquarium_->grid() : kEmpty;
}

void WebAquarium::start(double nowMs) {
    if (still()) {
        // From scratch each time: the drawings and schedules as at launch.
        makeAquarium();
        runStill(*aquarium_, clock_, *presenter_, start_, *options_.ticks);
        presenter_->drawGridAndPresent();
        return;
    }
    if (!aquarium_) makeAquarium();
    aquarium_->stop();
    aquarium_->start(*presenter_, start_);
    // The first picture comes at once; the next a tick later.
    clockRunning_ = false;
    pacer_.restartAt(nowMs);
    frame(nowMs);
}

bool WebAquarium::frame(double nowMs) {
    if (still() || paused_ || !running()) return false;
    if (clockRunning_) clock_.advance(std::max(nowMs - lastPageMs_, 0.0) / slowdown_);
    clockRunning_ = true;
    lastPageMs_ = nowMs;
    if (!pacer_.due(nowMs)) return false;
    step(nowMs);
    return true;
}

void WebAquarium::step(double nowMs) {
    if (options_.fullRedraw) presenter_->invalidate();
    aquarium_->step();
    ++ticks_;
    // After a long frame (a busy machine) count afresh rather than catch up in a burst.
    pacer_.ticked(nowMs);
}

double WebAquarium::millisecondsToTick(double nowMs) const {
    if (still() || paused_ || !running()) return -1;
    return std::max(pacer_.nextAt() - nowMs, 0.0);
}

void WebAquarium::pause() { paused_ = true; }

void WebAquarium::resume(double nowMs) {
    if (!paused_) return;
    paused_ = false;
    clockRunning_ = false;
    pacer_.restartAt(nowMs);
    if (running()) aquarium_->resumeAfterPause();
}

void WebAquarium::setSlowdown(double factor) {
    slowdown_ = std::isfinite(factor) ? std::max(factor, 1.0) : 1.0;
    pacer_.setPeriod(common::kSaverTickMs * slowdown_);
}

void WebAquarium::redraw(double nowMs) {
    if (presenter_) presenter_->invalidate();
    if (!running()) return;
    if (still()) {
        presenter_->drawGridAndPresent();
    } else if (!paused_) {
        // The grid of the last tick is gone once drawn: the next tick, now, draws it all.
        pacer_.restartAt(nowMs);
        frame(nowMs);
    }
}

}  // namespace bw::web
