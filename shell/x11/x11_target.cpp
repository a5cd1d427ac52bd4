#include "shell/x11/x11_target.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

#include "shell/x11/x11_connection.h"

namespace bw::x11 {

bool visualTakesRasterPixels(Display* display, Visual* visual, int depth) {
    if (!visual || (depth != 24 && depth != 32)) return false;
    if (visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) return false;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool thirtyTwoBits = false;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == depth) thirtyTwoBits = formats[i].bits_per_pixel == 32;
    }
    if (formats) XFree(formats);
    return thirtyTwoBits;
}

WindowTarget::WindowTarget(Display* display, ::Window window, Visual* visual, int depth, bool useSharedMemory)
    : display_(display), window_(window), visual_(visual), depth_(depth),
      trySharedMemory_(useSharedMemory && XShmQueryExtension(display)) {
    gc_ = XCreateGC(display_, window_, 0, nullptr);
}

WindowTarget::~WindowTarget() {
    releaseBuffer();
    if (gc_) XFreeGC(display_, gc_);
}

// The surface is exactly the window: its width and height in pixels.
PixelRect WindowTarget::outerRect() {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window_, &attributes)) return PixelRect{0, 0, -1, -1};
    return PixelRect{0, 0, attributes.width - 1, attributes.height - 1};
}

PixelImage WindowTarget::acquireBuffer(int32_t width, int32_t height) {
    releaseBuffer();
    if (width <= 0 || height <= 0) return PixelImage{};
    if (!(trySharedMemory_ && createShared(width, height)) && !createPlain(width, height)) return PixelImage{};
    return PixelImage{reinterpret_cast<RasterPixel*>(image_->data), width, height, image_->bytes_per_line / 4};
}

bool WindowTarget::createShared(int32_t width, int32_t height) {
    image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &segment_,
                             static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image_) return false;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        XDestroyImage(image_);
        image_ = nullptr;
        return false;
    }
    segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    // Marked for removal as soon as we hold it (with nobody attached it would go at once):
    // it goes when both sides detach, however we end, even killed during the round trip
    // below. Linux lets the server attach a segment so marked.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    bool attached = segment_.shmaddr != reinterpret_cast<char*>(-1);
    if (attached) {
        Connection::takeErrors();
        // A server that cannot reach our memory (another machine, another namespace)
        // answers with an error, seen after the round trip.
        attached = XShmAttach(display_, &segment_) && (XSync(display_, False), Connection::takeErrors() == 0);
    }
    if (!attached) {
        if (segment_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
        trySharedMemory_ = false;
        return false;
    }
    shared_ = true;
    return true;
}

bool WindowTarget::createPlain(int32_t width, int32_t height) {
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    char* data = static_cast<char*>(std::calloc(bytes, 1));
    if (!data) return false;
    image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, data,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    if (!image_) {
        std::free(data);
        return false;
    }
    // Our pixels are little-endian words; Xlib swaps them for a server that differs.
    image_->byte_order = LSBFirst;
    shared_ = false;
    return true;
}

void WindowTarget::releaseBuffer() {
    if (!image_) return;
    if (shared_) {
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        shmdt(segment_.shmaddr);
        image_->data = nullptr;
    }
    XDestroyImage(image_);  // frees the plain image's pixels with it
    image_ = nullptr;
    shared_ = false;
}

void WindowTarget::show(std::span<const PixelRect> rects) {
    if (!image_) return;
    for (const PixelRect& r : rects) {
        const unsigned width = static_cast<unsigned>(r.right - r.left);
        const unsigned height = static_cast<unsigned>(r.bottom - r.top);
        if (shared_) {
            XShmPutImage(display_, window_, gc_, image_, r.left, r.top, r.left, r.top, width, height, False);
        } else {
            XPutImage(display_, window_, gc_, image_, r.left, r.top, r.left, r.top, width, height);
        }
    }
    // The server reads shared memory after the request arrives: wait until it has, so the
    // next frame is not drawn under its eyes. XPutImage has copied the pixels already.
    if (shared_) {
        XSync(display_, False);
    } else {
        XFlush(display_);
    }
}

}  // namespace bw::x11
