// The text renderer's drawing operations on Win32 GDI: a bold Swiss font, two memory
// buffers of the window's size whose pixels the backend also reaches itself, DrawTextA
// for each cell's look, and BitBlt of groups of changed rectangles to the window (of the
// whole surface at a start). DrawTextA clips each glyph to its cell, so a cell redrawn
// alone comes out as it would in a whole redraw.
//
// Over the plain background each look is drawn once (see GdiCellCache) and the picture is
// kept as cells (see CellPicture): a frame only notes which look each changed cell shows,
// and each group of changed rectangles is composed from the looks in a small buffer and
// sent from there. The drawing buffer is filled from the cells for a whole-surface present.
// Over a snapshot of the parent, or with the cache off, cells are drawn into the drawing
// buffer by DrawTextA and the background goes back under changed cells by a copy.
// Every GDI object is held by an owner that releases it, so no start can leak one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>

#include "display/cell_picture.h"
#include "display/gdi/gdi_cell_cache.h"
#include "display/gdi/gdi_objects.h"
#include "display/rect_groups.h"
#include "display/render_backend.h"

namespace bw {

class GdiBackend : public RenderBackend {
public:
    GdiBackend() = default;
    ~GdiBackend() override { releaseAll(); }
    GdiBackend(const GdiBackend&) = delete;
    GdiBackend& operator=(const GdiBackend&) = delete;

    // The window painted by the next start.
    void setWindow(HWND window) { window_ = window; }
    HWND window() const { return window_; }

    PixelRect windowOuterRect() override;
    TextExtent makeFontAndMeasure(int32_t height) override;
    void deleteFont() override;
    void createBuffers(int32_t width, int32_t height) override;
    void fillBackground(ColorValue color) override;
    bool snapshotParent() override;
    void copyBackgroundToDrawing() override;
    void setTextColor(ColorValue color) override;
    void drawCell(uint8_t character, const PixelRect& cell) override;
    bool paintsWholeCells() const override;
    void present() override;
    void restoreBackground(const PixelRect& rect) override;
    void presentRects(std::span<const PixelRect> rects) override;
    void releaseAll() override;
    ColorValue pixel(int32_t x, int32_t y) const override;

    // The arguments of every candidate font, for a size in pixels.
    static HFONT createCellFont(int32_t height);

    // Off, every cell is drawn by DrawTextA (tests compare the two ways). Turned on, it
    // takes effect from the next start.
    void setCellCacheEnabled(bool enabled);

private:
    // The part of rect inside the surface; false when nothing is left.
    bool clip(const PixelRect& rect, RECT& clipped) const;
    // Has GDI finish what it was asked to draw, before the pixels are touched directly.
    void finishGdiDrawing();
    // Notes the cell's look in the picture; false when the cell cannot be kept there.
    bool placeCell(uint8_t character, const PixelRect& cell);
    // Writes the picture's pixels inside rect to out, rows stride pixels apart.
    void composeRect(const RECT& rect, uint32_t* out, size_t stride) const;
    // Fills the drawing buffer from the picture.
    void composeDrawing();
    // From here on, cells are drawn into the drawing buffer, which gets the picture first.
    void leaveComposing();
    // Composes the part of the picture inside box into the compose buffer, at its top
    // left corner; false when the buffer cannot be made.
    bool composeBox(const RECT& box);

    HWND window_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint32_t* drawingBits_ = nullptr;
    uint32_t* backgroundBits_ = nullptr;
    // No colour value has bits 24-31 set: the first GDI-drawn cell always sets its colour.
    static constexpr ColorValue kNoTextColor = 0xFFFFFFFFu;
    ColorValue textColor_ = 0;
    ColorValue dcTextColor_ = kNoTextColor;  // the drawing context's own
    std::optional<gdi::WindowDC> windowDC_;
    bool gdiPending_ = false;       // GDI drew since the last GdiFlush
    bool plainBackground_ = false;  // the background is BackgroundColor throughout
    uint32_t backgroundPixel_ = 0;  // that colour in the buffers' pixel format
    bool cellCacheEnabled_ = true;
    GdiCellCache cellCache_;
    bool composing_ = false;  // the picture is kept as cells, not in the drawing buffer
    CellPicture picture_;
    int32_t composeWidth_ = 0;
    int32_t composeHeight_ = 0;
    uint32_t* composeBits_ = nullptr;
    RectGrouper grouper_;

    gdi::OwnedObject font_;
    gdi::OwnedObject brush_;
    gdi::OwnedObject pen_;
    gdi::OwnedObject drawingBitmap_;
    gdi::OwnedObject backgroundBitmap_;
    gdi::OwnedObject composeBitmap_;
    gdi::MemoryDC drawing_;
    gdi::MemoryDC background_;
    gdi::MemoryDC compose_;

    gdi::Selection drawingFont_;
    gdi::Selection drawingBrush_;
    gdi::Selection backgroundBrush_;
    gdi::Selection drawingPen_;
    gdi::Selection backgroundPen_;
    gdi::Selection drawingBitmapSelection_;
    gdi::Selection backgroundBitmapSelection_;
    gdi::Selection composeSelection_;
};

}  // namespace bw
