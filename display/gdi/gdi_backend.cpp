#include "display/gdi/gdi_backend.h"

#include <algorithm>

#include "display/pixel_rows.h"

namespace bw {
namespace {

// The compose buffer's first size, in pixels each way (or the surface's, when smaller).
constexpr int32_t kMinComposeSide = 256;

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
    picture_.release();
    composing_ = plainBackground_ && cellCacheEnabled_ && drawingBits_ != nullptr;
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
        composing_ = false;
    }
    // Unwound in reverse: the bitmap leaves the context before it is deleted, and the
    // memory context goes before the parent's context is released.
    selected.restore();
    bitmap.reset();
    snapshot.reset();
    return printed;
}

void GdiBackend::copyBackgroundToDrawing() {
    if (composing_) {
        picture_.clear();
        return;
    }
    BitBlt(drawing_.get(), 0, 0, width_, height_, background_.get(), 0, 0, SRCCOPY);
    gdiPending_ = true;
}

// Kept until a cell is drawn by GDI: a cell taken from the cache needs only the value.
void GdiBackend::setTextColor(ColorValue color) { textColor_ = color; }

void GdiBackend::setCellCacheEnabled(bool enabled) {
    if (!enabled) leaveComposing();
    cellCacheEnabled_ = enabled;
}

void GdiBackend::finishGdiDrawing() {
    if (!gdiPending_) return;
    GdiFlush();
    gdiPending_ = false;
}

bool GdiBackend::placeCell(uint8_t character, const PixelRect& cell) {
    if (!picture_.ready()) {
        const int32_t width = cell.right - cell.left;
        const int32_t height = cell.bottom - cell.top;
        if (!cellCache_.prepare(drawing_.get(), font_.get(), brush_.get(), width, height)) return false;
        if (!picture_.reset(width_, height_, width, height, backgroundPixel_)) return false;
    }
    const size_t look = cellCache_.lookAt(character, textColor_, cell.left == 0, cell.top == 0);
    return picture_.place(cell, look);
}

void GdiBackend::composeRect(const RECT& rect, uint32_t* out, size_t stride) const {
    if (picture_.ready()) {
        picture_.compose(PixelRect{rect.left, rect.top, rect.right, rect.bottom}, cellCache_.store(), out, stride);
        return;
    }
    // No cell placed since the start: all background.
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        fillPixelRow(out + static_cast<size_t>(y - rect.top) * stride, backgroundPixel_, rect.right - rect.left);
    }
}

void GdiBackend::composeDrawing() {
    finishGdiDrawing();
    composeRect(RECT{0, 0, width_, height_}, drawingBits_, static_cast<size_t>(width_));
}

void GdiBackend::leaveComposing() {
    if (!composing_) return;
    composing_ = false;
    composeDrawing();
    picture_.release();
}

bool GdiBackend::composeBox(const RECT& box) {
    const int32_t width = box.right - box.left;
    const int32_t height = box.bottom - box.top;
    // Windows may still hold a blit from this buffer in its queue of GDI calls.
    GdiFlush();
    if (width > composeWidth_ || height > composeHeight_) {
        composeSelection_.restore();
        composeBitmap_.reset();
        composeBits_ = nullptr;
        // Doubled at least: each new buffer costs more than a frame.
        composeWidth_ = std::min(width_, std::max({width, 2 * composeWidth_, kMinComposeSide}));
        composeHeight_ = std::min(height_, std::max({height, 2 * composeHeight_, kMinComposeSide}));
        if (!compose_.get()) compose_.reset(CreateCompatibleDC(windowDC_->get()));
        composeBitmap_.reset(gdi::createPixelBitmap(windowDC_->get(), composeWidth_, composeHeight_, &composeBits_));
        if (!compose_.get() || !composeBits_) {
            composeWidth_ = composeHeight_ = 0;
            return false;
        }
        composeSelection_.select(compose_.get(), composeBitmap_.get());
    }
    composeRect(box, composeBits_, static_cast<size_t>(composeWidth_));
    return true;
}

bool GdiBackend::paintsWholeCells() const {
    return cellCacheEnabled_ && plainBackground_ && drawingBits_ && backgroundBits_;
}

void GdiBackend::drawCell(uint8_t character, const PixelRect& cell) {
    if (composing_) {
        if (placeCell(character, cell)) return;
        leaveComposing();
    }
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
    if (composing_) composeDrawing();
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
    if (composing_) {
        picture_.erase(rect);
        return;
    }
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
            fillPixelRow(drawingBits_ + at, backgroundPixel_, r.right - r.left);
        } else {
            copyPixelRow(drawingBits_ + at, backgroundBits_ + at, r.right - r.left);
        }
    }
}

// Wine keeps one dirty rectangle per window and, when the thread next waits, sends the X
// server all pixels within it: the changes of a frame, spread from the waves to the
// seaweed, would cost nearly a whole screen again. So the rectangles go in groups whose
// box is not much larger than what they cover, each box in one BitBlt (outside the
// changed cells the window already shows the same pixels), composed from the cells first
// when the picture is kept as cells, and asking for a key's state between groups makes
// Wine send what is pending. On Windows that is a cheap query that changes nothing.
void GdiBackend::presentRects(std::span<const PixelRect> rects) {
    if (rects.empty() || !windowDC_) return;
    const HDC window = windowDC_->get();
    bool first = true;
    for (const PixelRect& box : grouper_.group(rects)) {
        RECT r{};
        if (!clip(box, r)) continue;
        if (!first) GetAsyncKeyState(VK_SHIFT);
        first = false;
        if (composing_ && !composeBox(r)) leaveComposing();
        if (composing_) {
            BitBlt(window, r.left, r.top, r.right - r.left, r.bottom - r.top, compose_.get(), 0, 0, SRCCOPY);
        } else {
            BitBlt(window, r.left, r.top, r.right - r.left, r.bottom - r.top, drawing_.get(), r.left, r.top, SRCCOPY);
        }
    }
}

void GdiBackend::releaseAll() {
    composing_ = false;
    picture_.release();
    composeSelection_.restore();
    composeBitmap_.reset();
    compose_.reset();
    composeBits_ = nullptr;
    composeWidth_ = composeHeight_ = 0;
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
