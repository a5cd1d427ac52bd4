/*
 * Each owner lets go of its old handle before keeping a new one, so members can be refilled; a
 * Selection must be restored while its context still exists.
 */
#include "display/gdi/gdi_objects.h"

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
    // previous_ has room for one object, so an earlier selection is undone before that is
    // overwritten.
    restore();
    dc_ = dc;
    previous_ = SelectObject(dc, object);
}

void Selection::restore() {
    if (previous_) SelectObject(dc_, previous_);
    previous_ = nullptr;
    dc_ = nullptr;
}

HBITMAP createPixelBitmap(HDC model, int32_t width, int32_t height, uint32_t** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    // At four bytes a pixel every row already ends on a DWORD boundary: 5 pixels take 20 bytes,
    // unpadded.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(model, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    *bits = bitmap ? static_cast<uint32_t*>(pixels) : nullptr;
    return bitmap;
}

}  // namespace gdi

}  // namespace bw
