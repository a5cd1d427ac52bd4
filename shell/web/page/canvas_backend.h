// The text renderer's drawing operations on the page's canvas. The pixels are the page's
// business (page.js: a glyph atlas in device pixels); this side hands it sizes in CSS
// pixels, colours and cells, one call each.
#pragma once

#include "display/render_backend.h"

namespace bw::web {

class CanvasBackend : public RenderBackend {
public:
    // The canvas's size in CSS pixels, as the page last measured it.
    void setSize(int32_t width, int32_t height);

    PixelRect windowOuterRect() override;
    TextExtent makeFontAndMeasure(int32_t height) override;
    void deleteFont() override {}
    void createBuffers(int32_t width, int32_t height) override;
    void fillBackground(ColorValue color) override;
    // A canvas has nothing behind it to sample.
    bool snapshotParent() override { return false; }
    void copyBackgroundToDrawing() override;
    void setTextColor(ColorValue color) override;
    void drawCell(uint8_t character, const PixelRect& cell) override;
    // An atlas glyph carries its cell's background.
    bool paintsWholeCells() const override { return true; }
    // The canvas shows what is drawn on it: nothing to copy.
    void present() override {}
    void restoreBackground(const PixelRect& rect) override;
    void presentRects(std::span<const PixelRect>) override {}
    void releaseAll() override;
    ColorValue pixel(int32_t, int32_t) const override { return 0; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t fontHeight_ = 0;
};

}  // namespace bw::web
