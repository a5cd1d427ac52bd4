// The few drawing operations the text renderer needs from a window system. The GDI,
// terminal and raster backends implement it; tests use a recording fake.
#pragma once

#include <cstdint>
#include <span>

#include "display/palette.h"

namespace bw {

// Edges in pixels; right and bottom as the window system reports them.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct TextExtent {
    int32_t width = 0;
    int32_t height = 0;
};

// One renderer start calls, in this order: windowOuterRect, makeFontAndMeasure (and
// deleteFont for each rejected candidate), createBuffers, fillBackground, snapshotParent
// (only when asked for), pixel reads, copyBackgroundToDrawing. The first frame after a
// start or an invalidation calls copyBackgroundToDrawing (unless the buffer holds the
// background alone), setTextColor / drawCell for every non-empty cell, then present.
// Every other frame calls restoreBackground for each changed rectangle (for a backend
// that paintsWholeCells, only for the changed cells left empty), setTextColor / drawCell
// for the changed non-empty cells, then presentRects once with the changed rectangles
// (disjoint); a frame with no change calls nothing. A stop calls releaseAll once.
//
// drawCell must touch no pixel outside its cell, or a cell redrawn alone would differ
// from a whole redraw.
//
// PixelSource::pixel reads the background buffer, for sampling a snapshot's colour.
class RenderBackend : public PixelSource {
public:
    // The window's outer rectangle, in screen coordinates.
    virtual PixelRect windowOuterRect() = 0;

    // Creates the candidate font: bold sans-serif, this many pixels high. It becomes the
    // backend's current font, replacing nothing: the renderer deletes every rejected
    // candidate with deleteFont before making the next. Returns the extent of "O" in it.
    virtual TextExtent makeFontAndMeasure(int32_t height) = 0;
    // Deletes the current candidate font.
    virtual void deleteFont() = 0;

    // Builds the drawing and background buffers of this size, with the current font
    // selected into the drawing buffer and a transparent text background.
    virtual void createBuffers(int32_t width, int32_t height) = 0;
    virtual void fillBackground(ColorValue color) = 0;
    // Copies the parent window's picture under this window into the background buffer.
    // False (background left as filled) when there is no parent or it cannot draw itself.
    virtual bool snapshotParent() = 0;
    virtual void copyBackgroundToDrawing() = 0;

    virtual void setTextColor(ColorValue color) = 0;
    // Draws one character centred in the cell, into the drawing buffer.
    virtual void drawCell(uint8_t character, const PixelRect& cell) = 0;
    // True when drawCell paints the whole cell, the background under the glyph included,
    // so a changed cell that gets a character needs no restoreBackground first.
    virtual bool paintsWholeCells() const { return false; }
    // Copies the whole drawing buffer to the window.
    virtual void present() = 0;

    // The same two steps for part of the surface, so a frame that changed little costs
    // little. Rectangles are in buffer pixels and may reach past its edges; a backend
    // clips them. The defaults do the whole surface, which is always a correct picture.
    virtual void restoreBackground(const PixelRect& rect) {
        (void)rect;
        copyBackgroundToDrawing();
    }
    virtual void presentRects(std::span<const PixelRect> rects) {
        (void)rects;
        present();
    }

    // Releases the font, the buffers and every other object the backend made for this start.
    virtual void releaseAll() = 0;
};

}  // namespace bw
