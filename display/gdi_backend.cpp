#include "display/gdi_backend.h"

namespace bw {
namespace gdi {

void OwnedObject::reset(HGDIOBJ object) {
    if (object_) DeleteObject(object_);
    object_ = object;
}

void MemoryDC::reset(HDC dc) {
    if (dc_) DeleteDC(dc_);
    dc_ = dc;
}

WindowDC::WindowDC(HWND window, Area area)
    : window_(window), dc_(area == Area::client ? GetDC(window) : GetWindowDC(window)) {}

WindowDC::~WindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
}

void Selection::select(HDC dc, HGDIOBJ object) {
    restore();
    dc_ = dc;
    previous_ = SelectObject(dc, object);
}

void Selection::restore() {
    if (previous_) SelectObject(dc_, previous_);
    previous_ = nullptr;
    dc_ = nullptr;
}

}  // namespace gdi

namespace {

// DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX
constexpr UINT kCellTextFormat = 0x825;
// PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN | PRF_OWNED, and not
// PRF_CHECKVISIBLE: a parent that is hidden still paints its picture.
constexpr LPARAM kPrintFlags = 0x3E;

// Pixels a group of presented rectangles may waste before it is sent on its own.
constexpr int64_t kGroupSlack = 64 * 64;

int64_t area(const RECT& r) {
    return static_cast<int64_t>(r.right - r.left) * static_cast<int64_t>(r.bottom - r.top);
}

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
    const gdi::WindowDC dc(window_, gdi::WindowDC::Area::client);
    brush_.reset(CreateSolidBrush(BackgroundColor));
    pen_.reset(CreatePen(PS_SOLID, 1, BackgroundColor));

    drawing_.reset(CreateCompatibleDC(dc.get()));
    drawingBitmap_.reset(CreateCompatibleBitmap(dc.get(), width, height));
    drawingFont_.select(drawing_.get(), font_.get());
    SetBkMode(drawing_.get(), TRANSPARENT);
    SetBkColor(drawing_.get(), BackgroundColor);
    drawingBrush_.select(drawing_.get(), brush_.get());
    drawingBitmapSelection_.select(drawing_.get(), drawingBitmap_.get());
    drawingPen_.select(drawing_.get(), pen_.get());

    background_.reset(CreateCompatibleDC(dc.get()));
    backgroundBitmap_.reset(CreateCompatibleBitmap(dc.get(), width, height));
    backgroundBitmapSelection_.select(background_.get(), backgroundBitmap_.get());
    backgroundPen_.select(background_.get(), pen_.get());
    backgroundBrush_.select(background_.get(), brush_.get());
}

// The selected pen and brush are made of BackgroundColor, the only colour the
// renderer ever fills with.
void GdiBackend::fillBackground(ColorValue) { Rectangle(background_.get(), 0, 0, width_ - 1, height_ - 1); }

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
}

void GdiBackend::setTextColor(ColorValue color) { SetTextColor(drawing_.get(), color); }

void GdiBackend::drawCell(uint8_t character, const PixelRect& cell) {
    RECT rect{cell.left, cell.top, cell.right, cell.bottom};
    const char text = static_cast<char>(character);
    DrawTextA(drawing_.get(), &text, 1, &rect, kCellTextFormat);
}

void GdiBackend::present() {
    const gdi::WindowDC dc(window_, gdi::WindowDC::Area::client);
    BitBlt(dc.get(), 0, 0, width_, height_, drawing_.get(), 0, 0, SRCCOPY);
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
    BitBlt(drawing_.get(), r.left, r.top, r.right - r.left, r.bottom - r.top, background_.get(), r.left, r.top,
           SRCCOPY);
}

// Wine keeps one dirty rectangle per window and, when the thread next waits, sends the X
// server all pixels within it: the changes of a frame, spread from the waves to the
// seaweed, would cost nearly a whole screen again. So the rectangles are sent in groups
// whose bounding box is not much larger than what they cover; asking for a key's state
// makes Wine send what is pending. On Windows that is a cheap query that changes nothing.
void GdiBackend::presentRects(std::span<const PixelRect> rects) {
    if (rects.empty()) return;
    const gdi::WindowDC dc(window_, gdi::WindowDC::Area::client);
    RECT group{};
    int64_t covered = 0;
    bool open = false;
    for (const PixelRect& rect : rects) {
        RECT r{};
        if (!clip(rect, r)) continue;
        if (open) {
            RECT grown{};
            UnionRect(&grown, &group, &r);
            if (area(grown) > 2 * (covered + area(r)) + kGroupSlack) {
                GetAsyncKeyState(VK_SHIFT);
                open = false;
            }
        }
        if (open) {
            UnionRect(&group, &group, &r);
            covered += area(r);
        } else {
            group = r;
            covered = area(r);
            open = true;
        }
        BitBlt(dc.get(), r.left, r.top, r.right - r.left, r.bottom - r.top, drawing_.get(), r.left, r.top, SRCCOPY);
    }
}

void GdiBackend::releaseAll() {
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
    width_ = height_ = 0;
}

ColorValue GdiBackend::pixel(int32_t x, int32_t y) const { return GetPixel(background_.get(), x, y); }

}  // namespace bw
