// The text renderer over the raster backend, in the shape the scene draws through.
#pragma once

#include "display/raster/raster_backend.h"
#include "display/text_renderer.h"
#include "engine/cell_grid.h"
#include "engine/scene.h"

namespace bw {

class RasterPresenter : public Presenter {
public:
    // The font, the target and the grid must outlive the presenter. The grid is the
    // process-wide one unless the caller runs several scenes at once (one per output).
    RasterPresenter(RasterFont& font, RasterTarget& target, CellGrid& grid = sharedGrid())
        : backend_(font, target), renderer_(backend_, grid) {}

    void startRenderer(bool snapshotParent) override { renderer_.startRenderer(snapshotParent); }
    int32_t columns() const override { return renderer_.columns(); }
    int32_t rows() const override { return renderer_.rows(); }
    void drawGridAndPresent() override { renderer_.drawGridAndPresent(); }
    void restoreBackgroundAndClear() override { renderer_.restoreBackgroundAndClear(); }
    void stopRenderer() override { renderer_.stopRenderer(); }

    const TextRenderer& renderer() const { return renderer_; }
    TextRenderer& renderer() { return renderer_; }
    RasterBackend& backend() { return backend_; }

private:
    RasterBackend backend_;  // declared first: the renderer holds a reference to it
    TextRenderer renderer_;
};

}  // namespace bw
