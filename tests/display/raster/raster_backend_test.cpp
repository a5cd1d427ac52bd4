#include "display/raster/raster_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "aquarium/aquarium.h"
#include "display/palette.h"
#include "display/surface_limits.h"
#include "display/text_renderer.h"
#include "engine/random.h"
#include "engine/scene.h"

namespace bw {
namespace {

// Installed by fonts-dejavu-core, so the pixels do not depend on the machine's other fonts.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::unique_ptr<RasterFont> pinnedFont() {
    std::string error;
    std::unique_ptr<RasterFont> font = RasterFont::open(kFontFile, error);
    EXPECT_TRUE(font) << error;
    return font;
}

// The inked pixels of an image: those that differ from the background.
struct Ink {
    int32_t count = 0;
    PixelRect box{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
};

Ink inkOf(const PixelImage& image, RasterPixel background) {
    Ink ink;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            if (image.row(y)[x] == background) continue;
            ++ink.count;
            ink.box.left = std::min(ink.box.left, x);
            ink.box.top = std::min(ink.box.top, y);
            ink.box.right = std::max(ink.box.right, x + 1);
            ink.box.bottom = std::max(ink.box.bottom, y + 1);
        }
    }
    return ink;
}

// A target that also keeps the picture a window would show: only the rectangles it was
// given are copied from the drawing buffer to the screen.
class ScreenTarget : public MemoryTarget {
public:
    using MemoryTarget::MemoryTarget;
    PixelImage acquireBuffer(int32_t width, int32_t height) override {
        drawing_ = MemoryTarget::acquireBuffer(width, height);
        screen.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xABCDEF);
        return drawing_;
    }
    void show(std::span<const PixelRect> rects) override {
        MemoryTarget::show(rects);
        for (const PixelRect& r : rects) {
            for (int32_t y = r.top; y < r.bottom; ++y) {
                std::copy(drawing_.row(y) + r.left, drawing_.row(y) + r.right,
                          screen.begin() + static_cast<ptrdiff_t>(y) * drawing_.width + r.left);
            }
        }
        if (onShow) onShow();
    }
    bool snapshotBehind(const PixelImage& into) override {
        if (behind == 0) return false;
        for (int32_t y = 0; y < into.height; ++y) {
            for (int32_t x = 0; x < into.width; ++x) into.row(y)[x] = behind + static_cast<RasterPixel>(x % 7);
        }
        return true;
    }

    std::vector<RasterPixel> screen;
    RasterPixel behind = 0;  // non-zero: a parent picture to snapshot
    std::function<void()> onShow;

private:
    PixelImage drawing_;
};

class RasterBackendTest : public ::testing::Test {
protected:
    void start(int32_t width, int32_t height, int32_t fontHeight = 16) {
        target.setSize(width, height);
        backend.makeFontAndMeasure(fontHeight);
        backend.createBuffers(width, height);
        backend.fillBackground(BackgroundColor);
        backend.copyBackgroundToDrawing();
    }

    std::unique_ptr<RasterFont> font = pinnedFont();
    ScreenTarget target{0, 0};
    RasterBackend backend{*font, target};
};

TEST_F(RasterBackendTest, MeasuresOAsAWindowsFontOfTheSameHeight) {
    // The bold Swiss font Wine picks for the Windows saver measures 12 x 16 at height 16.
    const TextExtent at16 = backend.makeFontAndMeasure(16);
    EXPECT_EQ(at16.width, 12);
    EXPECT_EQ(at16.height, 16);
    for (int32_t height : {6, 11, 16, 40, 100}) {
        const TextExtent extent = backend.makeFontAndMeasure(height);
        EXPECT_EQ(extent.height, height);
        // "O" is a little narrower than high in every sans face.
        EXPECT_GT(extent.width, height / 2) << height;
        EXPECT_LE(extent.width, height) << height;
    }
}

