// The text renderer's drawing operations on Win32 GDI: a bold Swiss font, two memory
// buffers of the window's size, one DrawTextA per cell, and BitBlt of the background
// under changed cells and of the changed rectangles to the window (of the whole surface
// at a start). DrawTextA clips each glyph to its cell, so a cell redrawn alone comes out
// as it would in a whole redraw.
// Every GDI object is held by an owner that releases it, so no start can leak one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "display/render_backend.h"

namespace bw {

namespace gdi {

// A created font, brush, pen or bitmap; deleted when the owner goes.
class OwnedObject {
public:
    OwnedObject() = default;
    explicit OwnedObject(HGDIOBJ object) : object_(object) {}
    ~OwnedObject() { reset(); }
    OwnedObject(const OwnedObject&) = delete;
    OwnedObject& operator=(const OwnedObject&) = delete;

    HGDIOBJ get() const { return object_; }
    void reset(HGDIOBJ object = nullptr);

private:
    HGDIOBJ object_ = nullptr;
};

// A memory device context from CreateCompatibleDC; deleted when the owner goes.
class MemoryDC {
public:
    MemoryDC() = default;
    explicit MemoryDC(HDC model) : dc_(CreateCompatibleDC(model)) {}
    ~MemoryDC() { reset(); }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    HDC get() const { return dc_; }
    void reset(HDC dc = nullptr);

private:
    HDC dc_ = nullptr;
};

// A window's client context (GetDC) or whole-window context (GetWindowDC), released
// with ReleaseDC when the owner goes.
class WindowDC {
public:
    enum class Area { client, whole };
    WindowDC(HWND window, Area area);
    ~WindowDC();
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// One SelectObject whose previous object is put back by restore() or by the owner's end.
class Selection {
public:
    Selection() = default;
    ~Selection() { restore(); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

    void select(HDC dc, HGDIOBJ object);
    // Puts the previous object back, only if one was saved.
    void restore();

private:
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace gdi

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
    void present() override;
    void restoreBackground(const PixelRect& rect) override;
    void presentRects(std::span<const PixelRect> rects) override;
    void releaseAll() override;
    ColorValue pixel(int32_t x, int32_t y) const override;

    // The arguments of every candidate font, for a size in pixels.
    static HFONT createCellFont(int32_t height);

private:
    // The part of rect inside the surface; false when nothing is left.
    bool clip(const PixelRect& rect, RECT& clipped) const;

    HWND window_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;

    gdi::OwnedObject font_;
    gdi::OwnedObject brush_;
    gdi::OwnedObject pen_;
    gdi::OwnedObject drawingBitmap_;
    gdi::OwnedObject backgroundBitmap_;
    gdi::MemoryDC drawing_;
    gdi::MemoryDC background_;

    gdi::Selection drawingFont_;
    gdi::Selection drawingBrush_;
    gdi::Selection backgroundBrush_;
    gdi::Selection drawingPen_;
    gdi::Selection backgroundPen_;
    gdi::Selection drawingBitmapSelection_;
    gdi::Selection backgroundBitmapSelection_;
};

}  // namespace bw
