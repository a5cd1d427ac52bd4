#include "display/text_renderer.h"

#include <algorithm>
#include <bit>
#include <cstring>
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

int32_t startFontHeightForDpi(int32_t dpi) {
    if (dpi <= 0) return TextRenderer::kStartFontHeight;
    const int64_t scaled = (int64_t{TextRenderer::kStartFontHeight} * dpi + TextRenderer::kBaseDpi / 2) / TextRenderer::kBaseDpi;
    return static_cast<int32_t>(std::clamp<int64_t>(scaled, TextRenderer::kMinFontHeight, TextRenderer::kMaxFontHeight));
}

TextRenderer::TextRenderer(RenderBackend& backend, AquariumView aquarium)
    : backend_(backend), grid_(aquarium.grid), palette_(aquarium.palette), random_(aquarium.random) {}

TextRenderer::~TextRenderer() { stopRenderer(); }

void TextRenderer::startRenderer(bool snapshotParent) {
    if (started_) stopRenderer();
    resetPalette(palette_);

    const PixelRect outer = backend_.windowOuterRect();
    surfaceWidth_ = surfaceExtent(outer.left, outer.right);
    surfaceHeight_ = surfaceExtent(outer.top, outer.bottom);

    fitFont();

    backend_.createBuffers(surfaceWidth_, surfaceHeight_);
    backend_.fillBackground(BackgroundColor);

    // The brush, pen and fill stay black; only the palette follows a snapshot.
    ColorValue reference = BackgroundColor;
    if (snapshotParent && backend_.snapshotParent()) {
        reference = sampleBackgroundColor(backend_, surfaceWidth_, surfaceHeight_, random_);
    }
    adjustPaletteContrast(palette_, reference);

    allocateGrid();
    backend_.copyBackgroundToDrawing();
    drawingIsBackground_ = true;
    fullFrame_ = true;
    started_ = true;
}

// Shrinks or grows one pixel of height at a time. The lock keeps the direction of the
// first step, so the loop cannot oscillate between two heights.
void TextRenderer::fitFont() {
    enum class Lock { none, shrink, grow };
    Lock lock = Lock::none;
    int32_t height = std::clamp(startFontHeight_, kMinFontHeight, kMaxFontHeight);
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
    drawn_.cells.resize(columns_, rows_);
    shown_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), Look{});
}

PixelRect TextRenderer::cellRect(int32_t column, int32_t row) const {
    const int32_t left = column * cellWidth_;
    const int32_t top = row * cellHeight_;
    return PixelRect{left, top, left + cellWidth_, top + cellHeight_};
}

TextRenderer::Look TextRenderer::lookAt(int32_t column, int32_t row) const {
    if (column >= walkColumns_ || row >= walkRows_) return Look{};
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(grid_.columns) + static_cast<size_t>(column);
    const uint8_t character = grid_.chars[i];
    if (character == 0 || character == ' ') return Look{};
    // An index outside 0..15 must not read past the palette; its low 4 bits keep it in.
    return Look{character, palette_[static_cast<uint32_t>(grid_.colors[i]) & 0xFu]};
}

void TextRenderer::drawGridAndPresent() {
    if (!started_) return;
    const size_t stored = std::min(grid_.chars.size(), grid_.colors.size());
    const int32_t storedRows = grid_.columns > 0
        ? static_cast<int32_t>(std::min<size_t>(stored / static_cast<size_t>(grid_.columns),
                                                static_cast<size_t>(std::max(grid_.rows, 0))))
        : 0;
    walkRows_ = std::min(rows_, storedRows);
    walkColumns_ = std::min(columns_, grid_.columns);
    if (fullFrame_) {
        drawFull();
    } else {
        drawChanges();
    }
    drawn_.valid = true;
    drawn_.walkColumns = walkColumns_;
    drawn_.walkRows = walkRows_;
    drawn_.palette = palette_;
    keepPending_ = true;
}

