#include "display/terminal/terminal_presenter.h"

#include <utility>

#include "display/palette.h"

namespace bw {

SizedGridPresenter::SizedGridPresenter(int32_t columns, int32_t rows, AquariumView aquarium)
    : grid_(aquarium.grid), palette_(aquarium.palette), wantedColumns_(columns), wantedRows_(rows) {}

void SizedGridPresenter::setSize(int32_t columns, int32_t rows) {
    wantedColumns_ = columns;
    wantedRows_ = rows;
}

void SizedGridPresenter::startRenderer(bool /*snapshotParent: a terminal has no parent picture*/) {
    resetPalette(palette_);
    adjustPaletteContrast(palette_, BackgroundColor);
    grid_.resize(wantedColumns_, wantedRows_);
}

TerminalPresenter::TerminalPresenter(ColorMode mode, Sink sink, int32_t columns, int32_t rows, AquariumView aquarium)
    : SizedGridPresenter(columns, rows, aquarium), encoder_(mode), sink_(std::move(sink)) {}

void TerminalPresenter::startRenderer(bool snapshotParent) {
    SizedGridPresenter::startRenderer(snapshotParent);
    // After a resize the terminal's old contents no longer line up with the grid.
    encoder_.invalidate();
}

void TerminalPresenter::drawGridAndPresent() {
    const std::string_view bytes = encoder_.encode(grid_, palette_);
    if (sink_ && !bytes.empty()) sink_(bytes);
}

}  // namespace bw
