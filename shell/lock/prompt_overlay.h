// Lays the password prompt over the aquarium's own cells: a presenter between the scene
// and its renderer that writes the prompt's line into the grid just before each frame is
// drawn. The scene clears the grid right after, so the line is never part of what it
// builds, moves or collides.
#pragma once

#include <span>

#include "engine/cell_grid.h"
#include "engine/scene.h"
#include "shell/lock/password_prompt.h"

namespace bw::lock {

class PromptOverlay : public Presenter {
public:
    // prompt: null for a saver that shows none. inner and grid (the one inner draws)
    // must outlive the overlay.
    PromptOverlay(Presenter& inner, CellGrid& grid, const PasswordPrompt* prompt)
        : inner_(inner), grid_(grid), prompt_(prompt) {}

    void startRenderer(bool snapshotParent) override { inner_.startRenderer(snapshotParent); }
    int32_t columns() const override { return inner_.columns(); }
    int32_t rows() const override { return inner_.rows(); }
    void drawGridAndPresent() override;
    void restoreBackgroundAndClear() override { inner_.restoreBackgroundAndClear(); }
    void stopRenderer() override { inner_.stopRenderer(); }
    void invalidate() override { inner_.invalidate(); }

private:
    Presenter& inner_;
    CellGrid& grid_;
    const PasswordPrompt* prompt_;
};

// Blanks the grid's middle row and writes the segments centred on it, cut at the grid's
// right edge when they do not fit.
void writePromptLine(CellGrid& grid, std::span<const PromptSegment> line);

}  // namespace bw::lock
