// The process-wide text renderer on GDI, in the shape the scene draws through.
#pragma once

#include <windows.h>

#include "display/gdi/gdi_backend.h"
#include "display/text_renderer.h"
#include "engine/scene.h"

namespace bw {

class GdiPresenter : public Presenter {
public:
    GdiPresenter() : renderer_(backend_) {}

    // The window the next start paints: the saver window or the dialog's preview.
    void attach(HWND window) { backend_.setWindow(window); }
    // The first font height the next start tries (see startFontHeightForDpi).
    void setStartFontHeight(int32_t height) { renderer_.setStartFontHeight(height); }

    void startRenderer(bool snapshotParent) override { renderer_.startRenderer(snapshotParent); }
    int32_t columns() const override { return renderer_.columns(); }
    int32_t rows() const override { return renderer_.rows(); }
    void drawGridAndPresent() override { renderer_.drawGridAndPresent(); }
    void restoreBackgroundAndClear() override { renderer_.restoreBackgroundAndClear(); }
    void stopRenderer() override { renderer_.stopRenderer(); }
    // This window lost some of its picture (a paint request, a control drawing over it):
    // if the renderer paints it, the next frame is drawn and shown whole.
    void invalidate(HWND window) {
        if (window != nullptr && window == backend_.window()) renderer_.invalidate();
    }

    const TextRenderer& renderer() const { return renderer_; }

private:
    GdiBackend backend_;  // declared first: the renderer holds a reference to it
    TextRenderer renderer_;
};

// There is one renderer in the process, shared by whichever window shows a scene.
GdiPresenter& gdiPresenter();

}  // namespace bw