TEST_F(RasterBackendTest, CentresEachGlyphInItsCellAndDrawsNothingOutside) {
    start(120, 64);
    backend.setTextColor(rgbColor(255, 255, 255));
    struct Case {
        char character;
        PixelRect cell;
    };
    // Narrow, wide, tall and low glyphs, in cells of the font's size.
    for (const Case& c : {Case{'O', {24, 16, 36, 32}}, Case{'|', {48, 16, 60, 32}}, Case{'W', {60, 32, 72, 48}},
                          Case{'_', {0, 48, 12, 64}}, Case{'^', {108, 0, 120, 16}}, Case{'@', {84, 16, 96, 32}}}) {
        backend.copyBackgroundToDrawing();
        backend.drawCell(static_cast<uint8_t>(c.character), c.cell);
        const Ink ink = inkOf(backend.drawing(), 0);
        ASSERT_GT(ink.count, 0) << c.character;
        EXPECT_GE(ink.box.left, c.cell.left) << c.character;
        EXPECT_GE(ink.box.top, c.cell.top) << c.character;
        EXPECT_LE(ink.box.right, c.cell.right) << c.character;
        EXPECT_LE(ink.box.bottom, c.cell.bottom) << c.character;
        // Symmetric glyphs sit in the middle of the cell, give or take the odd pixel.
        if (c.character == 'O' || c.character == '|' || c.character == '^') {
            const int32_t leftGap = ink.box.left - c.cell.left;
            const int32_t rightGap = c.cell.right - ink.box.right;
            EXPECT_LE(std::abs(leftGap - rightGap), 2) << c.character;
        }
    }
    // "_" lies low in its cell, "^" high: the line is placed by the font's baseline.
    backend.copyBackgroundToDrawing();
    backend.drawCell('_', PixelRect{0, 48, 12, 64});
    EXPECT_GE(inkOf(backend.drawing(), 0).box.top, 48 + 10);
    backend.copyBackgroundToDrawing();
    backend.drawCell('^', PixelRect{108, 0, 120, 16});
    EXPECT_LE(inkOf(backend.drawing(), 0).box.bottom, 8);
}

TEST_F(RasterBackendTest, InkIsThePaletteColourBlendedOverTheBackground) {
    start(48, 32);
    for (const ColorValue color : {rgbColor(0x18, 0xB4, 0xB4), rgbColor(255, 92, 92), rgbColor(0, 0, 255)}) {
        backend.copyBackgroundToDrawing();
        backend.setTextColor(color);
        backend.drawCell('#', PixelRect{0, 0, 12, 16});
        const RasterPixel ink = rasterPixel(color);
        int32_t full = 0;
        const PixelImage& image = backend.drawing();
        for (int32_t y = 0; y < 16; ++y) {
            for (int32_t x = 0; x < 12; ++x) {
                const RasterPixel p = image.row(y)[x];
                if (p == ink) ++full;
                // Partly covered pixels lie between black and the ink, channel by channel,
                // with the ink's proportions (up to rounding).
                for (int shift : {0, 8, 16}) EXPECT_LE((p >> shift) & 0xFF, (ink >> shift) & 0xFF);
            }
        }
        EXPECT_GT(full, 4) << "a bold '#' has fully covered pixels";
    }
}

TEST_F(RasterBackendTest, ClipsCellsAtTheBufferEdges) {
    start(30, 20);
    backend.setTextColor(rgbColor(255, 255, 0));
    // Cells hanging over each edge and one wholly outside: the buffer's ends are never
    // passed (the sanitizer build would see it) and ink stays in the visible part.
    for (const PixelRect cell : {PixelRect{-6, -8, 6, 8}, PixelRect{24, 12, 36, 28}, PixelRect{-20, 0, -8, 16},
                                 PixelRect{30, 20, 42, 36}, PixelRect{10, -16, 22, 0}}) {
        backend.drawCell('M', cell);
        backend.drawCell('@', cell);
    }
    const Ink ink = inkOf(backend.drawing(), 0);
    EXPECT_GT(ink.count, 0);
    EXPECT_LE(ink.box.right, 30);
    EXPECT_LE(ink.box.bottom, 20);

    // A glyph wider than its cell is cut at the cell's sides.
    backend.copyBackgroundToDrawing();
    backend.drawCell('W', PixelRect{12, 2, 16, 18});
    const Ink cut = inkOf(backend.drawing(), 0);
    EXPECT_GE(cut.box.left, 12);
    EXPECT_LE(cut.box.right, 16);
}

// A parent of one colour: a backend over its snapshot blends every glyph afresh, the
// reference for the looks that a backend over a plain background draws once and copies.
class UniformParent : public MemoryTarget {
public:
    UniformParent(int32_t width, int32_t height, RasterPixel color) : MemoryTarget(width, height), color_(color) {}
    bool snapshotBehind(const PixelImage& into) override {
        for (int32_t y = 0; y < into.height; ++y) std::fill(into.row(y), into.row(y) + into.width, color_);
        return true;
    }

private:
    RasterPixel color_;
};

