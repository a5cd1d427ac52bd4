// Long random frame sequences through the text renderer into a backend that paints real
// pixels: after every frame the window must hold exactly what a full redraw of that frame
// gives, and what was presented must be exactly the cells that changed. The backend
// either draws glyphs over what is there or, like the GDI backend's cached looks, paints
// whole cells, when only the cells left empty need their background restored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "display/palette.h"
#include "display/text_renderer.h"
#include "engine/random.h"

namespace bw {
namespace {

using Pixels = std::vector<uint32_t>;

// Which pixels of a cell a character's glyph sets: a pattern of its own per character,
// leaving the other pixels as they were, as a transparent-mode glyph does.
bool glyphSets(uint8_t character, int32_t dx, int32_t dy) {
    uint32_t h = character * 0x9E3779B1u ^ static_cast<uint32_t>(dx) * 0x85EBCA77u ^
                 static_cast<uint32_t>(dy) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return (h & 3u) != 0;
}

// The value a glyph pixel takes: the colour, marked with the character so that two
// characters of one colour differ too.
uint32_t glyphPixel(uint8_t character, ColorValue color) { return color | (static_cast<uint32_t>(character) << 24); }

// Paints cell rectangles into a pixel array, with a drawing buffer, a background and a
// window, as a pixel backend does; keeps a log of what each frame did.
class PixelBackend : public RenderBackend {
public:
    PixelRect outer{0, 0, 99, 69};
    TextExtent cell{5, 7};
    bool parentAnswers = true;
    bool wholeCells = false;

    int32_t width = 0;
    int32_t height = 0;
    Pixels background, drawing, window;

    // Of the current frame.
    std::vector<PixelRect> presented;
    std::vector<PixelRect> restored;
    bool presentedWhole = false;
    int presentCalls = 0;
    int textColorCalls = 0;
    int redundantTextColors = 0;
    int drawsOutOfOrder = 0;
    int drawsWithoutColor = 0;
    int draws = 0;

    void newFrame() {
        presented.clear();
        restored.clear();
        presentedWhole = false;
        presentCalls = textColorCalls = redundantTextColors = drawsOutOfOrder = drawsWithoutColor = draws = 0;
        hasColor_ = false;
        lastDraw_ = PixelRect{-1, -1, -1, -1};
    }

    PixelRect windowOuterRect() override { return outer; }
    TextExtent makeFontAndMeasure(int32_t) override { return cell; }
    void deleteFont() override {}
    void createBuffers(int32_t w, int32_t h) override {
        width = w;
        height = h;
        const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
        background.assign(n, 0);
        drawing.assign(n, 0x5A5A5A5Au);
        // Whatever the window showed before: only a full present may cover it.
        window.assign(n, 0xDEADBEEFu);
    }
    void fillBackground(ColorValue color) override { std::fill(background.begin(), background.end(), color); }
    bool snapshotParent() override {
        if (!parentAnswers) return false;
        // A parent with a picture of its own: stripes and a gradient, no two rows alike.
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                background[at(x, y)] = rgbColor(static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>((x / 3) * 40),
                                                static_cast<uint8_t>(y * 11 ^ x));
            }
        }
        return true;
    }
    ColorValue pixel(int32_t x, int32_t y) const override { return background[at(x, y)]; }
    void copyBackgroundToDrawing() override { drawing = background; }
    void restoreBackground(const PixelRect& rect) override {
        restored.push_back(rect);
        copyRect(background, drawing, rect);
    }
    bool paintsWholeCells() const override { return wholeCells; }

