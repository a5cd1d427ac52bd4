/*
 * Turns what the compositor says about one surface into drawn and committed frames. The listeners
 * and the configure calls mostly just record facts (entered outputs, preferred scales, size); the
 * next tick compares these with what the running scene was started for and restarts it when they
 * differ. A tick then asks the target for a buffer, steps the aquarium into it, attaches the
 * changes and commits. While a requested frame callback is open, ticks draw nothing, and frameDone
 * lets them go on. Memory is shared through the budget: each restart declares what it holds, and
 * followBudget notices when the share would give another buffer.
 */
#include "shell/wayland/wayland_surface.h"

#include <algorithm>
#include <cstdio>

#include "shell/posix/event_loop.h"
#include "shell/wayland/wayland_client.h"

namespace bw::wayland {

const wl_surface_listener OutputSurface::kSurfaceListener = {
    .enter =
        [](void* data, wl_surface*, wl_output* output) {
            auto* self = static_cast<OutputSurface*>(data);
            // Each output is kept once, so it counts once when the scale and the origin are worked
            // out from this list.
            if (std::find(self->entered_.begin(), self->entered_.end(), output) == self->entered_.end()) {
                self->entered_.push_back(output);
            }
        },
    .leave =
        [](void* data, wl_surface*, wl_output* output) {
            auto* self = static_cast<OutputSurface*>(data);
            self->entered_.erase(std::remove(self->entered_.begin(), self->entered_.end(), output), self->entered_.end());
        },
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
    // wl_surface 6 (wayland 1.22 on): the compositor names the whole scale it wants.
    .preferred_buffer_scale =
        [](void* data, wl_surface*, int32_t factor) { static_cast<OutputSurface*>(data)->preferredBufferScale_ = factor; },
    .preferred_buffer_transform = [](void*, wl_surface*, uint32_t) {},
#endif
};

const wp_fractional_scale_v1_listener OutputSurface::kFractionalListener = {
    .preferred_scale = [](void* data, wp_fractional_scale_v1*, uint32_t scale) {
        // The protocol counts in 120ths, so 180 means a scale of 1.5. The clamp keeps a huge value
        // from turning negative in the cast.
        static_cast<OutputSurface*>(data)->preferred120_ = static_cast<int32_t>(std::min<uint32_t>(scale, INT32_MAX));
    },
};

const wl_callback_listener OutputSurface::kFrameListener = {
    .done = [](void* data, wl_callback*, uint32_t) { static_cast<OutputSurface*>(data)->frameDone(); },
};

// Members are built in declaration order, and this relies on it: surface_ must exist before
// target_ takes it, and the target, backend and aquarium before the renderer and overlay made from
// them. Nothing is committed here; the role comes later through setRole.
OutputSurface::OutputSurface(Client& client, RasterFont& font, const StartOptions& start, int32_t dpi, Output* output,
                             LogicalSize fallback, BufferBudget& budget, RandomSource random,
                             const lock::PasswordPrompt* prompt)
    : client_(client), output_(output), fallback_(fallback), budget_(budget), start_(start), dpi_(dpi),
      surface_(wl_compositor_create_surface(client.compositor())), aquarium_(std::move(random)),
      target_(client.shm(), surface_, wl_surface_get_version(surface_) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION),
      backend_(font, target_), renderer_(backend_, aquarium_.view()), overlay_(renderer_, aquarium_.grid(), prompt) {
    budget_.join(this);
    wl_surface_add_listener(surface_, &kSurfaceListener, this);
    Client::markOwnSurface(surface_);
    if (client.viewporter()) viewport_ = wp_viewporter_get_viewport(client.viewporter(), surface_);
    // A fractional scale is of use only with a viewport, which maps the buffer to its logical
    // size; restart uses viewport_ unchecked in its fractional branch.
    if (client.fractionalScale() && viewport_) {
        fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(client.fractionalScale(), surface_);
        wp_fractional_scale_v1_add_listener(fractional_, &kFractionalListener, this);
    }
}

// The order matters: the scene stops while its surface still exists, an open frame callback is
// dropped so that it cannot call into a dead object, and the role, scale and viewport objects go
// before the wl_surface they extend.
OutputSurface::~OutputSurface() {
    aquarium_.stop();
    if (frame_) wl_callback_destroy(frame_);
    role_.reset();
    if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
    if (viewport_) wp_viewport_destroy(viewport_);
    wl_surface_destroy(surface_);
    budget_.leave(this);
}

void OutputSurface::setRole(std::unique_ptr<SurfaceRole> role) { role_ = std::move(role); }

// An empty region takes no input anywhere. The compositor copies the region when it is set, so it
// can be destroyed at once; the change takes effect with the next commit.
void OutputSurface::passInputThrough() {
    wl_region* nothing = wl_compositor_create_region(client_.compositor());
    wl_surface_set_input_region(surface_, nothing);
    wl_region_destroy(nothing);
}

void OutputSurface::commitRole() {
    if (role_ && role_->committedBeforeConfigure()) wl_surface_commit(surface_);
}

// Just records the size. The next tick finds that currentSize() no longer matches logical_ and
// restarts the scene there, so several configures between two ticks cost one restart.
void OutputSurface::configured(int32_t width, int32_t height) {
    configured_ = true;
    configuredWidth_ = width;
    configuredHeight_ = height;
}

SurfaceScale OutputSurface::currentScale() const {
    std::vector<int32_t> scales;
    for (wl_output* output : entered_) {
        // An output the client does not know is skipped rather than guessed at.
        if (const Output* known = client_.outputOf(output)) scales.push_back(known->scale);
    }
    return chooseScale(preferred120_, viewport_ != nullptr, preferredBufferScale_, scales, output_ ? output_->scale : 1);
}

namespace {

// The zeros stand for no configured size, so the box follows from the output's mode, scale and
// logical size alone.
OutputBox boxOf(const Output& output) {
    const LogicalSize size = chooseLogicalSize(0, 0, output.modeWidth, output.modeHeight, output.scale, output.logicalSize);
    return OutputBox{output.x, output.y, size.width, size.height};
}

}  // namespace

ScreenPoint OutputSurface::origin() const {
    if (!output_) return ScreenPoint{};
    std::vector<OutputBox> entered;
    for (wl_output* output : entered_) {
        if (const Output* known = client_.outputOf(output)) entered.push_back(boxOf(*known));
    }
    const OutputBox own = boxOf(*output_);
    // Width and height fall back separately: configured as 1920x0 on an output of 1920x1080, the
    // surface counts as 1920x1080.
    const LogicalSize configured{configuredWidth_ > 0 ? configuredWidth_ : own.width,
                                 configuredHeight_ > 0 ? configuredHeight_ : own.height};
    return surfaceOrigin(configured, own, entered);
}

LogicalSize OutputSurface::currentSize() const {
    return output_ ? chooseLogicalSize(configuredWidth_, configuredHeight_, output_->modeWidth, output_->modeHeight,
                                       output_->scale, output_->logicalSize)
                   : chooseLogicalSize(configuredWidth_, configuredHeight_, fallback_.width, fallback_.height, 1);
}

void OutputSurface::restart() {
    const SurfaceScale scale = currentScale();
    const LogicalSize logical = currentSize();
    const BufferPlan plan = planBuffer(logical, scale, budget_.perBufferFor(this));
    // Planned again without this surface's share: if even that is empty, the size is at fault and
    // not the memory, and waiting would not help.
    if (planBuffer(logical, scale).empty()) {
        std::fprintf(stderr, "brinewhistle: the output %s has no usable size (%dx%d); nothing is drawn there\n",
                     output_ ? output_->name.c_str() : "of the window", output_ ? output_->modeWidth : configuredWidth_,
                     output_ ? output_->modeHeight : configuredHeight_);
        unusable_ = true;
        // Gives its share back to the other surfaces. As unusable_ is not reset, ready() stays
        // false from here on.
        budget_.hold(this, 0);
        return;
    }
    // A lock surface's buffer must cover exactly its configured size: one cut to the
    // memory ceiling is stretched to it through the viewport.
    const bool stretched = role_ && role_->sizeIsExact() && !plan.empty() &&
                           (plan.logicalWidth != logical.width || plan.logicalHeight != logical.height);
    if (stretched && !viewport_) {
        std::fprintf(stderr, "brinewhistle: the output %s is too large to draw on without a viewport; it shows the "
                             "compositor's own colour\n", output_ ? output_->name.c_str() : "of the window");
        unusable_ = true;
        budget_.hold(this, 0);
        return;
    }
    // Recorded even when the plan is empty, so that followBudget compares a later share with the
    // plan now in force.
    logical_ = logical;
    scale_ = scale;
    plan_ = plan;
    aquarium_.stop();
    // With no memory free yet (the others have yet to give back their share), it waits
    // for its next tick.
    budget_.hold(this, int64_t{plan.width} * plan.height);
    if (plan.empty()) return;
    target_.setSize(plan.width, plan.height);
    renderer_.setStartFontHeight(startFontHeightForScale(dpi_, scale));
    // The buffer scale stays 1 and the viewport does the scaling: a 1920x1080 buffer with the
    // destination 1536x864 is shown at a scale of 1.25.
    if (scale.fractional) {
        wl_surface_set_buffer_scale(surface_, 1);
        wp_viewport_set_destination(viewport_, stretched ? logical.width : plan.logicalWidth,
                                    stretched ? logical.height : plan.logicalHeight);
    } else {
        // Sending a request newer than the bound version is a protocol error that ends the
        // connection.
        if (wl_surface_get_version(surface_) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
            wl_surface_set_buffer_scale(surface_, scale.bufferScale());
        }
        if (viewport_) {
            // -1 by -1 unsets the destination. Without it, one set by an earlier fractional or
            // stretched start would go on scaling the new buffer.
            wp_viewport_set_destination(viewport_, stretched ? logical.width : -1, stretched ? logical.height : -1);
        }
    }
    // The aquarium covers the whole surface: nothing below needs drawing.
    wl_region* opaque = wl_compositor_create_region(client_.compositor());
    wl_region_add(opaque, 0, 0, plan.logicalWidth, plan.logicalHeight);
    wl_surface_set_opaque_region(surface_, opaque);
    wl_region_destroy(opaque);
    // Comes after the size and font height are set, since the start draws the whole picture with
    // them.
    aquarium_.start(overlay_, start_);
    sizeChanged_ = false;
}

// Raises a flag and leaves the restart to this surface's own tick. It compares plans rather than
// shares, so a changed share that still gives the same buffer costs no restart.
void OutputSurface::followBudget() {
    if (!configured_ || unusable_ || sizeChanged_) return;
    if (planBuffer(logical_, scale_, budget_.perBufferFor(this)) != plan_) sizeChanged_ = true;
}

bool OutputSurface::tick(double nowMs, std::string& error) {
    if (frame_) {
        // A shown surface's callback comes within a refresh or two, and the events of the
        // last tick were read just now: this one is out of sight (or its compositor can
        // keep up with no more), and waits for the answer.
        hidden_ = true;
        // The pacer is left alone: ready() is false now, and frameDone sets the next tick when the
        // answer comes.
        return true;
    }
    if (sizeChanged_ || sceneNeedsRestart(aquarium_.started(), logical_, currentSize(), scale_, currentScale())) {
        restart();
        if (unusable_ || !aquarium_.started()) {
            // Either the surface is unusable or no memory is free yet; a period's wait keeps the
            // loop from spinning on it.
            pacer_.restartAt(nowMs + pacer_.period());
            return true;
        }
    }
    bool commit = false;
    switch (target_.beginFrame(error)) {
    case WaylandTarget::Frame::Failed:
        return false;
    case WaylandTarget::Frame::NoFreeBuffer:
        // The compositor still reads every buffer: the scene waits for the next tick
        // rather than draw into one of them.
        break;
    case WaylandTarget::Frame::Ready: {
        // beginFrame may have switched buffers, so the backend is pointed at the current one
        // before the step draws.
        backend_.moveDrawing(target_.drawing());
        // Handled only once a buffer is ready, so a tick without one keeps the flag for the next.
        if (paused_) {
            aquarium_.resumeAfterPause();
            paused_ = false;
        }
        aquarium_.step();
        commit = target_.attachChanges();
        break;
    }
    }
    // With a period of 50 ms, 500 / 50 gives 10, so ten ticks pass between two requests. The inner
    // max avoids a division by zero, the outer one turns the 0 of a period above 500 ms into 1.
    const int32_t probeTicks = std::max(1, static_cast<int32_t>(kProbeEveryMs / std::max(pacer_.period(), 1.0)));
    if (ticksSinceProbe_ >= probeTicks) {
        frame_ = wl_surface_frame(surface_);
        wl_callback_add_listener(frame_, &kFrameListener, this);
        frameAskedAt_ = nowMs;
        ticksSinceProbe_ = 0;
        // A frame request takes effect with a commit, so one is made even when nothing changed.
        commit = true;
    } else {
        ++ticksSinceProbe_;
    }
    if (commit) wl_surface_commit(surface_);
    // After a pause (hidden, stopped, a slow compositor) count afresh rather than catching
    // up with a burst of ticks.
    pacer_.ticked(nowMs);
    return true;
}

void OutputSurface::frameDone() {
    wl_callback_destroy(frame_);
    frame_ = nullptr;
    // Read from the clock rather than from the callback's own time, whose base the protocol leaves
    // undefined; frameAskedAt_ is in monotonic milliseconds too.
    const double now = posix::monotonicMs();
    // An answer that came late means the surface was out of sight: the time away is no
    // frame, and the next tick is due at once.
    if (hidden_ || now - frameAskedAt_ > 2 * pacer_.period()) paused_ = true;
    if (hidden_) pacer_.restartAt(now);
    hidden_ = false;
}

}  // namespace bw::wayland