bool TextRenderer::comparableWithDrawn() const {
    // A second frame before the clear compares with the frame before the first: each cell's
    // look is checked instead.
    return drawn_.valid && !keepPending_ && drawn_.walkColumns == walkColumns_ && drawn_.walkRows == walkRows_ &&
           drawn_.palette == palette_ && drawn_.cells.columns == grid_.columns && drawn_.cells.rows == grid_.rows &&
           grid_.marksUsable() && drawn_.cells.marksUsable() && drawn_.cells.blockColumns() == grid_.blockColumns();
}

void TextRenderer::keepDrawnGrid() {
    CellGrid& drawn = drawn_.cells;
    if (drawn.columns == grid_.columns && drawn.rows == grid_.rows && drawn.chars.size() == grid_.chars.size() &&
        drawn.colors.size() == grid_.colors.size() && drawn.written.size() == grid_.written.size()) {
        std::swap(drawn.chars, grid_.chars);
        std::swap(drawn.colors, grid_.colors);
        std::swap(drawn.written, grid_.written);
    } else {
        // A grid reshaped behind the renderer's back: copied, and compared cell by cell.
        drawn = grid_;
    }
}

bool TextRenderer::cellChanged(int32_t column, int32_t row) const {
    if (comparable_ && column < walkColumns_ && row < walkRows_) {
        const size_t i = static_cast<size_t>(row) * static_cast<size_t>(grid_.columns) + static_cast<size_t>(column);
        if (grid_.chars[i] == drawn_.cells.chars[i] && grid_.colors[i] == drawn_.cells.colors[i]) return false;
    }
    const size_t shown = static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
    return !(lookAt(column, row) == shown_[shown]);
}

// Only the blocks that either frame wrote can differ; in them, most cells are as they
// were, and their bytes are compared eight cells at a time.
int32_t TextRenderer::skipUnchanged(int32_t column, int32_t row) const {
    if (!comparable_) return column;
    // Beyond the grid both frames walked, every cell is empty now and was then.
    if (row >= walkRows_) return columns_;
    const int32_t end = walkColumns_;
    const int32_t blockColumns = grid_.blockColumns();
    const uint64_t blocks = grid_.written[static_cast<size_t>(row)] | drawn_.cells.written[static_cast<size_t>(row)];
    const size_t start = static_cast<size_t>(row) * static_cast<size_t>(grid_.columns);
    const uint8_t* chars = grid_.chars.data() + start;
    const uint8_t* drawnChars = drawn_.cells.chars.data() + start;
    const int32_t* colors = grid_.colors.data() + start;
    const int32_t* drawnColors = drawn_.cells.colors.data() + start;
    constexpr int32_t kStep = 8;
    while (column < end) {
        const int32_t block = column / blockColumns;
        const uint64_t ahead = block < CellGrid::kBlocksPerRow ? blocks >> block : 0;
        if (ahead == 0) break;
        if ((ahead & 1u) == 0) {
            column = (block + std::countr_zero(ahead)) * blockColumns;
            continue;
        }
        const int32_t runEnd = std::min(end, (block + std::countr_one(ahead)) * blockColumns);
        while (column + kStep <= runEnd) {
            uint64_t now = 0;
            uint64_t before = 0;
            std::memcpy(&now, chars + column, sizeof now);
            std::memcpy(&before, drawnChars + column, sizeof before);
            int32_t colorBits = 0;
            for (int32_t i = column; i < column + kStep; ++i) colorBits |= colors[i] ^ drawnColors[i];
            if (now != before || colorBits != 0) break;
            column += kStep;
        }
        while (column < runEnd && chars[column] == drawnChars[column] && colors[column] == drawnColors[column]) ++column;
        if (column < runEnd) return column;
    }
    return columns_;
}

void TextRenderer::drawFull() {
    if (!drawingIsBackground_) backend_.copyBackgroundToDrawing();
    ColorValue lastColor = kNoColor;
    for (int32_t row = 0; row < rows_; ++row) {
        for (int32_t column = 0; column < columns_; ++column) {
            const Look look = lookAt(column, row);
            shown_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)] = look;
            if (look.character == 0) continue;
            // Compared by value: two indexes sharing a colour need no change.
            if (look.color != lastColor) {
                backend_.setTextColor(look.color);
                lastColor = look.color;
            }
            backend_.drawCell(look.character, cellRect(column, row));
            drawingIsBackground_ = false;
        }
    }
    backend_.present();
    fullFrame_ = false;
}