    void setTextColor(ColorValue color) override {
        ++textColorCalls;
        if (hasColor_ && color == color_) ++redundantTextColors;
        color_ = color;
        hasColor_ = true;
    }
    void drawCell(uint8_t character, const PixelRect& cell) override {
        ++draws;
        if (!hasColor_) ++drawsWithoutColor;
        if (cell.top < lastDraw_.top || (cell.top == lastDraw_.top && cell.left <= lastDraw_.left)) ++drawsOutOfOrder;
        lastDraw_ = cell;
        if (wholeCells) copyRect(background, drawing, cell);
        paintGlyph(drawing, character, color_, cell);
    }
    void present() override {
        ++presentCalls;
        presentedWhole = true;
        window = drawing;
    }
    void presentRects(std::span<const PixelRect> rects) override {
        ++presentCalls;
        for (const PixelRect& rect : rects) {
            presented.push_back(rect);
            copyRect(drawing, window, rect);
        }
    }
    void releaseAll() override {}

    size_t at(int32_t x, int32_t y) const { return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x); }

    void paintGlyph(Pixels& target, uint8_t character, ColorValue color, const PixelRect& cell) const {
        for (int32_t y = std::max(cell.top, 0); y < std::min(cell.bottom, height); ++y) {
            for (int32_t x = std::max(cell.left, 0); x < std::min(cell.right, width); ++x) {
                if (glyphSets(character, x - cell.left, y - cell.top)) target[at(x, y)] = glyphPixel(character, color);
            }
        }
    }

private:
    void copyRect(const Pixels& from, Pixels& to, const PixelRect& rect) const {
        for (int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, height); ++y) {
            for (int32_t x = std::max(rect.left, 0); x < std::min(rect.right, width); ++x) to[at(x, y)] = from[at(x, y)];
        }
    }

    ColorValue color_ = 0;
    bool hasColor_ = false;
    PixelRect lastDraw_{};
};

// What a cell shows, as a full redraw sees it: nothing, or a character in a colour value.
struct Look {
    uint8_t character = 0;
    ColorValue color = 0;
    bool operator==(const Look&) const = default;
};

std::vector<Look> looksOf(const CellGrid& grid, const Palette& palette) {
    std::vector<Look> looks(grid.chars.size());
    for (size_t i = 0; i < grid.chars.size(); ++i) {
        const uint8_t c = grid.chars[i];
        if (c != 0 && c != ' ') looks[i] = Look{c, palette[static_cast<uint32_t>(grid.colors[i]) & 0xFu]};
    }
    return looks;
}

// Makes random frames with the habits of the aquarium: most cells stay as they were,
// some flicker between two looks, blocks move, and now and then everything changes.
class FrameMaker {
public:
    explicit FrameMaker(uint32_t seed) : random_(seed) {}

    int32_t pick(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random_); }

    void resize(int32_t columns, int32_t rows) {
        columns_ = columns;
        rows_ = rows;
        chars_.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
        colors_.assign(chars_.size(), 0);
    }

    // Evolves the picture and writes it into the grid, which the renderer has just cleared,
    // as the rasteriser does: only the cells that hold a character, each marked written;
    // now and then a mark wider than what was written, as a sprite's transparent cells give.
    void next(CellGrid& grid) {
        if (!chars_.empty()) evolve();
        for (int32_t row = 0; row < rows_; ++row) {
            for (int32_t column = 0; column < columns_; ++column) {
                const size_t i = static_cast<size_t>(row * columns_ + column);
                if (chars_[i] != 0) grid.set(column, row, chars_[i], colors_[i]);
            }
        }
        for (int32_t n = pick(0, 2); n > 0 && rows_ > 0; --n) {
            const int32_t first = pick(-3, columns_);
            grid.markWritten(pick(0, rows_ - 1), first, first + pick(0, columns_));
        }
    }

