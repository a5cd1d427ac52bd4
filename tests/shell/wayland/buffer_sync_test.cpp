#include "shell/wayland/buffer_sync.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace bw::wayland {
namespace {

// A grid of cells, each drawn as a block of its value, as the renderer draws changed cells.
constexpr int32_t kColumns = 10;
constexpr int32_t kRows = 7;
constexpr int32_t kCellWidth = 4;
constexpr int32_t kCellHeight = 3;
constexpr int32_t kWidth = kColumns * kCellWidth;
constexpr int32_t kHeight = kRows * kCellHeight;
using Picture = std::vector<uint32_t>;

PixelRect cellRect(int32_t cell) {
    const int32_t left = cell % kColumns * kCellWidth, top = cell / kColumns * kCellHeight;
    return PixelRect{left, top, left + kCellWidth, top + kCellHeight};
}

void fill(Picture& picture, const PixelRect& r, uint32_t value) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) picture[static_cast<size_t>(y * kWidth + x)] = value;
    }
}

// Every cell drawn afresh: what the surface must show.
Picture fullRedraw(const std::vector<uint32_t>& cells) {
    Picture picture(kWidth * kHeight, 0);
    for (int32_t cell = 0; cell < kColumns * kRows; ++cell) fill(picture, cellRect(cell), cells[static_cast<size_t>(cell)]);
    return picture;
}

void copy(Picture& buffer, const Picture& from, std::span<const PixelRect> rects) {
    for (const PixelRect& r : rects) {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) {
                buffer[static_cast<size_t>(y * kWidth + x)] = from[static_cast<size_t>(y * kWidth + x)];
            }
        }
    }
}

