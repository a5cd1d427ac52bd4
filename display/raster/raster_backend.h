// The text renderer's drawing operations over a 32-bit pixel buffer: FreeType glyphs
// blended into memory that a target shows (an X11 window, or nothing for a picture).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "display/cell_looks.h"
#include "display/raster/raster_font.h"
#include "display/render_backend.h"

namespace bw {

// Pixels are 0x00RRGGBB, the layout of a 24-bit TrueColor X image on a little-endian
// machine. ColorValue keeps red in the low byte, so the two are converted at the edges.
using RasterPixel = uint32_t;

constexpr RasterPixel rasterPixel(ColorValue color) {
    return (static_cast<RasterPixel>(redOf(color)) << 16) | (static_cast<RasterPixel>(greenOf(color)) << 8) |
           blueOf(color);
}
constexpr ColorValue colorOfPixel(RasterPixel pixel) {
    return rgbColor(static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel));
}

// A view of width x height pixels, stride pixels from one row to the next.
struct PixelImage {
    RasterPixel* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;

    RasterPixel* row(int32_t y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
};

// Where a raster backend's pixels live and go.
class RasterTarget {
public:
    virtual ~RasterTarget() = default;
    // The rectangle the surface covers, as a window's outer rectangle.
    virtual PixelRect outerRect() = 0;
    // Memory for the drawing buffer, kept until releaseBuffer or the next acquire. A target
    // that shows pixels can hand out memory it shares with the display.
    virtual PixelImage acquireBuffer(int32_t width, int32_t height) = 0;
    virtual void releaseBuffer() = 0;
    // Shows these rectangles of the drawing buffer; they are clipped to it and not empty.
    virtual void show(std::span<const PixelRect> rects) = 0;
    // Copies what lies behind the window into the image; false when nothing does.
    virtual bool snapshotBehind(const PixelImage& into) {
        (void)into;
        return false;
    }
};

// Pixels in memory that nobody sees: a picture to be written to a file, a test's surface.
class MemoryTarget : public RasterTarget {
public:
    MemoryTarget(int32_t width, int32_t height) : width_(width), height_(height) {}
    void setSize(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
    }
    PixelRect outerRect() override { return PixelRect{0, 0, width_ - 1, height_ - 1}; }
    PixelImage acquireBuffer(int32_t width, int32_t height) override;
    void releaseBuffer() override { std::vector<RasterPixel>().swap(pixels_); }
    void show(std::span<const PixelRect> rects) override { shown_.assign(rects.begin(), rects.end()); }
    // The rectangles of the last show.
    const std::vector<PixelRect>& shown() const { return shown_; }

private:
    int32_t width_;
    int32_t height_;
    std::vector<RasterPixel> pixels_;
    std::vector<PixelRect> shown_;
};

class RasterBackend : public RenderBackend {
public:
    // The font and the target must outlive the backend.
    RasterBackend(RasterFont& font, RasterTarget& target) : font_(font), target_(target) {}
    ~RasterBackend() override { releaseAll(); }
    RasterBackend(const RasterBackend&) = delete;
    RasterBackend& operator=(const RasterBackend&) = delete;

    // The target's rectangle, cut to the surface ceiling.
    PixelRect windowOuterRect() override;
    TextExtent makeFontAndMeasure(int32_t height) override;
    void deleteFont() override { sized_.reset(); }
    void createBuffers(int32_t width, int32_t height) override;
    void fillBackground(ColorValue color) override;
    bool snapshotParent() override;
    void copyBackgroundToDrawing() override;
    void setTextColor(ColorValue color) override { ink_ = rasterPixel(color); }
    // Over a plain background each character in each colour is drawn once, over that
    // background, and its cell copied wherever it comes back; so every cell is painted
    // whole. Over a snapshot the glyph is blended into what lies under it.
    void drawCell(uint8_t character, const PixelRect& cell) override;
    bool paintsWholeCells() const override { return backgroundPicture_.empty(); }
    void present() override;
    void restoreBackground(const PixelRect& rect) override;
    void presentRects(std::span<const PixelRect> rects) override;
    void releaseAll() override;
    ColorValue pixel(int32_t x, int32_t y) const override;

    // The drawing buffer: after a present, the picture on screen.
    const PixelImage& drawing() const { return drawing_; }
    // The next present shows the whole surface, whatever the renderer asks for (after the
    // window was uncovered and lost its picture).
    void invalidateScreen() { showAll_ = true; }
    // The drawing goes on in other memory of the same size that holds the same picture: a
    // target that draws straight into the buffer it shows next hands over a caught-up one.
    void moveDrawing(const PixelImage& image) {
        if (image.pixels && image.width == drawing_.width && image.height == drawing_.height) drawing_ = image;
    }

private:
    // The rectangle inside the surface, or an empty one.
    PixelRect clip(const PixelRect& rect) const;
    // Blends the glyph placed in cell into image, within area (inside both).
    void blendGlyph(const PixelImage& image, uint8_t character, const PixelRect& cell, const PixelRect& area);
    // The cell's picture copied from the looks, drawn there first if new; false when the
    // looks are full or the cell is not whole.
    bool copyLook(uint8_t character, const PixelRect& cell);
    // The looks hold pictures over the background as it is now; a new one forgets them.
    void forgetLooks() { looks_.reset(0, 0); }

    RasterFont& font_;
    RasterTarget& target_;
    std::unique_ptr<SizedFont> sized_;
    PixelImage drawing_;
    // The picture behind the text: one colour unless a snapshot filled a whole buffer,
    // which spares a surface-sized copy in the common case of a plain background.
    RasterPixel backgroundColor_ = 0;
    std::vector<RasterPixel> backgroundPicture_;
    RasterPixel ink_ = 0xFFFFFF;
    // Keyed by character; at most 8 MiB of pixels, past which new looks are blended.
    static constexpr size_t kMaxLookPixels = size_t{2} << 20;
    CellLooks looks_{256, kMaxLookPixels};
    bool showAll_ = false;
    std::vector<PixelRect> clipped_;
};

}  // namespace bw
