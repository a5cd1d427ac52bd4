// How the saver window and the configuration dialog reach the process's one aquarium and
// the one GDI renderer that shows it; the application object owns all three. Whichever
// window starts the aquarium gives the backend its window first, so the renderer paints
// that window until the next start.
#pragma once

#include <windows.h>

#include "aquarium/aquarium.h"
#include "display/gdi/gdi_backend.h"
#include "display/text_renderer.h"

namespace bw::windows {

struct SharedAquarium {
    Aquarium& aquarium;
    GdiBackend& backend;
    TextRenderer& renderer;

    // Starts (or restarts) the aquarium in this window, its cells at the size in inches
    // they have at 96 DPI on a display of this DPI.
    void startIn(HWND window, UINT dpi, const StartOptions& options) {
        backend.setWindow(window);
        renderer.setStartFontHeight(startFontHeightForDpi(static_cast<int32_t>(dpi)));
        aquarium.start(renderer, options);
    }
    // This window lost some of its picture (a paint request, a control drawing over it):
    // if the renderer paints it, the next frame is drawn and shown whole.
    void invalidate(HWND window) {
        if (window != nullptr && window == backend.window()) renderer.invalidate();
    }
};

}  // namespace bw::windows
