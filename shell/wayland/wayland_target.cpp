/*
 * Keeps a small pool of shared-memory buffers for one surface and carries the picture from one to
 * the next. A start goes through acquireBuffer, which empties the pool and makes one buffer; each
 * later frame runs beginFrame, draws into drawing(), reports its rectangles through show and ends
 * with attachChanges. The busy flag, set at attach and cleared by the compositor's release event,
 * decides whether beginFrame stays with its buffer, switches or adds one. After a switch, what the
 * new buffer missed is noted and copied at attach, once the frame's own rectangles are known. The
 * commit is left to the caller.
 */
#include "shell/wayland/wayland_target.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace bw::wayland {

// One wl_buffer over its own memfd.
class ShmBuffer {
public:
    // Returns null with error set on failure, after closing the descriptor; the error text is
    // built first, because close may change errno.
    static std::unique_ptr<ShmBuffer> create(wl_shm* shm, int32_t width, int32_t height, std::string& error) {
        // Four bytes a pixel, so 1920x1080 takes 8294400 bytes. The pool request below takes the
        // same count as int32_t, so sizes must stay within that range.
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        const int fd = memfd_create("brinewhistle", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
            error = std::string("brinewhistle: no shared memory for a ") + std::to_string(width) + "x" +
                    std::to_string(height) + " picture: " + std::strerror(errno);
            if (fd >= 0) close(fd);
            return nullptr;
        }
        void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data == MAP_FAILED) {
            error = std::string("brinewhistle: cannot map shared memory: ") + std::strerror(errno);
            close(fd);
            return nullptr;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
        wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
        // The buffer keeps the pool's memory alive on the compositor's side.
        wl_shm_pool_destroy(pool);
        // The mapping stays valid without the descriptor, and libwayland duplicated it for
        // sending.
        close(fd);
        std::unique_ptr<ShmBuffer> made(new ShmBuffer(buffer, static_cast<RasterPixel*>(data), width, height));
        // The listener holds the object's plain address, which stays the same when the unique_ptr
        // is moved into the pool.
        wl_buffer_add_listener(buffer, &kListener, made.get());
        return made;
    }

    ~ShmBuffer() {
        // Destroying a buffer the compositor still shows is allowed: it keeps what it needs.
        wl_buffer_destroy(buffer_);
        munmap(pixels_, bytes());
    }

    wl_buffer* buffer() const { return buffer_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    size_t bytes() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4; }
    // True from attach until the release event; while it is set, the pixels must not be written.
    bool busy = false;

    PixelImage image() const { return PixelImage{pixels_, width_, height_, width_}; }

    // Reading a buffer the compositor holds is fine: it only reads it too. Neighbours in
    // the same rows are copied row by row together, for the memory's sake.
    void copyFrom(const ShmBuffer& source, std::span<const PixelRect> rects) {
        // Both buffers must have the same size, as one offset serves both. Right and bottom are
        // exclusive. Two rectangles over rows 0 to 16, at columns 0 to 8 and 24 to 32, form one
        // group: row 0 of both is copied, then row 1, and so on. Only rectangles next to each
        // other in the list are grouped.
        for (size_t first = 0; first < rects.size();) {
            size_t end = first + 1;
            while (end < rects.size() && rects[end].top == rects[first].top && rects[end].bottom == rects[first].bottom) ++end;
            for (int32_t y = rects[first].top; y < rects[first].bottom; ++y) {
                const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_);
                for (size_t i = first; i < end; ++i) {
                    const size_t at = row + static_cast<size_t>(rects[i].left);
                    std::memcpy(pixels_ + at, source.pixels_ + at,
                                static_cast<size_t>(rects[i].right - rects[i].left) * sizeof(RasterPixel));
                }
            }
            first = end;
        }
    }

private:
    ShmBuffer(wl_buffer* buffer, RasterPixel* pixels, int32_t width, int32_t height)
        : buffer_(buffer), pixels_(pixels), width_(width), height_(height) {}
    static const wl_buffer_listener kListener;

    wl_buffer* buffer_;
    RasterPixel* pixels_;
    int32_t width_;
    int32_t height_;
};

const wl_buffer_listener ShmBuffer::kListener = {
    .release = [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; },
};

WaylandTarget::WaylandTarget(wl_shm* shm, wl_surface* surface, bool damageInBufferPixels)
    : shm_(shm), surface_(surface), damageBuffer_(damageInBufferPixels), unshaped_([] {
          const char* on = std::getenv("BW_TEST_UNSHAPED_DAMAGE");
          return on && std::strcmp(on, "1") == 0;
      }()) {}

WaylandTarget::~WaylandTarget() = default;

// Changes what outerRect reports; existing buffers keep their own size until acquireBuffer
// replaces them.
void WaylandTarget::setSize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
}

