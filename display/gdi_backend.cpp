#include "display/gdi_backend.h"

namespace bw {
namespace {

// PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN | PRF_OWNED, and not
// PRF_CHECKVISIBLE: a parent that is hidden still paints its picture.
constexpr LPARAM kPrintFlags = 0x3E;

}  // namespace

HFONT GdiBackend::createCellFont(int32_t height) {
    return CreateFontA(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEVICE_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, nullptr);
}

PixelRect GdiBackend::windowOuterRect() {
    RECT rect{};
    GetWindowRect(window_, &rect);
    return PixelRect{rect.left, rect.top, rect.right, rect.bottom};
}

TextExtent GdiBackend::makeFontAndMeasure(int32_t height) {
    font_.reset(createCellFont(height));
    const gdi::WindowDC dc(window_, gdi::WindowDC::Area::client);
    SIZE size{};
    {
        gdi::Selection selected;
        selected.select(dc.get(), font_.get());
        GetTextExtentPoint32A(dc.get(), "O", 1, &size);
    }
    return TextExtent{size.cx, size.cy};
}

void GdiBackend::deleteFont() { font_.reset(); }

void GdiBackend::createBuffers(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    // Held until the stop: under Wine each release of a window's context resets it, which
    // reselects a font through the X driver, a cost as large as the rest of a frame.
    windowDC_.emplace(window_, gdi::WindowDC::Area::client);
    const gdi::WindowDC& dc = *windowDC_;
    brush_.reset(CreateSolidBrush(BackgroundColor));
    pen_.reset(CreatePen(PS_SOLID, 1, BackgroundColor));

    drawing_.reset(CreateCompatibleDC(dc.get()));
    drawingBitmap_.reset(gdi::createPixelBitmap(dc.get(), width, height, &drawingBits_));
    drawingFont_.select(drawing_.get(), font_.get());
    SetBkMode(drawing_.get(), TRANSPARENT);
    dcTextColor_ = kNoTextColor;
    SetBkColor(drawing_.get(), BackgroundColor);
    drawingBrush_.select(drawing_.get(), brush_.get());
    drawingBitmapSelection_.select(drawing_.get(), drawingBitmap_.get());
    drawingPen_.select(drawing_.get(), pen_.get());

    background_.reset(CreateCompatibleDC(dc.get()));
    backgroundBitmap_.reset(gdi::createPixelBitmap(dc.get(), width, height, &backgroundBits_));
    backgroundBitmapSelection_.select(background_.get(), backgroundBitmap_.get());
    backgroundPen_.select(background_.get(), pen_.get());
    backgroundBrush_.select(background_.get(), brush_.get());
}

// The selected pen and brush are made of BackgroundColor, the only colour the
// renderer ever fills with.
void GdiBackend::fillBackground(ColorValue) {
    Rectangle(background_.get(), 0, 0, width_ - 1, height_ - 1);
    gdiPending_ = true;
    plainBackground_ = backgroundBits_ != nullptr;
    if (plainBackground_) {
        // The value GDI wrote, in the buffer's own pixel format.
        finishGdiDrawing();
        backgroundPixel_ = backgroundBits_[0];
    }
}

bool GdiBackend::snapshotParent() {
    if (!window_) return false;
    const HWND parent = GetParent(window_);
    if (!parent) return false;

    RECT parentRect{};
    GetWindowRect(parent, &parentRect);
    const gdi::WindowDC parentDC(parent, gdi::WindowDC::Area::whole);
    gdi::MemoryDC snapshot(parentDC.get());
    gdi::OwnedObject bitmap(CreateCompatibleBitmap(parentDC.get(), parentRect.right - parentRect.left,
                                                   parentRect.bottom - parentRect.top));
    gdi::Selection selected;
    selected.select(snapshot.get(), bitmap.get());

    const bool printed =
        SendMessageA(parent, WM_PRINT, reinterpret_cast<WPARAM>(snapshot.get()), kPrintFlags) != 0;
    if (printed) {
        RECT rect{};
        GetWindowRect(window_, &rect);
        BitBlt(background_.get(), 0, 0, width_, height_, snapshot.get(), rect.left - parentRect.left,
               rect.top - parentRect.top, SRCCOPY);
        gdiPending_ = true;
        plainBackground_ = false;
    }
    // Unwound in reverse: the bitmap leaves the context before it is deleted, and the
    // memory context goes before the parent's context is released.
    selected.restore();
    bitmap.reset();
    snapshot.reset();
    return printed;
}

void GdiBackend::copyBackgroundToDrawing() {
    BitBlt(drawing_.get(), 0, 0, width_, height_, background_.get(), 0, 0, SRCCOPY);
    gdiPending_ = true;
}

// Kept until a cell is drawn by GDI: a cell copied from the cache needs only the value.
void GdiBackend::setTextColor(ColorValue color) { textColor_ = color; }

void GdiBackend::finishGdiDrawing() {
    if (!gdiPending_) return;
    GdiFlush();
    gdiPending_ = false;
}

bool GdiBackend::copyCachedCell(uint8_t character, const PixelRect& cell) {
    if (!cellCacheEnabled_ || !plainBackground_ || !drawingBits_) return false;
    const int32_t width = cell.right - cell.left;
    const int32_t height = cell.bottom - cell.top;
    if (cell.left < 0 || cell.top < 0 || cell.right > width_ || cell.bottom > height_) return false;
    if (!cellCache_.ready() || cellCache_.cellWidth() != width || cellCache_.cellHeight() != height) {
        if (!cellCache_.prepare(drawing_.get(), font_.get(), brush_.get(), width, height)) return false;
    }
    const uint32_t* look = cellCache_.look(character, textColor_, cell.left == 0, cell.top == 0);
    finishGdiDrawing();
    for (int32_t row = 0; row < height; ++row) {
        gdi::copyPixels(drawingBits_ + static_cast<size_t>(cell.top + row) * static_cast<size_t>(width_) + cell.left,
                        look + static_cast<size_t>(row) * static_cast<size_t>(width), width);
    }
    return true;
}

bool GdiBackend::paintsWholeCells() const {
    return cellCacheEnabled_ && plainBackground_ && drawingBits_ && backgroundBits_;
}

void GdiBackend::drawCell(uint8_t character, const PixelRect& cell) {
    if (copyCachedCell(character, cell)) return;
    // The renderer left this cell's background to the backend.
    if (paintsWholeCells()) restoreBackground(cell);
    if (dcTextColor_ != textColor_) {
        SetTextColor(drawing_.get(), textColor_);
        dcTextColor_ = textColor_;
    }
    drawCellText(drawing_.get(), character, RECT{cell.left, cell.top, cell.right, cell.bottom});
    gdiPending_ = true;
}

void GdiBackend::present() {
    if (!windowDC_) return;
    BitBlt(windowDC_->get(), 0, 0, width_, height_, drawing_.get(), 0, 0, SRCCOPY);
}

bool GdiBackend::clip(const PixelRect& rect, RECT& clipped) const {
    clipped.left = rect.left < 0 ? 0 : rect.left;
    clipped.top = rect.top < 0 ? 0 : rect.top;
    clipped.right = rect.right > width_ ? width_ : rect.right;
    clipped.bottom = rect.bottom > height_ ? height_ : rect.bottom;
    return clipped.left < clipped.right && clipped.top < clipped.bottom;
}

void GdiBackend::restoreBackground(const PixelRect& rect) {
    RECT r{};
    if (!clip(rect, r)) return;
    if (!drawingBits_ || !backgroundBits_) {
        BitBlt(drawing_.get(), r.left, r.top, r.right - r.left, r.bottom - r.top, background_.get(), r.left, r.top,
               SRCCOPY);
        gdiPending_ = true;
        return;
    }
    finishGdiDrawing();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(r.left);
        // A plain background is one value: writing it spares reading a second buffer.
        if (plainBackground_) {
            gdi::fillPixels(drawingBits_ + at, backgroundPixel_, r.right - r.left);
        } else {
            gdi::copyPixels(drawingBits_ + at, backgroundBits_ + at, r.right - r.left);
        }
    }
}

