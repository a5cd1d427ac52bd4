// The Wayland front end's decisions, apart from any Wayland call so tests can state them:
// the scale a surface is drawn at, the size of its buffers, and how seat input maps onto
// the saver's exit rules.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "display/surface_limits.h"
#include "shell/common/exit_policy.h"

namespace bw::wayland {

// Positions in the compositor's layout, as the exit rules take them.
using common::ScreenPoint;

// Fractional scales come in 120ths (wp_fractional_scale_v1).
inline constexpr int32_t kScaleDenominator = 120;
// No output has a scale beyond this; a larger one is a compositor's mistake.
inline constexpr int32_t kMaxScale = 8;

struct SurfaceScale {
    // The scale in 120ths: 120 at scale 1, 180 at 1.5, 240 at 2.
    int32_t scale120 = kScaleDenominator;
    // Drawn at scale120 through a viewport (buffer scale 1); otherwise the buffer scale
    // is scale120 / 120, a whole number.
    bool fractional = false;

    int32_t bufferScale() const { return fractional ? 1 : scale120 / kScaleDenominator; }
    bool operator==(const SurfaceScale&) const = default;
};

// The scale to draw a surface at: the compositor's preferred fractional scale when it sent
// one and a viewport can show it; else the whole scale it prefers for the surface
// (wl_surface 6's preferred_buffer_scale); else the largest integer scale of the outputs
// the surface is on (an output's scale that is a fraction reaches us as the next whole
// number), or, before the surface has entered any, the scale of the output it was made
// for. Always 1 to kMaxScale.
SurfaceScale chooseScale(std::optional<int32_t> preferred120, bool viewportAvailable,
                         std::optional<int32_t> preferredBufferScale, std::span<const int32_t> enteredOutputScales,
                         int32_t outputScaleHint);

// The logical size of a surface: the configure's size, or where the compositor leaves it
// to us (0 on a side), the output's logical size as xdg-output gives it, else its mode in
// logical pixels (mode / scale, rounded up: right for whole scales only, since wl_output
// rounds a fractional scale up to a whole one). Empty when none says anything usable.
struct LogicalSize {
    int32_t width = 0;
    int32_t height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const LogicalSize&) const = default;
};
LogicalSize chooseLogicalSize(int32_t configureWidth, int32_t configureHeight, int32_t modeWidth, int32_t modeHeight,
                              int32_t outputScale, LogicalSize outputLogicalSize = {});

// Where an output lies in the compositor's logical space: xdg-output's logical position
// once it came, else wl_output.geometry's. wlroots (sway 1.8 on, labwc, cage) puts 0,0 in
// every output's geometry, so only xdg-output tells two outputs side by side apart.
ScreenPoint outputOrigin(std::optional<ScreenPoint> logicalPosition, ScreenPoint geometryPosition);

// An output's place and size in the compositor's logical space.
struct OutputBox {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const OutputBox&) const = default;
};
// Where a surface made for an output lies in the logical space, so that pointer positions
// on it (local to the surface) join one space across outputs: its output's origin, unless
// the compositor configured it to the box around all the outputs it entered (cage gives
// every toplevel its whole layout), whose origin it then has.
ScreenPoint surfaceOrigin(LogicalSize configured, OutputBox own, std::span<const OutputBox> entered);

// Whether a surface's scene starts afresh: not started yet, or its logical size or scale
// is no longer the one it was started for. A configure that changes nothing drawn (KWin
// and labwc send a window 0x0, which is the size we chose, then that size) is no restart.
bool sceneNeedsRestart(bool started, LogicalSize drawn, LogicalSize wanted, SurfaceScale drawnScale,
                       SurfaceScale wantedScale);

// The buffer of a surface of this logical size at this scale: its pixel size, within the
// surface ceiling or maxPixels if less (a surface larger than that is drawn in its top
// left part), and for an integer scale a whole multiple of it on each side, as the
// protocol demands. Empty for an empty surface, or when not one row fits in maxPixels.
struct BufferPlan {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // bytes per row
    // The logical size the buffer covers: the viewport's destination when fractional.
    int32_t logicalWidth = 0;
    int32_t logicalHeight = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    int64_t bytes() const { return int64_t{stride} * height; }
    bool operator==(const BufferPlan&) const = default;
};
BufferPlan planBuffer(LogicalSize logical, SurfaceScale scale, int64_t maxPixels = kMaxSurfacePixels);

// Each surface keeps two buffers: one the compositor shows, one to fill.
inline constexpr int32_t kBuffersPerSurface = 2;
// The shared memory of every surface's buffers together, however many outputs there
// are: the two buffers of one 7680x4320 output (about 265 MB).
inline constexpr int64_t kMaxBufferPixelsInAll = kMaxSharedBufferPixels;
static_assert(kMaxBufferPixelsInAll == kBuffersPerSurface * kMaxSurfacePixels);

// Shares kMaxBufferPixelsInAll among the surfaces: each may have as much as it wants
// within an equal share of the whole, and within what the others leave free. A surface
// above its share (one came) gives back at its next start; one held below it (another had
// not given back yet, or went) grows at its next start.
class BufferBudget {
public:
    explicit BufferBudget(int64_t pixelsInAll = kMaxBufferPixelsInAll) : pixelsInAll_(pixelsInAll) {}
    // A surface counts for the shares from now on, holding nothing yet.
    void join(const void* holder);
    void leave(const void* holder);
    // The most pixels each buffer of this holder may have now.
    int64_t perBufferFor(const void* holder) const;
    // The holder keeps kBuffersPerSurface buffers of this many pixels.
    void hold(const void* holder, int64_t pixelsPerBuffer);
    int64_t held() const;

private:
    struct Share {
        const void* holder;
        int64_t pixels;  // all its buffers
    };
    int64_t pixelsInAll_;
    std::vector<Share> shares_;
};

// The font height the renderer starts its fitting from, in buffer pixels: the DPI's
// height (16 at 96 DPI) times the scale, so cells keep their logical size at every scale.
int32_t startFontHeightForScale(int32_t dpi, SurfaceScale scale);

// Linux input button codes (linux/input-event-codes.h) the saver looks at.
inline constexpr uint32_t kButtonLeft = 0x110;
inline constexpr uint32_t kButtonRight = 0x111;
inline constexpr uint32_t kButtonMiddle = 0x112;

// The full-screen saver's exit rules fed with seat events. Positions are in the
// compositor's logical space (the output's origin plus the surface-local position).
class SaverInput {
public:
    explicit SaverInput(bool onlyEscape) : policy_(onlyEscape) {}
    // The pointer came over one of our surfaces: the first place seen is the reference,
    // however far it jumped; later ones end the saver past the threshold.
    bool pointerAt(common::ScreenPoint where);
    // A button went down (not up): left, middle or right end the saver; others (side
    // buttons, the wheel) do not.
    bool buttonPressed(uint32_t button);
    // A key went down; keys held when the saver started and key releases are not given.
    bool keyPressed(bool isEscape);

private:
    common::ExitPolicy policy_;
};

}  // namespace bw::wayland
