// The memory ceiling of a pixel surface, whichever way its size arrives (an option, a
// window resize, a hack's window): an 8K display's worth of pixels, no side longer than
// 16384. A larger window shows the aquarium in the part that fits, from the top left.
#pragma once

#include <algorithm>
#include <cstdint>

namespace bw {

inline constexpr int32_t kMaxSurfaceSide = 16384;
inline constexpr int64_t kMaxSurfacePixels = int64_t{7680} * 4320;
// The shared-memory buffers of all a process's surfaces together (on Wayland each keeps
// two, one shown and one filled), however many outputs there are: two 8K buffers.
inline constexpr int64_t kMaxSharedBufferPixels = 2 * kMaxSurfacePixels;

struct SurfaceSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const SurfaceSize&) const = default;
};

// The part of a width x height surface that is drawn, within maxPixels (at most the
// ceiling): the whole width where a row fits, and as many rows as fit.
constexpr SurfaceSize surfaceWithinCeiling(int32_t width, int32_t height, int64_t maxPixels = kMaxSurfacePixels) {
    const int64_t most = std::clamp<int64_t>(maxPixels, 0, kMaxSurfacePixels);
    const int32_t w = std::clamp(width, 0, kMaxSurfaceSide);
    const int64_t tallest = w > 0 ? std::min<int64_t>(kMaxSurfaceSide, most / w) : kMaxSurfaceSide;
    return SurfaceSize{w, static_cast<int32_t>(std::clamp<int64_t>(height, 0, tallest))};
}

}  // namespace bw
