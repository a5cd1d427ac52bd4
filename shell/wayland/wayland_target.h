// The raster backend's pixels on a Wayland surface. The renderer draws straight into a
// shared-memory buffer (from a memfd) that the compositor has released, which is then
// attached with damage shaped from the changed rectangles (see DamageShaper): no picture
// of our own beside the buffers. A buffer the compositor still reads is never written:
// a buffer that comes back for a frame catches up with exactly the rectangles that
// changed while it was away, less those the frame draws anew, copied from the buffer that
// holds the picture when the frame is attached.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "display/raster/raster_backend.h"
#include "shell/wayland/buffer_sync.h"
#include "shell/wayland/damage_shaper.h"
#include "shell/wayland/wayland_rules.h"
#include "shell/wayland/wayland_protocols.h"

namespace bw::wayland {

class ShmBuffer;

class WaylandTarget : public RasterTarget {
public:
    // Two buffers: one the compositor shows, one to fill. A compositor that copies at
    // commit hands the first back at once and never needs the second.
    static constexpr size_t kMaxBuffers = kBuffersPerSurface;

    WaylandTarget(wl_shm* shm, wl_surface* surface, bool damageInBufferPixels);
    ~WaylandTarget() override;
    WaylandTarget(const WaylandTarget&) = delete;
    WaylandTarget& operator=(const WaylandTarget&) = delete;

    // The size the next start draws at.
    void setSize(int32_t width, int32_t height);

    PixelRect outerRect() override { return PixelRect{0, 0, width_ - 1, height_ - 1}; }
    // Drops every buffer and makes a first one, which the start draws whole.
    PixelImage acquireBuffer(int32_t width, int32_t height) override;
    void releaseBuffer() override;
    void show(std::span<const PixelRect> rects) override;

    enum class Frame { Ready, NoFreeBuffer, Failed };
    // Makes drawing() a buffer the compositor does not read, holding the picture, for the
    // next frame. NoFreeBuffer: the compositor holds every buffer, so no frame can be drawn
    // now; Failed: no memory for a buffer (error says why).
    Frame beginFrame(std::string& error);
    // The buffer the next frame draws into (empty before a start).
    PixelImage drawing() const;
    // Attaches the drawing buffer, damaging what the frame changed; false when nothing did.
    bool attachChanges();

    // The bytes of shared memory held now, for the figures.
    int64_t sharedBytes() const;

private:
    // A new buffer at the end of the pool, or null with error set.
    ShmBuffer* addBuffer(std::string& error);
    // The drawing buffer's catch-up with what it missed, outside what the frame drew.
    void settleOwed();

    wl_shm* shm_;
    wl_surface* surface_;
    bool damageBuffer_;
    // Each commit damages the whole buffer, unshaped: only tests/e2e/measure_wayland.sh sets
    // it (BW_TEST_UNSHAPED_DAMAGE=1), for what the shaping costs the program and compositor.
    bool unshaped_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bufferWidth_ = 0;
    int32_t bufferHeight_ = 0;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
    // The buffer that holds the picture and takes the next frame.
    size_t drawing_ = 0;
    // Why the first buffer could not be made, reported by the next beginFrame.
    std::string failure_;
    // Changed since the last attach.
    std::vector<PixelRect> pending_;
    DamageShaper shaper_;
    BufferSync sync_;
    // What the drawing buffer still owes, from buffer owedFrom_ (which is not drawn into
    // until it is settled).
    bool owes_ = false;
    bool owedWhole_ = false;
    size_t owedFrom_ = 0;
    std::vector<PixelRect> owed_;
};

}  // namespace bw::wayland
