// The aquarium as the page runs it: one scene stepped from the page's animation clock,
// paused while the page is hidden, or one still picture after a number of ticks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/scene.h"
#include "shell/web/page_presenter.h"
#include "shell/web/web_options.h"

namespace bw::web {

// Milliseconds per tick, as the Linux savers step it.
inline constexpr int32_t kTickMs = 100;

// How the page starts its scene: the Linux full-screen saver's start, with the page's
// settings.
StartOptions pageStart(const SaverSettings& settings);

// The still picture: from a fresh process (schedules and drawings as at launch), the
// seed when one is given, then `ticks` ticks of 100 ms by a clock that moves only when
// told to. The scene it returns is still started, the grid holding its last render pass,
// not yet drawn: what `brinewhistle --print` prints for the same size, seed and ticks.
// Nothing is drawn on the way: the presenter shows only what its caller then draws.
// afterTick, when given, runs after each tick.
std::unique_ptr<Scene> runStill(Presenter& presenter, const StartOptions& start, std::optional<uint64_t> seed,
                                int32_t ticks, const std::function<void()>& afterTick = {});

class WebAquarium {
public:
    WebAquarium(PagePresenter& presenter, const WebOptions& options);
    ~WebAquarium();
    WebAquarium(const WebAquarium&) = delete;
    WebAquarium& operator=(const WebAquarium&) = delete;

    // Starts at the presenter's size, or starts again after a resize (as the native
    // windows do). A still picture is made and drawn at once.
    void start(double nowMs);
    // One animation frame of the page at nowMs: steps the scene when a tick is due.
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

private:
    void step(double nowMs);

    PagePresenter& presenter_;
    WebOptions options_;
    StartOptions start_;
    std::unique_ptr<Scene> scene_;
    // The aquarium's own time in milliseconds: the page's clock, slowed, stopped while hidden.
    std::shared_ptr<double> clockMs_;
    double lastPageMs_ = 0;
    double nextTickMs_ = 0;
    bool clockRunning_ = false;
    double slowdown_ = 1.0;
    bool paused_ = false;
    int64_t ticks_ = 0;
};

}  // namespace bw::web
