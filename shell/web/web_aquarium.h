// The aquarium as the page runs it: one aquarium stepped from the page's animation clock,
// paused while the page is hidden, or one still picture after a number of ticks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "aquarium/aquarium.h"
#include "aquarium/still_picture.h"
#include "display/aquarium_view.h"
#include "engine/scene.h"
#include "shell/common/pacer.h"
#include "shell/web/web_options.h"

namespace bw::web {

// How the page starts its aquarium: as the Linux full-screen saver does, with the page's
// settings.
StartOptions pageStart(const common::SaverSettings& settings);

// Makes what draws an aquarium on the page (the text renderer on its canvas): one for
// each aquarium, which it must not outlive.
using PresenterMaker = std::function<std::unique_ptr<Presenter>(AquariumView aquarium)>;

class WebAquarium {
public:
    WebAquarium(PresenterMaker makePresenter, const WebOptions& options);
    ~WebAquarium();
    WebAquarium(const WebAquarium&) = delete;
    WebAquarium& operator=(const WebAquarium&) = delete;

    // Starts at the presenter's size, or starts again after a resize (as the native
    // windows do). A still picture is made and drawn at once: each time as a new
    // aquarium, so it is the same picture for the same size, whatever came before.
    void start(double nowMs);
    // One animation frame of the page at nowMs: steps the aquarium when a tick is due.
    // True when it stepped.
    bool frame(double nowMs);
    // Milliseconds from nowMs until a frame would step: the page need not ask for
    // animation frames before then. Negative when nothing will step (a still picture,
    // a paused or stopped aquarium).
    double millisecondsToTick(double nowMs) const;
    // The page is hidden: no ticks until resume. The hidden time is no part of the
    // aquarium's time: it goes on where it was, without catching up.
    void pause();
    void resume(double nowMs);
    // Ticks come factor times further apart and the aquarium's clock runs factor times
    // slower, so everything moves that much slower (factor >= 1; reduced motion).
    void setSlowdown(double factor);
    // The surface lost its picture (its backing store was resized): draw it all again.
    void redraw(double nowMs);

    // Ticks stepped since the page opened (a still picture's ticks not counted).
    int64_t ticks() const { return ticks_; }
    bool still() const { return options_.ticks.has_value(); }
    bool paused() const { return paused_; }
    // The grid its last render pass built (in a still picture, the one shown), and the
    // aquarium's tick interval; an empty grid and 0 before the first start.
    const CellGrid& grid() const;
    int32_t tickInterval() const { return aquarium_ ? aquarium_->state().tickInterval : 0; }
    // The grid's size as its presenter fitted it; 0 before the first start.
    int32_t columns() const { return presenter_ ? presenter_->columns() : 0; }
    int32_t rows() const { return presenter_ ? presenter_->rows() : 0; }

private:
    bool running() const { return aquarium_ && aquarium_->started(); }
    void step(double nowMs);
    // A new aquarium on its own clock, with a presenter of its own.
    void makeAquarium();

    PresenterMaker makePresenter_;
    WebOptions options_;
    StartOptions start_;
    // The aquarium's own time: the page's clock, slowed, stopped while hidden.
    HandClock clock_;
    std::unique_ptr<Aquarium> aquarium_;
    std::unique_ptr<Presenter> presenter_;  // made for aquarium_, and gone before it
    common::Pacer pacer_;
    double lastPageMs_ = 0;
    bool clockRunning_ = false;
    double slowdown_ = 1.0;
    bool paused_ = false;
    int64_t ticks_ = 0;
};

}  // namespace bw::web