// The pixels of a cell drawn alone over a plain colour by blending.
std::vector<RasterPixel> blendedCell(RasterFont& font, int32_t fontHeight, ColorValue background, ColorValue ink,
                                     uint8_t character, int32_t width, int32_t height) {
    UniformParent parent(width, height, rasterPixel(background));
    RasterBackend reference(font, parent);
    reference.makeFontAndMeasure(fontHeight);
    reference.createBuffers(width, height);
    reference.fillBackground(background);
    EXPECT_TRUE(reference.snapshotParent());
    EXPECT_FALSE(reference.paintsWholeCells());
    reference.copyBackgroundToDrawing();
    reference.setTextColor(ink);
    reference.drawCell(character, PixelRect{0, 0, width, height});
    return std::vector<RasterPixel>(reference.drawing().pixels, reference.drawing().pixels + width * height);
}

std::vector<RasterPixel> cellPixels(const PixelImage& image, const PixelRect& cell) {
    std::vector<RasterPixel> pixels;
    for (int32_t y = cell.top; y < cell.bottom; ++y) pixels.insert(pixels.end(), image.row(y) + cell.left, image.row(y) + cell.right);
    return pixels;
}

TEST_F(RasterBackendTest, ACellCopiedFromItsLookEqualsItsGlyphBlendedOverThePlainBackground) {
    start(120, 64);
    EXPECT_TRUE(backend.paintsWholeCells());
    const ColorValue inks[] = {rgbColor(255, 255, 255), rgbColor(0x18, 0xB4, 0xB4), rgbColor(0xAA, 0x32, 0x32)};
    for (const ColorValue ink : inks) {
        for (int character = '!'; character <= '~'; ++character) {
            backend.setTextColor(ink);
            // Over a cell holding something else: a look paints its cell whole.
            const PixelRect cell{12 * (character % 10), 16 * (character % 4), 12 * (character % 10) + 12,
                                 16 * (character % 4) + 16};
            backend.drawCell('#', cell);
            backend.drawCell(static_cast<uint8_t>(character), cell);
            const std::vector<RasterPixel> wanted =
                blendedCell(*font, 16, BackgroundColor, ink, static_cast<uint8_t>(character), 12, 16);
            ASSERT_EQ(cellPixels(backend.drawing(), cell), wanted) << static_cast<char>(character);
        }
    }

    // A new font, or a new background colour, draws the looks anew though the cell's size
    // stays the same.
    backend.makeFontAndMeasure(10);
    backend.setTextColor(inks[1]);
    backend.drawCell('A', PixelRect{0, 0, 12, 16});
    EXPECT_EQ(cellPixels(backend.drawing(), PixelRect{0, 0, 12, 16}), blendedCell(*font, 10, BackgroundColor, inks[1], 'A', 12, 16));
    const ColorValue navy = rgbColor(0, 0, 0x40);
    backend.fillBackground(navy);
    backend.drawCell('A', PixelRect{0, 0, 12, 16});
    EXPECT_EQ(cellPixels(backend.drawing(), PixelRect{0, 0, 12, 16}), blendedCell(*font, 10, navy, inks[1], 'A', 12, 16));
    // Cells of another size get looks of their own.
    backend.drawCell('A', PixelRect{20, 0, 30, 20});
    EXPECT_EQ(cellPixels(backend.drawing(), PixelRect{20, 0, 30, 20}), blendedCell(*font, 10, navy, inks[1], 'A', 10, 20));
}

TEST_F(RasterBackendTest, RestoresTheBackgroundOnlyWithinTheRectangle) {
    start(40, 32);
    backend.setTextColor(rgbColor(255, 255, 255));
    for (int32_t x = 0; x < 40; x += 10) backend.drawCell('#', PixelRect{x, 0, x + 10, 16});
    const std::vector<RasterPixel> before(backend.drawing().pixels, backend.drawing().pixels + 40 * 32);

    backend.restoreBackground(PixelRect{10, 0, 20, 16});
    backend.restoreBackground(PixelRect{35, -5, 60, 4});  // reaches past the edges
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            const bool restored = (x >= 10 && x < 20 && y < 16) || (x >= 35 && y < 4);
            const RasterPixel p = backend.drawing().row(y)[x];
            EXPECT_EQ(p, restored ? 0u : before[static_cast<size_t>(y) * 40 + x]) << x << "," << y;
        }
    }
}

TEST_F(RasterBackendTest, RestoresASnapshotPictureAndSamplesIt) {
    target.behind = 0x204060;
    target.setSize(20, 10);
    backend.makeFontAndMeasure(8);
    backend.createBuffers(20, 10);
    backend.fillBackground(BackgroundColor);
    ASSERT_TRUE(backend.snapshotParent());
    EXPECT_EQ(backend.pixel(3, 2), colorOfPixel(0x204060 + 3));
    backend.copyBackgroundToDrawing();
    backend.setTextColor(rgbColor(255, 255, 255));
    backend.drawCell('#', PixelRect{0, 0, 20, 10});
    backend.restoreBackground(PixelRect{5, 0, 9, 10});
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 5; x < 9; ++x) EXPECT_EQ(backend.drawing().row(y)[x], 0x204060u + x % 7);
    }
}

