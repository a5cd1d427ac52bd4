#include "shell/web/page/canvas_backend.h"

#include <emscripten.h>

#include <algorithm>

// The page's side of each operation (page.js); Module.bwCanvas is the page's canvas view,
// handed to the module when the page creates it.
EM_JS(int, bw_js_cell_width, (int height), { return Module.bwCanvas.cellWidth(height); });
EM_JS(void, bw_js_prepare, (int width, int height, int fontHeight),
      { Module.bwCanvas.prepare(width, height, fontHeight); });
EM_JS(void, bw_js_background, (unsigned color), { Module.bwCanvas.background(color); });
EM_JS(void, bw_js_clear, (), { Module.bwCanvas.clear(); });
EM_JS(void, bw_js_color, (unsigned color), { Module.bwCanvas.color(color); });
EM_JS(void, bw_js_cell, (int character, int left, int top, int right, int bottom),
      { Module.bwCanvas.cell(character, left, top, right, bottom); });
EM_JS(void, bw_js_restore, (int left, int top, int right, int bottom),
      { Module.bwCanvas.restore(left, top, right, bottom); });
EM_JS(void, bw_js_release, (), { Module.bwCanvas.release(); });

namespace bw::web {

void CanvasBackend::setSize(int32_t width, int32_t height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

PixelRect CanvasBackend::windowOuterRect() { return PixelRect{0, 0, width_ - 1, height_ - 1}; }

TextExtent CanvasBackend::makeFontAndMeasure(int32_t height) {
    // A font of height h is one whose line (ascent + descent) is h CSS pixels; the page
    // knows the bundled font's advance.
    fontHeight_ = height;
    return TextExtent{bw_js_cell_width(height), height};
}

void CanvasBackend::createBuffers(int32_t width, int32_t height) {
    // Only now is the fitted font known: the page makes its atlas for it.
    bw_js_prepare(width, height, fontHeight_);
}

void CanvasBackend::fillBackground(ColorValue color) { bw_js_background(color); }

void CanvasBackend::copyBackgroundToDrawing() { bw_js_clear(); }

void CanvasBackend::setTextColor(ColorValue color) { bw_js_color(color); }

void CanvasBackend::drawCell(uint8_t character, const PixelRect& cell) {
    bw_js_cell(character, cell.left, cell.top, cell.right, cell.bottom);
}

void CanvasBackend::restoreBackground(const PixelRect& rect) { bw_js_restore(rect.left, rect.top, rect.right, rect.bottom); }

void CanvasBackend::releaseAll() { bw_js_release(); }

}  // namespace bw::web