// The frame loop of a surface: each frame goes into a buffer the compositor released,
// only the changed cells are drawn, and at the commit the buffer catches up, from the one
// that held the picture, with what it missed outside them.
// With the compositor handing buffers back in random order, a pool of one to three
// buffers, frames that wait while every buffer is held, frames of more changes than a
// buffer keeps track of and restarts, every committed buffer must equal a full redraw,
// and no held buffer may be written.
TEST(WaylandBufferSync, EveryCommittedBufferEqualsAFullRedraw) {
    for (const size_t maxBuffers : {size_t{1}, size_t{2}, size_t{3}}) {
        std::mt19937 random(static_cast<uint32_t>(7 + maxBuffers));
        const auto below = [&random](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
        BufferSync sync;
        std::vector<uint32_t> cells;
        std::vector<Picture> buffers;
        std::vector<bool> busy;
        size_t drawing = 0, owedFrom = 0;
        bool owes = false, owedWhole = false;
        std::vector<PixelRect> owed;
        int committed = 0, waited = 0, caughtUp = 0;
        for (uint32_t frame = 1; frame <= 4000; ++frame) {
            for (size_t b = 0; b < busy.size(); ++b) {
                if (busy[b] && below(3) == 0) busy[b] = false;
            }
            std::vector<PixelRect> changes;
            if (frame % 700 == 1) {
                // A start or a new size: every buffer dropped, the first one drawn whole.
                sync.clear();
                buffers.assign(1, Picture(kWidth * kHeight, 0));
                busy.assign(1, false);
                sync.added();
                sync.catchUp(0);
                drawing = 0;
                owes = false;
                cells.assign(kColumns * kRows, frame);
                fill(buffers[0], PixelRect{0, 0, kWidth, kHeight}, frame);
                changes.push_back(PixelRect{0, 0, kWidth, kHeight});
            } else if (busy[drawing]) {
                size_t index = 0;
                while (index < busy.size() && busy[index]) ++index;
                if (index == busy.size()) {
                    if (buffers.size() == maxBuffers) {
                        ++waited;  // no frame until a release
                        continue;
                    }
                    buffers.emplace_back(kWidth * kHeight, 0xDEAD);
                    busy.push_back(false);
                    sync.added();
                }
                const BufferSync::Copy& missed = sync.catchUp(index);
                owes = true;
                owedWhole = missed.whole;
                owed = missed.rects;
                owedFrom = drawing;
                drawing = index;
                ++caughtUp;
            }
            ASSERT_FALSE(busy[drawing]);
            // Now and then a frame of many changes, past what a buffer keeps track of.
            const int32_t count = frame % 97 == 0 ? static_cast<int32_t>(BufferSync::kMaxStale) + 16 : below(6);
            for (int32_t i = 0; i < count; ++i) {
                const int32_t cell = below(kColumns * kRows);
                cells[static_cast<size_t>(cell)] = frame * 100 + static_cast<uint32_t>(i);
                fill(buffers[drawing], cellRect(cell), cells[static_cast<size_t>(cell)]);
                changes.push_back(cellRect(cell));
            }
            if (changes.empty()) continue;  // nothing to commit: what is owed waits
            if (owes) {
                const std::vector<PixelRect> whole{{0, 0, kWidth, kHeight}};
                copy(buffers[drawing], buffers[owedFrom], sync.remainder(owedWhole ? whole : owed, changes));
                owes = false;
            }
            sync.drawn(drawing, changes);
            busy[drawing] = true;
            ++committed;
            ASSERT_EQ(buffers[drawing], fullRedraw(cells))
                << "frame " << frame << ", buffer " << drawing << " of " << maxBuffers;
        }
        EXPECT_GT(committed, 1000) << maxBuffers;
        EXPECT_GT(waited, 50) << maxBuffers;
        if (maxBuffers > 1) {
            EXPECT_GT(caughtUp, 500) << maxBuffers;
        }
    }
}

TEST(WaylandBufferSync, CopiesOnlyWhatABufferMissed) {
    BufferSync sync;
    sync.added();
    sync.added();
    const PixelRect a{0, 0, 2, 2}, b{5, 5, 6, 6}, c{10, 1, 12, 3};
    EXPECT_TRUE(sync.catchUp(0).whole);  // a new buffer holds nothing yet
    sync.drawn(0, std::vector<PixelRect>{a});
    EXPECT_TRUE(sync.catchUp(1).whole);
    sync.drawn(1, std::vector<PixelRect>{b, c});
    const BufferSync::Copy& copy = sync.catchUp(0);
    ASSERT_FALSE(copy.whole);
    ASSERT_EQ(copy.rects.size(), 2u);  // what buffer 1 drew meanwhile, not its own frame
    EXPECT_EQ(copy.rects[0].left, b.left);
    EXPECT_EQ(copy.rects[1].left, c.left);
    EXPECT_TRUE(sync.catchUp(0).rects.empty());  // once caught up, nothing more
    // Past what a buffer keeps track of, it is brought up to date whole.
    sync.drawn(0, std::vector<PixelRect>(BufferSync::kMaxStale + 1, a));
    EXPECT_TRUE(sync.catchUp(1).whole);
    // Forgotten buffers (a new size) start whole again.
    sync.clear();
    sync.added();
    EXPECT_TRUE(sync.catchUp(0).whole);
}

// What a buffer copies at the commit: what it missed less what the frame drew, in pieces
// that do not overlap, pixel for pixel.
TEST(WaylandBufferSync, CopiesWhatItMissedLessWhatTheFrameDrew) {
    constexpr int32_t kSide = 48;
    std::mt19937 random(3);
    const auto pick = [&random](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
    const auto rects = [&](int32_t count) {
        std::vector<PixelRect> made;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t left = pick(0, 40), top = pick(0, 40);
            made.push_back(PixelRect{left, top, left + pick(0, 8), top + pick(0, 8)});
        }
        return made;
    };
    const auto paint = [](std::vector<int>& board, std::span<const PixelRect> rs, int by) {
        for (const PixelRect& r : rs) {
            for (int32_t y = r.top; y < r.bottom; ++y) {
                for (int32_t x = r.left; x < r.right; ++x) board[static_cast<size_t>(y * kSide + x)] += by;
            }
        }
    };
    BufferSync sync;
    for (int n = 0; n < 300; ++n) {
        const std::vector<PixelRect> missed = rects(pick(0, 10)), drawn = rects(pick(0, 10));
        std::vector<int> expected(kSide * kSide, 0), got(kSide * kSide, 0), drew(kSide * kSide, 0);
        paint(drew, drawn, 1);
        std::vector<int> was(kSide * kSide, 0);
        paint(was, missed, 1);
        for (size_t i = 0; i < was.size(); ++i) expected[i] = was[i] > 0 && drew[i] == 0 ? 1 : 0;
        paint(got, sync.remainder(missed, drawn), 1);
        ASSERT_EQ(got, expected) << "set " << n << " (a pixel copied twice counts 2)";
    }
}

}  // namespace
}  // namespace bw::wayland