TEST_F(RasterBackendTest, PresentsOnlyTheClippedRectanglesUnlessTheScreenWasLost) {
    start(50, 40);
    target.show({});
    // The first present after the buffers were made shows everything.
    const PixelRect first{1, 1, 2, 2};
    backend.presentRects(std::span<const PixelRect>(&first, 1));
    ASSERT_EQ(target.shown().size(), 1u);
    EXPECT_EQ(target.shown()[0].right, 50);
    EXPECT_EQ(target.shown()[0].bottom, 40);

    const std::vector<PixelRect> rects = {{-4, -4, 10, 10}, {45, 30, 70, 90}, {60, 0, 70, 10}, {5, 5, 5, 9}};
    backend.presentRects(rects);
    ASSERT_EQ(target.shown().size(), 2u);
    EXPECT_EQ(target.shown()[0].left, 0);
    EXPECT_EQ(target.shown()[0].top, 0);
    EXPECT_EQ(target.shown()[0].right, 10);
    EXPECT_EQ(target.shown()[1].right, 50);
    EXPECT_EQ(target.shown()[1].bottom, 40);

    backend.invalidateScreen();
    backend.presentRects(rects);
    ASSERT_EQ(target.shown().size(), 1u);
    EXPECT_EQ(target.shown()[0].right, 50);
}

// Draws a grid whole on a fresh surface, as the first frame after a start is drawn, each
// glyph blended anew over a background of one colour (no looks kept).
std::vector<RasterPixel> fullRedraw(RasterFont& font, const TextRenderer& renderer, const CellGrid& grid,
                                    const Palette& palette) {
    UniformParent target(renderer.surfaceWidth(), renderer.surfaceHeight(), rasterPixel(BackgroundColor));
    RasterBackend backend(font, target);
    backend.makeFontAndMeasure(renderer.fontHeight());
    backend.createBuffers(renderer.surfaceWidth(), renderer.surfaceHeight());
    backend.fillBackground(BackgroundColor);
    backend.snapshotParent();
    backend.copyBackgroundToDrawing();
    for (int32_t row = 0; row < renderer.rows(); ++row) {
        for (int32_t column = 0; column < renderer.columns(); ++column) {
            const size_t i = static_cast<size_t>(row) * static_cast<size_t>(grid.columns) + static_cast<size_t>(column);
            if (grid.chars[i] == 0 || grid.chars[i] == ' ') continue;
            backend.setTextColor(palette[static_cast<size_t>(grid.colors[i]) & 0xF]);
            const int32_t left = column * renderer.cellWidth();
            const int32_t top = row * renderer.cellHeight();
            backend.drawCell(grid.chars[i], PixelRect{left, top, left + renderer.cellWidth(), top + renderer.cellHeight()});
        }
    }
    const PixelImage& image = backend.drawing();
    return std::vector<RasterPixel>(image.pixels, image.pixels + static_cast<ptrdiff_t>(image.width) * image.height);
}

// Compares what the window shows with a full redraw after every frame it presents.
class CheckingRenderer : public TextRenderer {
public:
    CheckingRenderer(RasterFont& font, RasterBackend& backend, ScreenTarget& target, AquariumView aquarium)
        : TextRenderer(backend, aquarium), font_(font), target_(target), aquarium_(aquarium) {}
    void drawGridAndPresent() override {
        const CellGrid presented = aquarium_.grid;
        TextRenderer::drawGridAndPresent();
        ++frames;
        if (fullRedraw(font_, *this, presented, aquarium_.palette) != target_.screen) ++mismatches;
    }
    int frames = 0;
    int mismatches = 0;

private:
    RasterFont& font_;
    ScreenTarget& target_;
    AquariumView aquarium_;
};

// Only the presented rectangles ever reach the window; after every frame of a running
// aquarium, the window must still equal a full redraw of that frame.
// A surface of any size that allocates nothing: it only records the buffer asked for.
class SizeOnlyTarget : public RasterTarget {
public:
    explicit SizeOnlyTarget(PixelRect outer) : outer_(outer) {}
    PixelRect outerRect() override { return outer_; }
    PixelImage acquireBuffer(int32_t width, int32_t height) override {
        asked = SurfaceSize{width, height};
        return PixelImage{};
    }
    void releaseBuffer() override {}
    void show(std::span<const PixelRect>) override {}
    SurfaceSize asked;

private:
    PixelRect outer_;
};

