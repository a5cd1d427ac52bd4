// The raster backend's pixels on a Wayland surface. The renderer draws into memory of our
// own; each frame the changed rectangles go into a shared-memory buffer (from a memfd)
// that the compositor has released, which is attached with only those rectangles
// damaged. A buffer the compositor still reads is never written: it is brought up to
// date when it comes back, with the rectangles it missed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "display/raster/raster_backend.h"
#include "display/rect_groups.h"
#include "shell/wayland/buffer_sync.h"
#include "shell/wayland/wayland_protocols.h"

namespace bw::wl {

class ShmBuffer;

class WaylandTarget : public RasterTarget {
public:
    // Two buffers: one the compositor shows, one to fill. A compositor that copies at
    // commit hands the first back at once and never needs the second.
    static constexpr size_t kMaxBuffers = 2;
    // More boxes than this are damaged as their bounding box.
    static constexpr size_t kMaxRects = 64;

    WaylandTarget(wl_shm* shm, wl_surface* surface, bool damageInBufferPixels);
    ~WaylandTarget() override;
    WaylandTarget(const WaylandTarget&) = delete;
    WaylandTarget& operator=(const WaylandTarget&) = delete;

    // The size the next start draws at.
    void setSize(int32_t width, int32_t height);

    PixelRect outerRect() override { return PixelRect{0, 0, width_ - 1, height_ - 1}; }
    PixelImage acquireBuffer(int32_t width, int32_t height) override;
    void releaseBuffer() override;
    void show(std::span<const PixelRect> rects) override;

    enum class Attach { Nothing, Attached, NoFreeBuffer, Failed };
    // Attaches a buffer holding the drawing, damaging what changed since the last attach.
    // Nothing: no change to show; NoFreeBuffer: the compositor holds every buffer, the
    // changes wait for the next call; Failed: no memory for a buffer (error says why).
    Attach attachChanges(std::string& error);

    // The bytes of shared memory held now, for the figures.
    int64_t sharedBytes() const;

private:
    ShmBuffer* freeBuffer(std::string& error);

    wl_shm* shm_;
    wl_surface* surface_;
    bool damageBuffer_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<RasterPixel> drawing_;
    int32_t drawingWidth_ = 0;
    int32_t drawingHeight_ = 0;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
    // Changed since the last attach.
    std::vector<PixelRect> pending_;
    RectGrouper grouper_;
    BufferSync sync_;
};

}  // namespace bw::wl
