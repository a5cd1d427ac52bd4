/*
 * Draws text cells into a 32-bit pixel buffer lent by a target, then hands rectangles of that
 * buffer back to be shown. A cell is drawn only once a buffer exists and a font has been sized.
 * Whether a background picture is held decides the path: without one, finished cells are cached
 * and copied; with one, glyphs are blended straight onto the buffer. A new background colour, font
 * size or buffer drops the cached cells, since they hold background and glyph together.
 */
#include "display/raster/raster_backend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "display/surface_limits.h"

namespace bw {
namespace {

// dst + (src - dst) * coverage / 255 per channel, rounded; full coverage gives src exactly.
inline RasterPixel blend(RasterPixel dst, RasterPixel src, uint32_t coverage) {
    const uint32_t inverse = 255 - coverage;
    // Red and blue share one word, 16 bits apart. The weights add up to 255, so a lane reaches at
    // most 255 * 255 + 128 = 65153 and cannot carry into its neighbour. Source 255 over 0 at
    // coverage 128 gives 32768 after rounding, then (32768 + 128) >> 8 = 128.
    const uint32_t rb = ((src & 0xFF00FFu) * coverage + (dst & 0xFF00FFu) * inverse + 0x800080u);
    const uint32_t g = ((src & 0x00FF00u) * coverage + (dst & 0x00FF00u) * inverse + 0x008000u);
    // Dividing by 255 as (x + (x >> 8)) >> 8 on both lanes at once stays exact for these sums.
    const uint32_t rbDiv = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    const uint32_t gDiv = ((g + ((g >> 8) & 0x00FF00u)) >> 8) & 0x00FF00u;
    return rbDiv | gDiv;
}

// The first row filled, the others copied from it: the library's copy is far faster than
// a plain fill loop as the compiler builds it here.
void fillRect(const PixelImage& image, const PixelRect& rect, RasterPixel value) {
    // Must come before the width is cast: an inverted rectangle would turn into a huge size_t.
    if (rect.top >= rect.bottom || rect.left >= rect.right) return;
    RasterPixel* first = image.row(rect.top) + rect.left;
    const size_t width = static_cast<size_t>(rect.right - rect.left);
    std::fill(first, first + width, value);
    for (int32_t y = rect.top + 1; y < rect.bottom; ++y) std::memcpy(image.row(y) + rect.left, first, width * sizeof(RasterPixel));
}

}  // namespace

PixelImage MemoryTarget::acquireBuffer(int32_t width, int32_t height) {
    // Every pixel is zeroed, and the returned view points into this vector, so the next acquire or
    // release ends its validity.
    pixels_.assign(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)), 0);
    return PixelImage{pixels_.data(), width, height, width};
}

PixelRect RasterBackend::windowOuterRect() {
    PixelRect outer = target_.outerRect();
    const auto extent = [](int32_t low, int32_t high) {
        // Right and bottom are inclusive here, hence the + 1: edges 0 and 1919 span 1920 pixels.
        // The difference is taken in 64 bits because two int32 edges can lie further apart than an
        // int32 holds.
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{high} - low + 1, 0, INT32_MAX));
    };
    const SurfaceSize drawn = surfaceWithinCeiling(extent(outer.left, outer.right), extent(outer.top, outer.bottom));
    // The minimum lets the ceiling shrink the rectangle but never grow it; the top left corner
    // stays put.
    outer.right = static_cast<int32_t>(std::min<int64_t>(outer.right, int64_t{outer.left} + drawn.width - 1));
    outer.bottom = static_cast<int32_t>(std::min<int64_t>(outer.bottom, int64_t{outer.top} + drawn.height - 1));
    return outer;
}

TextExtent RasterBackend::makeFontAndMeasure(int32_t height) {
    forgetLooks();
    sized_ = font_.sized(height);
    // As GetTextExtentPoint32 reports it: the advance of "O" and the line height.
    return TextExtent{sized_->advance('O'), sized_->height()};
}