// Each row's runs of changed cells become rectangles; a run that spans the same columns
// as one in the row above extends that rectangle down instead. The rectangles are
// disjoint and cover exactly the changed cells.
void TextRenderer::findChangedRuns() {
    runs_.clear();
    rects_.clear();
    openAbove_.clear();
    comparable_ = comparableWithDrawn();
    for (int32_t row = 0; row < rows_; ++row) {
        openHere_.clear();
        size_t above = 0;
        int32_t column = 0;
        while (column < columns_) {
            column = skipUnchanged(column, row);
            if (column >= columns_) break;
            if (!cellChanged(column, row)) {
                ++column;
                continue;
            }
            const int32_t first = column;
            while (column < columns_ && cellChanged(column, row)) ++column;
            runs_.push_back(Run{row, first, column});

            while (above < openAbove_.size() && openAbove_[above].first < first) ++above;
            size_t rect;
            if (above < openAbove_.size() && openAbove_[above].first == first && openAbove_[above].last == column) {
                rect = openAbove_[above].rect;
                rects_[rect].bottom += cellHeight_;
            } else {
                rect = rects_.size();
                const PixelRect left = cellRect(first, row);
                rects_.push_back(PixelRect{left.left, left.top, column * cellWidth_, left.bottom});
            }
            openHere_.push_back(OpenRun{first, column, rect});
        }
        std::swap(openAbove_, openHere_);
    }
}

// Only the changed cells that are now empty: drawCell paints the others whole.
void TextRenderer::restoreEmptiedCells() {
    for (const Run& run : runs_) {
        int32_t column = run.first;
        while (column < run.last) {
            if (lookAt(column, run.row).character != 0) {
                ++column;
                continue;
            }
            const int32_t first = column;
            while (column < run.last && lookAt(column, run.row).character == 0) ++column;
            const PixelRect left = cellRect(first, run.row);
            backend_.restoreBackground(PixelRect{left.left, left.top, column * cellWidth_, left.bottom});
        }
    }
}

void TextRenderer::drawChanges() {
    findChangedRuns();
    if (rects_.empty()) return;  // nothing changed: the window already shows this frame

    if (backend_.paintsWholeCells()) {
        restoreEmptiedCells();
    } else {
        for (const PixelRect& rect : rects_) backend_.restoreBackground(rect);
    }
    // The runs are in row-major order, so the cells are drawn in the same order as a full
    // frame draws them and the colour is set only where the value changes along that walk.
    ColorValue lastColor = kNoColor;
    for (const Run& run : runs_) {
        const size_t rowStart = static_cast<size_t>(run.row) * static_cast<size_t>(columns_);
        for (int32_t column = run.first; column < run.last; ++column) {
            const Look look = lookAt(column, run.row);
            shown_[rowStart + static_cast<size_t>(column)] = look;
            if (look.character == 0) continue;
            if (look.color != lastColor) {
                backend_.setTextColor(look.color);
                lastColor = look.color;
            }
            backend_.drawCell(look.character, cellRect(column, run.row));
        }
    }
    drawingIsBackground_ = false;
    backend_.presentRects(rects_);
}

void TextRenderer::restoreBackgroundAndClear() {
    if (!started_) return;
    if (keepPending_) keepDrawnGrid();
    keepPending_ = false;
    grid_.clearWritten();
}

void TextRenderer::stopRenderer() {
    if (!started_) return;
    backend_.releaseAll();
    // Assigning an empty grid frees the storage; resize(0, 0) would keep its capacity.
    grid_ = CellGrid{};
    shown_ = std::vector<Look>{};
    resetState();
}

void TextRenderer::resetState() {
    started_ = false;
    columns_ = rows_ = 0;
    cellWidth_ = cellHeight_ = 0;
    surfaceWidth_ = surfaceHeight_ = 0;
    fontHeight_ = 0;
    walkColumns_ = walkRows_ = 0;
    fullFrame_ = true;
    drawingIsBackground_ = false;
    keepPending_ = false;
    comparable_ = false;
    drawn_ = DrawnGrid{};
}

}  // namespace bw