// Returns just an image, so a failure is kept in failure_ for beginFrame to report. releaseBuffer
// clears that text and therefore has to run first.
PixelImage WaylandTarget::acquireBuffer(int32_t width, int32_t height) {
    releaseBuffer();
    if (width <= 0 || height <= 0) return PixelImage{};
    bufferWidth_ = width;
    bufferHeight_ = height;
    if (!addBuffer(failure_)) return PixelImage{};
    // Nothing to catch up with: the start draws the whole picture into it.
    sync_.catchUp(0);
    drawing_ = 0;
    return drawing();
}

// buffers_ and sync_ go by the same indices and must be emptied together; the pending and owed
// rectangles refer to pixels that are gone.
void WaylandTarget::releaseBuffer() {
    bufferWidth_ = bufferHeight_ = 0;
    buffers_.clear();
    sync_.clear();
    pending_.clear();
    shaper_.forget();
    drawing_ = 0;
    owes_ = false;
    failure_.clear();
}

void WaylandTarget::show(std::span<const PixelRect> rects) { pending_.insert(pending_.end(), rects.begin(), rects.end()); }

PixelImage WaylandTarget::drawing() const { return buffers_.empty() ? PixelImage{} : buffers_[drawing_]->image(); }

// Every buffer added is announced to sync_ at once, so that an index means the same buffer in
// both.
ShmBuffer* WaylandTarget::addBuffer(std::string& error) {
    std::unique_ptr<ShmBuffer> made = ShmBuffer::create(shm_, bufferWidth_, bufferHeight_, error);
    if (!made) return nullptr;
    buffers_.push_back(std::move(made));
    sync_.added();
    return buffers_.back().get();
}

WaylandTarget::Frame WaylandTarget::beginFrame(std::string& error) {
    if (!failure_.empty()) {
        error = failure_;
        return Frame::Failed;
    }
    // A buffer that was released, or not attached since the last switch, already takes the next
    // frame: no switch and no copy. Before a start the pool is empty and this is Ready too;
    // attachChanges then does nothing.
    if (buffers_.empty() || !buffers_[drawing_]->busy) return Frame::Ready;
    size_t index = 0;
    while (index < buffers_.size() && buffers_[index]->busy) ++index;
    if (index == buffers_.size()) {
        // The pool grows only when every buffer is busy, so a compositor that releases quickly
        // keeps it at one.
        if (buffers_.size() >= kMaxBuffers) return Frame::NoFreeBuffer;
        if (!addBuffer(error)) return Frame::Failed;
    }
    // The new buffer catches up when the frame is attached, with what the frame does not
    // draw anew: the buffer with the picture is not drawn into until then.
    const BufferSync::Copy& copy = sync_.catchUp(index);
    // No earlier debt can be overwritten here: a buffer becomes busy only in attachChanges, after
    // its debt is settled, and one that is not busy returned above.
    owes_ = true;
    owedFrom_ = drawing_;
    owedWhole_ = copy.whole;
    owed_.assign(copy.rects.begin(), copy.rects.end());
    drawing_ = index;
    return Frame::Ready;
}

void WaylandTarget::settleOwed() {
    if (!owes_) return;
    owes_ = false;
    // Right and bottom are exclusive here, unlike in outerRect, which ends at the last pixel.
    const PixelRect whole{0, 0, bufferWidth_, bufferHeight_};
    const std::span<const PixelRect> missed = owedWhole_ ? std::span<const PixelRect>(&whole, 1) : std::span<const PixelRect>(owed_);
    // Needs pending_ as the frame left it: copying over those rectangles would put the old picture
    // back on top of the new one.
    buffers_[drawing_]->copyFrom(*buffers_[owedFrom_], sync_.remainder(missed, pending_));
}

bool WaylandTarget::attachChanges() {
    // When the frame drew nothing, a debt stays open and is settled by the next frame that does
    // draw.
    if (pending_.empty() || buffers_.empty()) return false;
    settleOwed();
    ShmBuffer* buffer = buffers_[drawing_].get();
    // Tells sync_ what changed, so that the other buffer can catch up with it later.
    sync_.drawn(drawing_, pending_);

    wl_surface_attach(surface_, buffer->buffer(), 0, 0);
    if (!damageBuffer_) {
        // A compositor older than damage_buffer: the whole surface, in its own units.
        wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
    } else if (unshaped_) {
        wl_surface_damage_buffer(surface_, 0, 0, INT32_MAX, INT32_MAX);
    } else {
        for (const PixelRect& r : shaper_.shape(pending_)) {
            // The request takes a width and height: left 8, top 16, right 24, bottom 32 is sent as
            // 8, 16, 16, 16.
            wl_surface_damage_buffer(surface_, r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
    }
    // Set before the caller commits, so the next beginFrame looks for another buffer unless the
    // release has come by then.
    buffer->busy = true;
    pending_.clear();
    return true;
}

int64_t WaylandTarget::sharedBytes() const {
    int64_t total = 0;
    for (const auto& buffer : buffers_) total += static_cast<int64_t>(buffer->bytes());
    return total;
}

}  // namespace bw::wayland