// Wine keeps one dirty rectangle per window and, when the thread next waits, sends the X
// server all pixels within it: the changes of a frame, spread from the waves to the
// seaweed, would cost nearly a whole screen again. So the rectangles go in groups whose
// box is not much larger than what they cover, each box in one BitBlt (outside the
// changed cells the window already shows the drawing buffer's pixels), and asking for a
// key's state between groups makes Wine send what is pending. On Windows that is a cheap
// query that changes nothing.
void GdiBackend::presentRects(std::span<const PixelRect> rects) {
    if (rects.empty() || !windowDC_) return;
    const HDC window = windowDC_->get();
    bool first = true;
    for (const PixelRect& box : grouper_.group(rects)) {
        RECT r{};
        if (!clip(box, r)) continue;
        if (!first) GetAsyncKeyState(VK_SHIFT);
        first = false;
        BitBlt(window, r.left, r.top, r.right - r.left, r.bottom - r.top, drawing_.get(), r.left, r.top, SRCCOPY);
    }
}

void GdiBackend::releaseAll() {
    cellCache_.release();
    // Selections first, so that no owned object is still selected when it is deleted.
    drawingFont_.restore();
    drawingBrush_.restore();
    backgroundBrush_.restore();
    drawingPen_.restore();
    backgroundPen_.restore();
    drawingBitmapSelection_.restore();
    backgroundBitmapSelection_.restore();

    font_.reset();
    pen_.reset();
    brush_.reset();
    drawingBitmap_.reset();
    backgroundBitmap_.reset();

    drawing_.reset();
    background_.reset();
    windowDC_.reset();
    drawingBits_ = backgroundBits_ = nullptr;
    gdiPending_ = false;
    plainBackground_ = false;
    width_ = height_ = 0;
}

ColorValue GdiBackend::pixel(int32_t x, int32_t y) const { return GetPixel(background_.get(), x, y); }

}  // namespace bw