private:
    uint8_t randomChar() {
        static const char kChars[] = "  ~-_/\\|()<>oO0.,'`@#$%^&*=+abcxyzABCXYZ";
        return pick(0, 4) == 0 ? 0 : static_cast<uint8_t>(kChars[pick(0, sizeof kChars - 2)]);
    }
    // Mostly 0..15; now and then an index outside it, which the renderer folds in.
    int32_t randomColor() { return pick(0, 20) == 0 ? pick(-40, 40) : pick(0, 15); }
    size_t randomCell() { return static_cast<size_t>(pick(0, static_cast<int32_t>(chars_.size()) - 1)); }

    void evolve() {
        const int32_t kind = pick(0, 99);
        if (kind < 15) return;  // an unchanged frame
        if (kind < 18) {        // everything gone
            std::fill(chars_.begin(), chars_.end(), 0);
            return;
        }
        if (kind < 24) {  // a new picture everywhere
            for (size_t i = 0; i < chars_.size(); ++i) {
                chars_[i] = randomChar();
                colors_[i] = randomColor();
            }
            return;
        }
        // A few scattered cells, some of them only recoloured.
        for (int32_t n = pick(0, 6); n > 0; --n) {
            const size_t i = randomCell();
            if (pick(0, 2) == 0) {
                colors_[i] = randomColor();
            } else {
                chars_[i] = randomChar();
            }
        }
        // Cells that flicker between two looks.
        for (int32_t n = pick(0, 3); n > 0; --n) {
            const size_t i = static_cast<size_t>(n * 7919) % chars_.size();
            chars_[i] = chars_[i] == 'x' ? '+' : 'x';
        }
        // A block that moves one cell sideways or down, as a sprite does.
        if (pick(0, 1) == 0) moveBlock();
    }

    void moveBlock() {
        const int32_t w = pick(1, std::max(1, columns_ / 3));
        const int32_t h = pick(1, std::max(1, rows_ / 3));
        const int32_t left = pick(0, columns_ - 1);
        const int32_t top = pick(0, rows_ - 1);
        const int32_t dx = pick(-1, 1);
        const int32_t dy = pick(0, 1);
        const std::vector<uint8_t> chars = chars_;
        const std::vector<int32_t> colors = colors_;
        for (int32_t y = top; y < std::min(top + h, rows_); ++y) {
            for (int32_t x = left; x < std::min(left + w, columns_); ++x) {
                const int32_t tx = x + dx;
                const int32_t ty = y + dy;
                if (tx < 0 || tx >= columns_ || ty >= rows_) continue;
                const size_t from = static_cast<size_t>(y * columns_ + x);
                const size_t to = static_cast<size_t>(ty * columns_ + tx);
                chars_[to] = chars[from];
                colors_[to] = colors[from];
            }
        }
    }

    std::mt19937 random_;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    std::vector<uint8_t> chars_;
    std::vector<int32_t> colors_;
};

class TextRendererReplayTest : public ::testing::Test {};