void RasterBackend::createBuffers(int32_t width, int32_t height) {
    drawing_ = target_.acquireBuffer(std::max(width, 0), std::max(height, 0));
    // Without memory the size goes back to zero too, so clip returns nothing and no later call
    // touches a row.
    if (!drawing_.pixels) drawing_ = PixelImage{};
    // A held picture is indexed by the drawing's width, so it cannot outlive a change of buffer.
    backgroundPicture_.clear();
    forgetLooks();
    showAll_ = true;
}

void RasterBackend::fillBackground(ColorValue color) {
    forgetLooks();
    backgroundColor_ = rasterPixel(color);
    // Swapping frees the memory, where clear would keep the capacity. The drawing itself stays as
    // it is until the background is copied or restored into it.
    std::vector<RasterPixel>().swap(backgroundPicture_);
}

bool RasterBackend::snapshotParent() {
    if (drawing_.width == 0 || drawing_.height == 0) return false;
    // Filled with the plain colour first, so pixels the target leaves unwritten still have a
    // background. The member is replaced only on success; a failed snapshot keeps the former
    // background.
    std::vector<RasterPixel> picture(static_cast<size_t>(drawing_.width) * static_cast<size_t>(drawing_.height),
                                     backgroundColor_);
    if (!target_.snapshotBehind(PixelImage{picture.data(), drawing_.width, drawing_.height, drawing_.width})) {
        return false;
    }
    backgroundPicture_ = std::move(picture);
    return true;
}

PixelRect RasterBackend::clip(const PixelRect& rect) const {
    PixelRect c{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, drawing_.width),
                std::min(rect.bottom, drawing_.height)};
    // Any empty result becomes all zeros, which is why callers need to compare only left and
    // right.
    if (c.left >= c.right || c.top >= c.bottom) return PixelRect{};
    return c;
}

void RasterBackend::copyBackgroundToDrawing() { restoreBackground(PixelRect{0, 0, drawing_.width, drawing_.height}); }

void RasterBackend::restoreBackground(const PixelRect& rect) {
    const PixelRect c = clip(rect);
    if (c.left == c.right) return;
    if (backgroundPicture_.empty()) {
        fillRect(drawing_, c, backgroundColor_);
        return;
    }
    const size_t count = static_cast<size_t>(c.right - c.left);
    for (int32_t y = c.top; y < c.bottom; ++y) {
        // The picture's rows are packed at the drawing's width while the drawing has its own
        // stride, so the rows are copied one by one.
        const RasterPixel* source = backgroundPicture_.data() + static_cast<size_t>(y) * drawing_.width + c.left;
        std::memcpy(drawing_.row(y) + c.left, source, count * sizeof(RasterPixel));
    }
}

void RasterBackend::drawCell(uint8_t character, const PixelRect& cell) {
    if (!sized_ || !drawing_.pixels) return;
    const PixelRect area = clip(cell);
    if (area.left == area.right) return;
    // Nothing is erased on this path: an earlier glyph shows through unless the cell's background
    // was restored first.
    if (!backgroundPicture_.empty()) {
        blendGlyph(drawing_, character, cell, area);
        return;
    }
    if (copyLook(character, cell)) return;
    // Paints the same picture without the cache. The glyph is placed by the full cell and only
    // clipped to the visible area, so a cut cell keeps its glyph in position.
    fillRect(drawing_, area, backgroundColor_);
    blendGlyph(drawing_, character, cell, area);
}

bool RasterBackend::copyLook(uint8_t character, const PixelRect& cell) {
    const int32_t width = cell.right - cell.left;
    const int32_t height = cell.bottom - cell.top;
    // A cell cut by the surface's edge would place its glyph otherwise than a whole one.
    if (cell.left < 0 || cell.top < 0 || cell.right > drawing_.width || cell.bottom > drawing_.height) return false;
    // The cache holds one cell size at a time; cells of alternating sizes would empty it at each
    // change.
    if (width != looks_.cellWidth() || height != looks_.cellHeight()) looks_.reset(width, height);
    const CellLooks::Place place = looks_.find(ink_, character);
    if (place.offset == CellLooks::kNoPlace) return false;
    const PixelImage look{looks_.pixels() + place.offset, width, height, width};
    // A fresh place holds no picture yet. It is drawn at origin 0, which works for any position
    // because the glyph's offset depends only on the cell's size.
    if (place.fresh) {
        const PixelRect whole{0, 0, width, height};
        fillRect(look, whole, backgroundColor_);
        blendGlyph(look, character, whole, whole);
    }
    const size_t bytes = static_cast<size_t>(width) * sizeof(RasterPixel);
    for (int32_t y = 0; y < height; ++y) std::memcpy(drawing_.row(cell.top + y) + cell.left, look.row(y), bytes);
    return true;
}

