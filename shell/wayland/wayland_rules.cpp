/*
 * Works out a surface's scale, logical size, origin and buffer size, shares a pixel budget among
 * surfaces, and judges which input ends the saver. The chosen scale, held in parts of
 * kScaleDenominator, and the logical size feed the buffer plan, the restart test and the start
 * font. The sizing functions keep no state; the budget keeps one share per holder, which must join
 * before what it holds is counted.
 */
#include "shell/wayland/wayland_rules.h"

#include <algorithm>

#include "display/surface_limits.h"
#include "display/text_renderer.h"

namespace bw::wayland {

// The first usable source wins: fractional preference, buffer scale, entered outputs, hint. With a
// denominator of 120, a preference of 180 gives a fractional 1.5 and 240 a whole 2; without a
// viewport both are passed over.
SurfaceScale chooseScale(std::optional<int32_t> preferred120, bool viewportAvailable,
                         std::optional<int32_t> preferredBufferScale, std::span<const int32_t> enteredOutputScales,
                         int32_t outputScaleHint) {
    if (preferred120 && viewportAvailable && *preferred120 > 0) {
        // A preference below 1 is raised to 1, which then counts as whole.
        const int32_t s = std::clamp(*preferred120, kScaleDenominator, kMaxScale * kScaleDenominator);
        // A whole scale goes through the buffer scale: no viewport, no rounding of sizes.
        if (s % kScaleDenominator == 0) return SurfaceScale{s, false};
        return SurfaceScale{s, true};
    }
    if (preferredBufferScale && *preferredBufferScale > 0) {
        return SurfaceScale{std::min(*preferredBufferScale, kMaxScale) * kScaleDenominator, false};
    }
    int32_t scale = 0;
    // The largest scale wins, so the surface is sharp on every output it touches; the hint serves
    // only when none gives a positive scale.
    for (const int32_t entered : enteredOutputScales) scale = std::max(scale, entered);
    if (scale <= 0) scale = outputScaleHint;
    scale = std::clamp(scale, 1, kMaxScale);
    return SurfaceScale{scale * kScaleDenominator, false};
}

LogicalSize chooseLogicalSize(int32_t configureWidth, int32_t configureHeight, int32_t modeWidth, int32_t modeHeight,
                              int32_t outputScale, LogicalSize outputLogicalSize) {
    const int32_t scale = std::clamp(outputScale, 1, kMaxScale);
    // In 64 bits: a mode near INT32_MAX must not wrap on its way up.
    const auto fromMode = [scale](int32_t mode) {
        // Rounded up, so that the surface covers the whole mode: 3841 pixels at scale 2 give 1921,
        // not 1920.
        return mode > 0 ? static_cast<int32_t>((int64_t{mode} + scale - 1) / scale) : 0;
    };
    const bool known = !outputLogicalSize.empty();
    // Each side is chosen by itself, so a configure that names only the width still gets its
    // height from the output.
    LogicalSize size{configureWidth > 0 ? configureWidth : known ? outputLogicalSize.width : fromMode(modeWidth),
                     configureHeight > 0 ? configureHeight : known ? outputLogicalSize.height : fromMode(modeHeight)};
    if (size.empty()) return LogicalSize{};
    return size;
}

bool sceneNeedsRestart(bool started, LogicalSize drawn, LogicalSize wanted, SurfaceScale drawnScale,
                       SurfaceScale wantedScale) {
    return !started || drawn != wanted || drawnScale != wantedScale;
}

ScreenPoint outputOrigin(std::optional<ScreenPoint> logicalPosition, ScreenPoint geometryPosition) {
    return logicalPosition ? *logicalPosition : geometryPosition;
}

// Finds the corner of a surface spanning several outputs. Two outputs of 1920 by 1080 at x 0 and
// 1920 with a configured 3840 by 1080 give 0, 0, even when own is the right-hand one. If the box
// around the entered outputs doesn't match the configured size exactly, own's corner stands.
ScreenPoint surfaceOrigin(LogicalSize configured, OutputBox own, std::span<const OutputBox> entered) {
    const ScreenPoint ownOrigin{own.x, own.y};
    if (entered.size() < 2 || (configured.width == own.width && configured.height == own.height)) return ownOrigin;
    // In 64 bits, so that neither an edge nor the difference of two edges can overflow.
    int64_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const OutputBox& box : entered) {
        left = std::min<int64_t>(left, box.x);
        top = std::min<int64_t>(top, box.y);
        right = std::max<int64_t>(right, int64_t{box.x} + box.width);
        bottom = std::max<int64_t>(bottom, int64_t{box.y} + box.height);
    }
    if (right - left != configured.width || bottom - top != configured.height) return ownOrigin;
    return ScreenPoint{static_cast<int32_t>(left), static_cast<int32_t>(top)};
}

