// One surface and the aquarium it shows: per output for the saver and the wallpaper, or
// the window. Each has a scene of its own, sized for its output, stepped on its own
// timer. Now and then a commit asks for a frame callback, which a compositor sends only
// while it shows the surface: one not answered by the next tick means the surface is out
// of sight, and it is neither stepped nor drawn until the answer comes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aquarium/aquarium.h"
#include "display/raster/raster_backend.h"
#include "display/text_renderer.h"
#include "engine/scene.h"
#include "shell/common/pacer.h"
#include "shell/lock/prompt_overlay.h"
#include "shell/wayland/wayland_role.h"
#include "shell/wayland/wayland_rules.h"
#include "shell/wayland/wayland_target.h"

namespace bw::wayland {

class Client;
struct Output;


class OutputSurface : public RoleEvents {
public:
    // output: the output the surface is made for (null for the window, whose size is
    // fallback until the compositor gives one). budget: the buffer memory all the
    // surfaces share. random: the surface's aquarium's own source. prompt: the locked
    // saver's password prompt, drawn over the cells while it shows (null: none).
    OutputSurface(Client& client, RasterFont& font, const StartOptions& start, int32_t dpi, Output* output,
                  LogicalSize fallback, BufferBudget& budget, RandomSource random,
                  const lock::PasswordPrompt* prompt = nullptr);
    ~OutputSurface() override;
    OutputSurface(const OutputSurface&) = delete;
    OutputSurface& operator=(const OutputSurface&) = delete;

    void setRole(std::unique_ptr<SurfaceRole> role);
    SurfaceRole* role() const { return role_.get(); }
    // Clicks go through it to what lies below (the wallpaper).
    void passInputThrough();
    // Asks for the first configure, where the role wants a bare commit for it.
    void commitRole();

    wl_surface* surface() const { return surface_; }
    Output* output() const { return output_; }
    // Where the surface's top left lies in the compositor's logical space (see
    // surfaceOrigin); 0,0 for the window, whose place is the compositor's secret.
    ScreenPoint origin() const;
    bool closed() const { return closed_ || unusable_; }
    // The compositor closed it in the user's name (see SurfaceRole::closedByUser).
    bool closedByUser() const { return closed_ && role_ && role_->closedByUser(); }
    // It has no usable size (said in one line).
    bool unusable() const { return unusable_; }
    // The compositor gave it a size at least once.
    bool wasConfigured() const { return configured_; }
    // Starts again at its next tick when its share of the buffer memory changed: smaller
    // when another surface came, larger when one went or gave back.
    void followBudget();

    // Ready when configured and not out of sight.
    bool ready() const { return configured_ && !hidden_ && !closed(); }
    // When its next tick is due, in monotonic milliseconds.
    double nextTick() const { return pacer_.nextAt(); }
    // (Re)starts the scene when the size or scale changed, steps it, and commits the
    // changes, now and then with a request for a frame callback; or finds that the last
    // request went unanswered, and waits. False, with error set, on a fault that ends the
    // program; a surface with no usable size is closed with one line instead.
    bool tick(double nowMs, std::string& error);
    // The process was stopped: the time away is no frame.
    void resume() { paused_ = true; }

    // Shared memory held by this surface's buffers.
    int64_t sharedBytes() const { return target_.sharedBytes(); }

private:
    void configured(int32_t width, int32_t height) override;
    void compositorClosed() override { closed_ = true; }
    SurfaceScale currentScale() const;
    // The logical size to draw at now, from the configure and the output.
    LogicalSize currentSize() const;
    // Starts the scene afresh for the current size and scale; a surface without a usable
    // size is marked unusable with one line instead.
    void restart();
    void frameDone();

    static const wl_surface_listener kSurfaceListener;
    static const wp_fractional_scale_v1_listener kFractionalListener;
    static const wl_callback_listener kFrameListener;

    Client& client_;
    Output* output_;
    LogicalSize fallback_;
    BufferBudget& budget_;
    StartOptions start_;
    int32_t dpi_;
    wl_surface* surface_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractional_ = nullptr;
    std::unique_ptr<SurfaceRole> role_;

    // Each surface shows an aquarium of its own, with its own schedules.
    Aquarium aquarium_;
    WaylandTarget target_;
    RasterBackend backend_;
    TextRenderer renderer_;
    lock::PromptOverlay overlay_;

    std::vector<wl_output*> entered_;
    std::optional<int32_t> preferred120_;
    std::optional<int32_t> preferredBufferScale_;
    int32_t configuredWidth_ = 0;
    int32_t configuredHeight_ = 0;
    bool configured_ = false;
    bool closed_ = false;
    bool unusable_ = false;  // no usable size
    // A new share of the buffer budget asks for a new start.
    bool sizeChanged_ = false;
    // The size and scale it was last started for, and the buffer that got.
    LogicalSize logical_;
    BufferPlan plan_;
    // The scale the running scene was started for.
    SurfaceScale scale_;

    // How often a commit asks whether the surface is still shown.
    static constexpr double kProbeEveryMs = 500;
    wl_callback* frame_ = nullptr;
    // The last frame callback went unanswered for a tick.
    bool hidden_ = false;
    bool paused_ = false;
    double frameAskedAt_ = 0;
    // Ticks since the last frame callback was asked for; the first commit asks at once.
    int32_t ticksSinceProbe_ = INT32_MAX;
    common::Pacer pacer_;
};

}  // namespace bw::wayland