// Placed as DrawText with DT_CENTER | DT_VCENTER | DT_SINGLELINE places one character:
// the advance centred across the cell, the line centred down it, and clipped to the cell.
void RasterBackend::blendGlyph(const PixelImage& image, uint8_t character, const PixelRect& cell,
                               const PixelRect& area) {
    const GlyphImage& glyph = sized_->glyph(character);
    // Blank characters and glyphs that failed to render end here, leaving just the background.
    if (glyph.coverage.empty()) return;

    // A cell 10 wide at 20 with an advance of 7 puts the pen at 20 + 3 / 2 = 21. An advance of 13
    // gives -3 / 2 = -1, so the pen starts at 19 and the overhang is clipped.
    const int32_t penX = cell.left + (cell.right - cell.left - sized_->advance(character)) / 2;
    const int32_t lineTop = cell.top + (cell.bottom - cell.top - sized_->height()) / 2;
    const int32_t glyphLeft = penX + glyph.left;
    const int32_t glyphTop = lineTop + sized_->ascent() - glyph.top;

    const int32_t x0 = std::max(area.left, glyphLeft);
    const int32_t x1 = std::min(area.right, glyphLeft + glyph.width);
    const int32_t y0 = std::max(area.top, glyphTop);
    const int32_t y1 = std::min(area.bottom, glyphTop + glyph.rows);
    const RasterPixel ink = ink_;
    for (int32_t y = y0; y < y1; ++y) {
        // Shifted by glyphLeft so that coverage and row take the same x: x equal to glyphLeft
        // reads the first byte of the glyph's row.
        const uint8_t* coverage =
            glyph.coverage.data() + static_cast<size_t>(y - glyphTop) * static_cast<size_t>(glyph.width) - glyphLeft;
        RasterPixel* row = image.row(y);
        for (int32_t x = x0; x < x1; ++x) {
            const uint32_t a = coverage[x];
            if (a == 0) continue;
            row[x] = a == 255 ? ink : blend(row[x], ink, a);
        }
    }
}

void RasterBackend::present() {
    const PixelRect whole{0, 0, drawing_.width, drawing_.height};
    presentRects(std::span<const PixelRect>(&whole, 1));
}

void RasterBackend::presentRects(std::span<const PixelRect> rects) {
    if (!drawing_.pixels) return;
    clipped_.clear();
    // A pending full show replaces the requested rectangles, even an empty list, and is used up by
    // it. Without a buffer the flag stays set for a later present.
    if (showAll_) {
        clipped_.push_back(PixelRect{0, 0, drawing_.width, drawing_.height});
        showAll_ = false;
    } else {
        for (const PixelRect& rect : rects) {
            const PixelRect c = clip(rect);
            if (c.left != c.right) clipped_.push_back(c);
        }
    }
    if (!clipped_.empty()) target_.show(clipped_);
}

void RasterBackend::releaseAll() {
    sized_.reset();
    forgetLooks();
    // The pixel pointer tells whether a buffer is held; it is cleared right after, so a second
    // call, such as the destructor's, does not release twice.
    if (drawing_.pixels) target_.releaseBuffer();
    drawing_ = PixelImage{};
    std::vector<RasterPixel>().swap(backgroundPicture_);
    std::vector<PixelRect>().swap(clipped_);
}

ColorValue RasterBackend::pixel(int32_t x, int32_t y) const {
    // Reads the background, never the drawn text. Positions outside the picture give the plain
    // colour.
    if (backgroundPicture_.empty() || x < 0 || y < 0 || x >= drawing_.width || y >= drawing_.height) {
        return colorOfPixel(backgroundColor_);
    }
    return colorOfPixel(backgroundPicture_[static_cast<size_t>(y) * drawing_.width + x]);
}

}  // namespace bw
