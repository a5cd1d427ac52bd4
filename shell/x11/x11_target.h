// The raster backend's pixels in an X11 window: the drawing buffer is an XImage in
// shared memory (MIT-SHM) when the display allows, so showing a rectangle copies nothing
// on this side; otherwise plain XPutImage from an ordinary XImage.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <span>

#include "display/raster/raster_backend.h"

namespace bw::x11 {

// Whether pixels of this visual and depth are 0x00RRGGBB in 32 bits, the raster
// backend's layout.
bool visualTakesRasterPixels(Display* display, Visual* visual, int depth);

class WindowTarget : public RasterTarget {
public:
    // useSharedMemory: try MIT-SHM (false for a remote display).
    WindowTarget(Display* display, ::Window window, Visual* visual, int depth, bool useSharedMemory);
    ~WindowTarget() override;
    WindowTarget(const WindowTarget&) = delete;
    WindowTarget& operator=(const WindowTarget&) = delete;

    PixelRect outerRect() override;
    PixelImage acquireBuffer(int32_t width, int32_t height) override;
    void releaseBuffer() override;
    void show(std::span<const PixelRect> rects) override;

    bool sharedMemoryInUse() const { return shared_; }

private:
    bool createShared(int32_t width, int32_t height);
    bool createPlain(int32_t width, int32_t height);

    Display* display_;
    ::Window window_;
    Visual* visual_;
    int depth_;
    bool trySharedMemory_;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool shared_ = false;
};

}  // namespace bw::x11