TEST(RasterCeiling, ASurfaceBeyondTheCeilingIsDrawnInThePartThatFits) {
    const struct {
        PixelRect outer;
        SurfaceSize drawn;
    } cases[] = {
        {{0, 0, 7679, 4319}, {7680, 4320}},              // 8K itself
        {{0, 0, 32766, 32766}, {16384, 2025}},           // the largest X window
        {{0, 0, 23999, 23999}, {16384, 2025}},
        {{0, 0, 19999, 99}, {16384, 100}},               // a side beyond 16384
        {{0, 0, 99, 39999}, {100, 16384}},
        {{0, 0, 7680, 4319}, {7681, 4319}},              // one column more costs a row
        {{10, 20, 10 + 8000 - 1, 20 + 8000 - 1}, {8000, 4147}},
        {{0, 0, -1, -1}, {0, 0}},                        // a window that is gone
    };
    const std::unique_ptr<RasterFont> font = pinnedFont();
    for (const auto& c : cases) {
        SizeOnlyTarget target(c.outer);
        Aquarium aquarium;
        RasterBackend backend(*font, target);
        TextRenderer renderer(backend, aquarium.view());
        renderer.startRenderer(false);
        EXPECT_EQ(target.asked, c.drawn) << c.outer.right + 1 << "x" << c.outer.bottom + 1;
        EXPECT_LE(int64_t{target.asked.width} * target.asked.height, kMaxSurfacePixels);
        renderer.stopRenderer();
    }
}

// Runs the check from another working folder, and comes back.
void fromFolder(const char* folder, const std::function<void()>& check) {
    char* saved = ::getcwd(nullptr, 0);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(::chdir(folder), 0);
    check();
    ASSERT_EQ(::chdir(saved), 0);
    std::free(saved);
}

TEST(RasterFont, AFontFileIsFoundByAnAbsoluteOrARelativePath) {
    const std::string_view absolute = kFontFile;
    struct Case {
        const char* folder;
        std::string path;
    };
    const Case cases[] = {
        {"/usr/share/fonts", std::string("../fonts/truetype/dejavu/") + std::string(absolute.substr(absolute.rfind('/') + 1))},
        {"/usr/share/fonts/truetype", "./dejavu/DejaVuSans-Bold.ttf"},
        {"/usr/share/fonts/truetype/dejavu", "DejaVuSans-Bold.ttf"},
        {"/tmp", std::string(absolute)},
    };
    for (const Case& c : cases) {
        fromFolder(c.folder, [&] {
            std::string error;
            const std::optional<FontLocation> location = locateFont(c.path, error);
            ASSERT_TRUE(location) << c.path << ": " << error;
            EXPECT_EQ(location->file, c.path);
            EXPECT_TRUE(RasterFont::open(c.path, error)) << c.path << ": " << error;
        });
    }
    // A path that leads nowhere says so; a pattern is still a pattern.
    std::string error;
    EXPECT_FALSE(locateFont("../no-such-folder/a.ttf", error));
    EXPECT_NE(error.find("no such font file"), std::string::npos) << error;
    EXPECT_TRUE(locateFont("DejaVu Sans:style=Bold", error)) << error;
    // A huge pattern or path is quoted back cut short, in one line of its own length.
    for (const std::string& huge : {"/" + std::string(100000, 'a') + ".ttf", std::string(100000, 'b') + ":bold"}) {
        EXPECT_FALSE(RasterFont::open(huge, error));
        EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
        EXPECT_NE(error.find("(100005 bytes)"), std::string::npos) << error.substr(0, 300);
    }
}

TEST(RasterFrames, TheScreenEqualsAFullRedrawAfterEveryFrame) {
    const std::unique_ptr<RasterFont> font = pinnedFont();
    ASSERT_TRUE(font);
    Aquarium aquarium(seededRandomSource(11));
    const StartOptions start{.snapshotParent = false, .baseIntervalMs = 100, .configuredFishCount = 6,
                             .hideWater = false, .density = -1.0};

    ScreenTarget target(640, 400);
    RasterBackend backend(*font, target);
    CheckingRenderer presenter(*font, backend, target, aquarium.view());
    aquarium.start(presenter, start);
    for (int tick = 0; tick < 150; ++tick) aquarium.step();
    // A restart at another size draws in full again.
    aquarium.stop();
    target.setSize(500, 300);
    aquarium.start(presenter, start);
    for (int tick = 0; tick < 30; ++tick) aquarium.step();
    aquarium.stop();

    EXPECT_EQ(presenter.frames, 180);
    EXPECT_EQ(presenter.mismatches, 0);
}

}  // namespace
}  // namespace bw
