// The functions the page (page.js) calls, exported from the module. One page, one
// aquarium: the state lives here for the life of the page.
#include <emscripten.h>

#include <memory>
#include <string>

#include "display/terminal/grid_text.h"
#include "display/text_renderer.h"
#include "shell/web/page/canvas_backend.h"
#include "shell/web/web_aquarium.h"
#include "shell/web/web_options.h"

namespace {

struct Page {
    bw::web::WebOptions options;
    bw::web::CanvasBackend canvas;
    std::unique_ptr<bw::web::WebAquarium> aquarium;
    std::string text;  // the last string handed to the page, kept until the next
};

Page& page() {
    static Page instance;
    return instance;
}

}  // namespace

extern "C" {

// The page's parameters, the stored choices first and then the address's query. Returns
// how many were ignored; bw_warning(i) gives each reason.
EMSCRIPTEN_KEEPALIVE int bw_configure(const char* query) {
    Page& p = page();
    p.aquarium.reset();
    p.options = bw::web::parseWebQuery(query ? query : "");
    // The text renderer on the canvas, for each aquarium the page shows.
    p.aquarium = std::make_unique<bw::web::WebAquarium>(
        [&p](bw::AquariumView view) { return std::make_unique<bw::TextRenderer>(p.canvas, view); }, p.options);
    return static_cast<int>(p.options.warnings.size());
}

EMSCRIPTEN_KEEPALIVE const char* bw_warning(int index) {
    const auto& warnings = page().options.warnings;
    if (index < 0 || static_cast<size_t>(index) >= warnings.size()) return "";
    return warnings[static_cast<size_t>(index)].c_str();
}

EMSCRIPTEN_KEEPALIVE int bw_full_redraw() { return page().options.fullRedraw ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE int bw_still() { return page().aquarium && page().aquarium->still() ? 1 : 0; }

// The canvas's size in CSS pixels: the first start, and every change of size.
EMSCRIPTEN_KEEPALIVE void bw_start(int width, int height, double nowMs) {
    Page& p = page();
    if (!p.aquarium) bw_configure("");
    p.canvas.setSize(width, height);
    p.aquarium->start(nowMs);
}

EMSCRIPTEN_KEEPALIVE int bw_frame(double nowMs) { return page().aquarium && page().aquarium->frame(nowMs) ? 1 : 0; }

// Milliseconds until the next tick is due; negative when none will come.
EMSCRIPTEN_KEEPALIVE double bw_wait(double nowMs) {
    return page().aquarium ? page().aquarium->millisecondsToTick(nowMs) : -1;
}

EMSCRIPTEN_KEEPALIVE void bw_pause() {
    if (page().aquarium) page().aquarium->pause();
}

EMSCRIPTEN_KEEPALIVE void bw_resume(double nowMs) {
    if (page().aquarium) page().aquarium->resume(nowMs);
}

EMSCRIPTEN_KEEPALIVE void bw_set_slowdown(double factor) {
    if (page().aquarium) page().aquarium->setSlowdown(factor);
}

EMSCRIPTEN_KEEPALIVE void bw_redraw(double nowMs) {
    if (page().aquarium) page().aquarium->redraw(nowMs);
}

// Ticks since the page opened; a double, so it never wraps in the page's life.
EMSCRIPTEN_KEEPALIVE double bw_ticks() { return page().aquarium ? static_cast<double>(page().aquarium->ticks()) : 0; }

EMSCRIPTEN_KEEPALIVE int bw_columns() { return page().aquarium ? page().aquarium->columns() : 0; }
EMSCRIPTEN_KEEPALIVE int bw_rows() { return page().aquarium ? page().aquarium->rows() : 0; }

// The grid as `brinewhistle --print` prints it: in a still picture, the one shown.
EMSCRIPTEN_KEEPALIVE const char* bw_grid_text() {
    Page& p = page();
    p.text = p.aquarium ? bw::gridText(p.aquarium->grid()) : std::string();
    return p.text.c_str();
}

}  // extern "C"
