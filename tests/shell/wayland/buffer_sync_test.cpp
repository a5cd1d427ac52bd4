#include "shell/wayland/buffer_sync.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace bw::wl {
namespace {

constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 20;
using Picture = std::vector<uint32_t>;

void fill(Picture& picture, const PixelRect& r, uint32_t value) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) picture[static_cast<size_t>(y * kWidth + x)] = value;
    }
}

void copyInto(Picture& buffer, const Picture& drawing, const BufferSync::Copy& copy) {
    const std::vector<PixelRect> whole{{0, 0, kWidth, kHeight}};
    for (const PixelRect& r : copy.whole ? whole : copy.rects) {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) {
                buffer[static_cast<size_t>(y * kWidth + x)] = drawing[static_cast<size_t>(y * kWidth + x)];
            }
        }
    }
}

// Frames drawn at random, the compositor handing buffers back at random: whichever
// buffer is attached must show exactly the drawing, with the pool at one to three buffers
// and frames that wait while every buffer is held.
TEST(WaylandBufferSync, AnAttachedBufferAlwaysShowsTheDrawing) {
    for (const size_t maxBuffers : {size_t{1}, size_t{2}, size_t{3}}) {
        std::mt19937 random(static_cast<uint32_t>(7 + maxBuffers));
        const auto below = [&random](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
        BufferSync sync;
        Picture drawing(kWidth * kHeight, 0);
        std::vector<Picture> buffers;
        std::vector<bool> busy;
        std::vector<PixelRect> pending;
        int attached = 0;
        for (uint32_t frame = 1; frame <= 3000; ++frame) {
            // Now and then a frame of many changes, past what a buffer keeps track of.
            const int32_t changes = frame % 97 == 0 ? 80 : below(6);
            for (int32_t i = 0; i < changes; ++i) {
                const int32_t left = below(kWidth), top = below(kHeight);
                const PixelRect r{left, top, left + 1 + below(kWidth - left), top + 1 + below(kHeight - top)};
                fill(drawing, r, frame);
                pending.push_back(r);
            }
            for (size_t b = 0; b < busy.size(); ++b) {
                if (busy[b] && below(3) == 0) busy[b] = false;
            }
            if (pending.empty()) continue;
            size_t index = 0;
            while (index < busy.size() && busy[index]) ++index;
            if (index == busy.size()) {
                if (buffers.size() == maxBuffers) continue;  // the changes wait for a release
                buffers.emplace_back(kWidth * kHeight, 0xDEAD);
                busy.push_back(false);
                sync.added();
            }
            copyInto(buffers[index], drawing, sync.attach(index, pending));
            ASSERT_EQ(buffers[index], drawing) << "frame " << frame << ", buffer " << index << " of " << maxBuffers;
            busy[index] = true;
            pending.clear();
            ++attached;
        }
        EXPECT_GT(attached, 500) << maxBuffers;
    }
}

TEST(WaylandBufferSync, CopiesOnlyWhatABufferMissed) {
    BufferSync sync;
    sync.added();
    sync.added();
    const PixelRect a{0, 0, 2, 2}, b{5, 5, 6, 6}, c{10, 1, 12, 3};
    const PixelRect first[] = {a};
    EXPECT_TRUE(sync.attach(0, first).whole);  // a new buffer holds nothing yet
    const PixelRect second[] = {b};
    EXPECT_TRUE(sync.attach(1, second).whole);
    const PixelRect third[] = {c};
    const BufferSync::Copy& copy = sync.attach(0, third);
    ASSERT_FALSE(copy.whole);
    ASSERT_EQ(copy.rects.size(), 2u);  // what buffer 1 showed meanwhile, then this frame
    EXPECT_EQ(copy.rects[0].left, b.left);
    EXPECT_EQ(copy.rects[1].left, c.left);
    // Forgotten buffers (a new size) start whole again.
    sync.clear();
    sync.added();
    EXPECT_TRUE(sync.attach(0, third).whole);
}

}  // namespace
}  // namespace bw::wl