TEST_F(TextRendererReplayTest, EveryFrameEqualsAFullRedrawAndPresentsExactlyTheChangedCells) {
    constexpr int kSequences = 12;
    constexpr int kFrames = 250;
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        FrameMaker maker(static_cast<uint32_t>(1000 + sequence));
        std::mt19937 sampler(static_cast<uint32_t>(sequence));
        RandomSource random = [&sampler] { return static_cast<uint32_t>(sampler()); };

        PixelBackend backend;
        backend.wholeCells = sequence % 2 == 1;
        CellGrid grid;
        Palette palette = BasePalette;
        TextRenderer renderer(backend, AquariumView{grid, palette, random});
        bool full = true;
        std::vector<Look> shown;

        const auto start = [&] {
            backend.outer = PixelRect{0, 0, maker.pick(20, 160), maker.pick(20, 110)};
            backend.cell = TextExtent{maker.pick(3, 9), maker.pick(4, 12)};
            const bool snapshot = maker.pick(0, 1) == 1;
            backend.parentAnswers = maker.pick(0, 3) != 0;
            renderer.startRenderer(snapshot);
            // Two indexes sharing a colour value now and then, as a snapshot can make them.
            if (maker.pick(0, 2) == 0) palette[3] = palette[11];
            maker.resize(renderer.columns(), renderer.rows());
            shown.assign(grid.chars.size(), Look{});
            full = true;
        };
        start();

        for (int frame = 0; frame < kFrames; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const int32_t event = maker.pick(0, 99);
            if (event < 3) {
                renderer.stopRenderer();  // a restart, mostly at another size
                start();
            } else if (event < 5) {
                renderer.startRenderer(false);  // a start while started stops first
                maker.resize(renderer.columns(), renderer.rows());
                shown.assign(grid.chars.size(), Look{});
                full = true;
            } else if (event < 8) {
                renderer.invalidate();
                full = true;
            }
            maker.next(grid);
            const std::vector<Look> looks = looksOf(grid, palette);

            backend.newFrame();
            renderer.drawGridAndPresent();
            renderer.restoreBackgroundAndClear();

            // The window equals the background with every non-empty cell drawn on it.
            Pixels expected = backend.background;
            const int32_t columns = renderer.columns();
            for (size_t i = 0; i < looks.size(); ++i) {
                if (looks[i].character == 0) continue;
                const int32_t column = static_cast<int32_t>(i) % columns;
                const int32_t row = static_cast<int32_t>(i) / columns;
                const int32_t left = column * renderer.cellWidth();
                const int32_t top = row * renderer.cellHeight();
                backend.paintGlyph(expected, looks[i].character, looks[i].color,
                                   PixelRect{left, top, left + renderer.cellWidth(), top + renderer.cellHeight()});
            }
            ASSERT_EQ(backend.window, expected);

            EXPECT_EQ(backend.redundantTextColors, 0);
            EXPECT_EQ(backend.drawsOutOfOrder, 0);
            EXPECT_EQ(backend.drawsWithoutColor, 0);

            if (full) {
                EXPECT_TRUE(backend.presentedWhole);
                EXPECT_EQ(backend.presentCalls, 1);
            } else {
                // Exactly the changed cells were presented, each pixel once, and only they
                // were drawn.
                EXPECT_FALSE(backend.presentedWhole);
                std::vector<int> times(backend.window.size(), 0);
                for (const PixelRect& r : backend.presented) {
                    for (int32_t y = r.top; y < r.bottom; ++y) {
                        for (int32_t x = r.left; x < r.right; ++x) ++times[backend.at(x, y)];
                    }
                }
                std::vector<int> wanted(backend.window.size(), 0);
                // Restored: every changed cell, or for a backend painting whole cells only
                // the changed cells left empty; each pixel once.
                std::vector<int> wantedRestores(backend.window.size(), 0);
                int changed = 0;
                int drawnChanged = 0;
                for (size_t i = 0; i < looks.size(); ++i) {
                    if (looks[i] == shown[i]) continue;
                    ++changed;
                    drawnChanged += looks[i].character != 0;
                    const bool restore = !backend.wholeCells || looks[i].character == 0;
                    const int32_t left = static_cast<int32_t>(i) % columns * renderer.cellWidth();
                    const int32_t top = static_cast<int32_t>(i) / columns * renderer.cellHeight();
                    for (int32_t y = top; y < top + renderer.cellHeight(); ++y) {
                        for (int32_t x = left; x < left + renderer.cellWidth(); ++x) {
                            wanted[backend.at(x, y)] = 1;
                            wantedRestores[backend.at(x, y)] = restore ? 1 : 0;
                        }
                    }
                }
                ASSERT_EQ(times, wanted);
                std::vector<int> restores(backend.window.size(), 0);
                for (const PixelRect& r : backend.restored) {
                    for (int32_t y = r.top; y < r.bottom; ++y) {
                        for (int32_t x = r.left; x < r.right; ++x) ++restores[backend.at(x, y)];
                    }
                }
                ASSERT_EQ(restores, wantedRestores);
                EXPECT_EQ(backend.draws, drawnChanged);
                // An unchanged frame does not even call the backend to present nothing.
                EXPECT_EQ(backend.presentCalls, changed > 0 ? 1 : 0);
            }
            shown = looks;
            full = false;
        }
    }
}

}  // namespace
}  // namespace bw
