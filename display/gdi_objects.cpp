/*
 * Ties each GDI handle to the call that frees it, and supplies 32-bit bitmaps and the pixel loops
 * that work on their memory. Selections must be restored before the object or context they involve
 * is reset, because GDI does not delete an object that is still selected.
 */
#include "display/gdi_objects.h"

namespace bw {
namespace gdi {

// The held handle is deleted before the new one is stored, so the two must differ.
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

// Row y starts at bits + y * width, since 32-bit rows need no padding. The pointer lasts only as
// long as the bitmap, and pending GDI drawing must be flushed before the memory is touched.
HBITMAP createPixelBitmap(HDC model, int32_t width, int32_t height, uint32_t** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(model, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    *bits = bitmap ? static_cast<uint32_t*>(pixels) : nullptr;
    return bitmap;
}

// Kept out of line and out of the compiler's reach: it would turn the loop back into a
// call of memcpy.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((noinline, optimize("no-tree-loop-distribute-patterns")))
#endif
void copyPixels(uint32_t* to, const uint32_t* from, int32_t count) {
    for (int32_t i = 0; i < count; ++i) to[i] = from[i];
}

#if defined(__GNUC__) && !defined(__clang__)
__attribute__((noinline, optimize("no-tree-loop-distribute-patterns")))
#endif
void fillPixels(uint32_t* to, uint32_t value, int32_t count) {
    for (int32_t i = 0; i < count; ++i) to[i] = value;
}

}  // namespace gdi

}  // namespace bw