BufferPlan planBuffer(LogicalSize logical, SurfaceScale scale, int64_t maxPixels) {
    if (logical.empty()) return BufferPlan{};
    // Sizes far past any screen are cut to the ceiling before they are multiplied.
    const int64_t lw = std::min<int64_t>(logical.width, kMaxSurfaceSide);
    const int64_t lh = std::min<int64_t>(logical.height, kMaxSurfaceSide);
    int64_t width = 0, height = 0;
    if (scale.fractional) {
        // Rounded half up: 1001 at 180/120 is 1501.5 and becomes 1502.
        width = (lw * scale.scale120 + kScaleDenominator / 2) / kScaleDenominator;
        height = (lh * scale.scale120 + kScaleDenominator / 2) / kScaleDenominator;
    } else {
        width = lw * scale.bufferScale();
        height = lh * scale.bufferScale();
    }
    // Capped at INT32_MAX before the cast, which would otherwise wrap.
    const SurfaceSize drawn = surfaceWithinCeiling(static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX)),
                                                   static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX)), maxPixels);
    BufferPlan plan;
    plan.width = drawn.width;
    plan.height = drawn.height;
    if (scale.fractional) {
        // The viewport shows the buffer at the logical size it stands for; a side cut to
        // the ceiling stands for less.
        const auto logicalSide = [&scale](int32_t drawnSide, int64_t wanted, int64_t logicalWanted) {
            // An uncut side keeps its exact logical size, as dividing back can lose one: 5 at
            // 150/120 draws 6, and 6 would come back as 4.
            return drawnSide == wanted ? static_cast<int32_t>(logicalWanted)
                                       : static_cast<int32_t>(int64_t{drawnSide} * kScaleDenominator / scale.scale120);
        };
        plan.logicalWidth = logicalSide(drawn.width, width, lw);
        plan.logicalHeight = logicalSide(drawn.height, height, lh);
    } else {
        const int32_t s = scale.bufferScale();
        // The protocol wants buffer sides that are multiples of the buffer scale. A side cut to
        // 1001 at scale 2 becomes 1000, shown as 500.
        plan.width -= plan.width % s;
        plan.height -= plan.height % s;
        plan.logicalWidth = plan.width / s;
        plan.logicalHeight = plan.height / s;
    }
    // A tight ceiling can leave a side at 0, as with 1 pixel at scale 2; the whole plan is then
    // empty.
    if (plan.width <= 0 || plan.height <= 0 || plan.logicalWidth <= 0 || plan.logicalHeight <= 0) return BufferPlan{};
    plan.stride = plan.width * 4;
    return plan;
}

void BufferBudget::join(const void* holder) {
    // Leaving first keeps one share per holder; joining again resets it to 0.
    leave(holder);
    shares_.push_back(Share{holder, 0});
}

void BufferBudget::leave(const void* holder) {
    std::erase_if(shares_, [holder](const Share& share) { return share.holder == holder; });
}

// The smaller of an equal share and what the others leave free, per buffer. With 1200 pixels,
// three holders and 900 held by the other two, that is 300 over kBuffersPerSurface. The holder's
// own pixels are not counted against it, so it can plan anew while still holding buffers.
int64_t BufferBudget::perBufferFor(const void* holder) const {
    int64_t others = 0;
    for (const Share& share : shares_) {
        if (share.holder != holder) others += share.pixels;
    }
    const int64_t equalShare = pixelsInAll_ / static_cast<int64_t>(std::max<size_t>(shares_.size(), 1));
    const int64_t free = std::max<int64_t>(0, pixelsInAll_ - others);
    return std::min(equalShare, free) / kBuffersPerSurface;
}

// Replaces the holder's earlier figure with the total for all its buffers; a holder that has not
// joined is ignored.
void BufferBudget::hold(const void* holder, int64_t pixelsPerBuffer) {
    for (Share& share : shares_) {
        if (share.holder == holder) share.pixels = std::max<int64_t>(0, pixelsPerBuffer) * kBuffersPerSurface;
    }
}

int64_t BufferBudget::held() const {
    int64_t pixels = 0;
    for (const Share& share : shares_) pixels += share.pixels;
    return pixels;
}

int32_t startFontHeightForScale(int32_t dpi, SurfaceScale scale) {
    // 96 dpi at 180/120 gives 144; a dpi of 0 or less counts as the base.
    const int64_t scaledDpi = int64_t{dpi > 0 ? dpi : TextRenderer::kBaseDpi} * scale.scale120 / kScaleDenominator;
    return startFontHeightForDpi(static_cast<int32_t>(std::min<int64_t>(scaledDpi, INT32_MAX)));
}

bool SaverInput::pointerAt(common::ScreenPoint where) { return policy_.onPointerMove(where) == common::Verdict::End; }

bool SaverInput::buttonPressed(uint32_t button) {
    const bool click = button == kButtonLeft || button == kButtonRight || button == kButtonMiddle;
    // Other buttons never reach the policy.
    return click && policy_.onButton() == common::Verdict::End;
}

bool SaverInput::keyPressed(bool isEscape) { return policy_.onKey(isEscape) == common::Verdict::End; }

}  // namespace bw::wayland
