// Presenters for grids whose size the owner knows in cells (a terminal, a headless run),
// so there is no font to fit: the grid is exactly the size given.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "display/aquarium_view.h"
#include "display/terminal/terminal_encoder.h"
#include "engine/cell_grid.h"
#include "engine/scene.h"

namespace bw {

// Sizes the grid and prepares the palette against the black background, and shows
// nothing: headless printing reads the grid itself.
class SizedGridPresenter : public Presenter {
public:
    // What the view names must outlive the presenter.
    SizedGridPresenter(int32_t columns, int32_t rows, AquariumView aquarium);

    // Takes effect at the next startRenderer, as a window's new size would.
    void setSize(int32_t columns, int32_t rows);

    void startRenderer(bool snapshotParent) override;
    int32_t columns() const override { return grid_.columns; }
    int32_t rows() const override { return grid_.rows; }
    void drawGridAndPresent() override {}
    void restoreBackgroundAndClear() override { grid_.clear(); }
    // Frees the grid storage, as every renderer stop does.
    void stopRenderer() override { grid_.resize(0, 0); }

protected:
    CellGrid& grid_;
    Palette& palette_;

private:
    int32_t wantedColumns_;
    int32_t wantedRows_;
};

// Shows each frame on a terminal: the ANSI difference from the previous frame goes to
// the sink in one piece.
class TerminalPresenter : public SizedGridPresenter {
public:
    using Sink = std::function<void(std::string_view frameBytes)>;

    TerminalPresenter(ColorMode mode, Sink sink, int32_t columns, int32_t rows, AquariumView aquarium);

    void startRenderer(bool snapshotParent) override;
    void drawGridAndPresent() override;
    // The next frame rewrites every cell (after a stop and continue).
    void invalidate() override { encoder_.invalidate(); }

private:
    TerminalEncoder encoder_;
    Sink sink_;
};

}  // namespace bw
