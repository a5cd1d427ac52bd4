// Turns the cell grid into pixels in one window: fits the font, sizes the grid, prepares
// the palette against what lies behind the text, and draws each frame cell by cell.
// All pixel work goes through a RenderBackend, so this logic is the same on every platform.
//
// The drawing buffer keeps the last frame. A frame restores the background under, and
// redraws, only the cells whose character or colour changed, and presents only their
// rectangles; the picture is the same as a full redraw, since a clipped glyph touches no
// pixel outside its own cell. The first frame after a start, and the frame after
// invalidate(), are drawn and presented whole.
#pragma once

#include <cstdint>
#include <vector>

#include "display/aquarium_view.h"
#include "display/render_backend.h"
#include "engine/cell_grid.h"
#include "engine/scene.h"

namespace bw {

// Whether a grid's colour array (columns x rows 32-bit values) has a byte count that fits
// 32 bits, the size type of the platform's 32-bit build.
bool cellGridFitsIn32Bits(int32_t columns, int32_t rows);

// The first font height for a display of this many dots per inch: 16 at 96 DPI, scaled
// and rounded to the nearest pixel, kept within the renderer's height range. A DPI of 0 or
// less (unknown) gives 16.
int32_t startFontHeightForDpi(int32_t dpi);

class TextRenderer : public Presenter {
public:
    // The backend and what the view names must outlive the renderer.
    TextRenderer(RenderBackend& backend, AquariumView aquarium);
    // Stops a renderer that is still started, so the backend's objects are never leaked.
    ~TextRenderer() override;
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Fits the font, builds the buffers, adjusts the palette and allocates a cleared grid
    // of columns() x rows(). A start while started stops first.
    //
    // A grid whose colour array would need more than 2^32 - 1 bytes (columns x rows x 4
    // overflowing 32 bits) is refused rather than truncated: the grid stays 0 x 0 and
    // columns() and rows() read 0, so the scene draws nothing and nothing is written out
    // of bounds. The font, cell size and surface are kept as fitted.
    void startRenderer(bool snapshotParent) override;
    // Brings the drawing buffer to the grid's picture (every non-empty cell in its palette
    // colour over the background) and shows in the window what changed since last frame.
    void drawGridAndPresent() override;
    // Empties the grid for the next frame. The drawing buffer keeps this frame's picture:
    // the background comes back under a cell only when the next frame changes that cell.
    // The grid just drawn is kept by swapping storage with the one drawn before, which is
    // then emptied where it was written: no copy, and no clearing of untouched rows.
    void restoreBackgroundAndClear() override;
    // The window lost its picture (a paint request, another window's pixels on it): the
    // next frame restores the whole background, draws every cell and presents it all.
    void invalidate() override { fullFrame_ = true; }
    // Releases the backend's objects and frees the grid. Does nothing when not started,
    // so each object is released exactly once.
    void stopRenderer() override;

    bool started() const { return started_; }
    int32_t columns() const override { return columns_; }
    int32_t rows() const override { return rows_; }
    int32_t cellWidth() const { return cellWidth_; }
    int32_t cellHeight() const { return cellHeight_; }
    int32_t surfaceWidth() const { return surfaceWidth_; }
    int32_t surfaceHeight() const { return surfaceHeight_; }
    int32_t fontHeight() const { return fontHeight_; }
    // The first height the fitting tries at the next start; the loop's other rules stay.
    // Windows and X11 shells set it from the display's DPI so cells keep their physical size.
    void setStartFontHeight(int32_t height) { startFontHeight_ = height; }
    int32_t startFontHeight() const { return startFontHeight_; }

    // Font heights stay in this range; the wanted grid is at least the minimum columns
    // and rows, and too large only when both exceed the maximum.
    static constexpr int32_t kStartFontHeight = 16;
    static constexpr int32_t kMinFontHeight = 6;
    static constexpr int32_t kMaxFontHeight = 100;
    static constexpr int32_t kMinColumns = 47;
    static constexpr int32_t kMinRows = 10;
    static constexpr int32_t kMaxColumns = 300;
    static constexpr int32_t kMaxRows = 30;
    static constexpr int32_t kBaseDpi = 96;

private:
    // What one cell shows: character 0 for nothing (an empty cell or a space), otherwise
    // the character and the colour value it is drawn in.
    struct Look {
        uint8_t character = 0;
        ColorValue color = 0;
        bool operator==(const Look&) const = default;
    };
    // A run of changed cells in one row, columns first to last + 1.
    struct Run {
        int32_t row, first, last;
    };
    // A run of the row above and the rectangle it grew, so an equal run below extends it.
    struct OpenRun {
        int32_t first, last;
        size_t rect;
    };

    void fitFont();
    void allocateGrid();
    void resetState();
    Look lookAt(int32_t column, int32_t row) const;
    void drawFull();
    void drawChanges();
    void findChangedRuns();
    // The grid can be compared with the last frame drawn byte by byte, within the blocks
    // either of them wrote: same shape, same palette, marks to be trusted.
    bool comparableWithDrawn() const;
    bool cellChanged(int32_t column, int32_t row) const;
    // The first column from this one that may have changed since the last frame drawn:
    // its bytes differ, or (when the frames cannot be compared) any column. The cells
    // before it are unchanged; columns() when the rest of the row is.
    int32_t skipUnchanged(int32_t column, int32_t row) const;
    void restoreEmptiedCells();
    // Keeps the grid just drawn as the last frame drawn; the grid gets the older storage.
    void keepDrawnGrid();
    PixelRect cellRect(int32_t column, int32_t row) const;

    // Walk only the cells of the fitted grid that the grid really holds, so a grid resized
    // behind the renderer's back can neither be over-read nor drawn off-surface.
    int32_t walkColumns_ = 0;
    int32_t walkRows_ = 0;
    // What each cell of the drawing buffer shows now, row-major like the grid.
    std::vector<Look> shown_;
    // The grid as the last frame drew it: a cell whose character and colour index are
    // as they were, under the same palette, is unchanged without looking its look up.
    struct DrawnGrid {
        bool valid = false;
        int32_t walkColumns = 0;
        int32_t walkRows = 0;
        Palette palette{};
        CellGrid cells;
    };
    DrawnGrid drawn_;
    // A frame was drawn from the grid, which becomes the last frame drawn at the clear.
    bool keepPending_ = false;
    // Of the frame being drawn: see comparableWithDrawn.
    bool comparable_ = false;
    bool fullFrame_ = true;
    // The drawing buffer holds the background alone (just after a start).
    bool drawingIsBackground_ = false;
    // Scratch of one frame, kept to spare allocations.
    std::vector<Run> runs_;
    std::vector<PixelRect> rects_;
    std::vector<OpenRun> openAbove_;
    std::vector<OpenRun> openHere_;

    RenderBackend& backend_;
    CellGrid& grid_;
    Palette& palette_;
    RandomSource& random_;
    bool started_ = false;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    int32_t cellWidth_ = 0;
    int32_t cellHeight_ = 0;
    int32_t surfaceWidth_ = 0;
    int32_t surfaceHeight_ = 0;
    int32_t fontHeight_ = 0;
    int32_t startFontHeight_ = kStartFontHeight;
};

}  // namespace bw
