#include "display/text_renderer.h"

#include <algorithm>
#include <limits>

#include "display/palette.h"

namespace bw {
namespace {

// right - left + 1 in 64 bits: an extreme rectangle must not overflow, and a reversed
// one gives an empty surface instead of a negative size.
int32_t surfaceExtent(int32_t low, int32_t high) {
    const int64_t extent = static_cast<int64_t>(high) - static_cast<int64_t>(low) + 1;
    return static_cast<int32_t>(
        std::clamp<int64_t>(extent, 0, std::numeric_limits<int32_t>::max()));
}

// No colour value has bits 24-31 set, so the first drawn cell always sets its colour.
constexpr ColorValue kNoColor = 0xFFFFFFFFu;

}  // namespace

bool cellGridFitsIn32Bits(int32_t columns, int32_t rows) {
    if (columns < 0 || rows < 0) return false;
    const uint64_t bytes = static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows) * 4u;
    return bytes <= std::numeric_limits<uint32_t>::max();
}

TextRenderer::TextRenderer(RenderBackend& backend, CellGrid& grid) : backend_(backend), grid_(grid) {}

TextRenderer::~TextRenderer() { stopRenderer(); }

bool TextRenderer::startRenderer(bool snapshotParent) {
    if (started_) stopRenderer();
    resetPalette();

    const PixelRect outer = backend_.windowOuterRect();
    surfaceWidth_ = surfaceExtent(outer.left, outer.right);
    surfaceHeight_ = surfaceExtent(outer.top, outer.bottom);

    fitFont();

    backend_.createBuffers(surfaceWidth_, surfaceHeight_);
    backend_.fillBackground(BackgroundColor);

    // The brush, pen and fill stay black; only the palette follows a snapshot.
    ColorValue reference = BackgroundColor;
    if (snapshotParent && backend_.snapshotParent()) {
        reference = sampleBackgroundColor(backend_, surfaceWidth_, surfaceHeight_);
    }
    adjustPaletteContrast(reference);

    allocateGrid();
    backend_.copyBackgroundToDrawing();
    started_ = true;
    return true;
}

// Shrinks or grows one pixel of height at a time. The lock keeps the direction of the
// first step, so the loop cannot oscillate between two heights.
void TextRenderer::fitFont() {
    enum class Lock { none, shrink, grow };
    Lock lock = Lock::none;
    int32_t height = kStartFontHeight;
    for (;;) {
        const TextExtent extent = backend_.makeFontAndMeasure(height);
        cellWidth_ = std::max(extent.width, 1);
        cellHeight_ = std::max(extent.height, 1);
        columns_ = surfaceWidth_ / cellWidth_;
        rows_ = surfaceHeight_ / cellHeight_;

        const bool tooSmall = columns_ < kMinColumns || rows_ < kMinRows;
        const bool tooLarge = columns_ > kMaxColumns && rows_ > kMaxRows;
        if (tooSmall && height > kMinFontHeight && lock != Lock::grow) {
            backend_.deleteFont();
            lock = Lock::shrink;
            --height;
        } else if (tooLarge && height < kMaxFontHeight && lock != Lock::shrink) {
            backend_.deleteFont();
            lock = Lock::grow;
            ++height;
        } else {
            break;
        }
    }
    fontHeight_ = height;
}

void TextRenderer::allocateGrid() {
    if (!cellGridFitsIn32Bits(columns_, rows_)) {
        // Refused, not truncated: see the header.
        columns_ = 0;
        rows_ = 0;
    }
    // A fresh grid is all zero: every cell empty, every colour index 0.
    grid_.resize(columns_, rows_);
}

void TextRenderer::drawGridAndPresent() {
    if (!started_) return;
    const Palette& colors = palette();
    // Walk only the cells of the fitted grid that the shared grid really holds, so a grid
    // resized behind the renderer's back can neither be over-read nor drawn off-surface.
    const size_t stored = std::min(grid_.chars.size(), grid_.colors.size());
    const int32_t storedRows = grid_.columns > 0
        ? static_cast<int32_t>(std::min<size_t>(stored / static_cast<size_t>(grid_.columns),
                                                static_cast<size_t>(grid_.rows)))
        : 0;
    const int32_t walkRows = std::min(rows_, storedRows);
    const int32_t walkColumns = std::min(columns_, grid_.columns);
    ColorValue lastColor = kNoColor;
    for (int32_t row = 0; row < walkRows; ++row) {
        const size_t rowStart = static_cast<size_t>(row) * static_cast<size_t>(grid_.columns);
        for (int32_t column = 0; column < walkColumns; ++column) {
            const size_t i = rowStart + static_cast<size_t>(column);
            const uint8_t character = grid_.chars[i];
            if (character == 0 || character == ' ') continue;

            // An index outside 0..15 must not read past the palette; its low 4 bits keep it in.
            const ColorValue color = colors[static_cast<uint32_t>(grid_.colors[i]) & 0xFu];
            // Compared by value: two indexes sharing a colour need no change.
            if (color != lastColor) {
                backend_.setTextColor(color);
                lastColor = color;
            }
            const int32_t left = column * cellWidth_;
            const int32_t top = row * cellHeight_;
            backend_.drawCell(character, PixelRect{left, top, left + cellWidth_, top + cellHeight_});
        }
    }
    backend_.present();
}

void TextRenderer::restoreBackgroundAndClear() {
    if (!started_) return;
    backend_.copyBackgroundToDrawing();
    grid_.clear();
}

void TextRenderer::stopRenderer() {
    if (!started_) return;
    backend_.releaseAll();
    // Assigning an empty grid frees the storage; resize(0, 0) would keep its capacity.
    grid_ = CellGrid{};
    resetState();
}

void TextRenderer::resetState() {
    started_ = false;
    columns_ = rows_ = 0;
    cellWidth_ = cellHeight_ = 0;
    surfaceWidth_ = surfaceHeight_ = 0;
    fontHeight_ = 0;
}

}  // namespace bw
