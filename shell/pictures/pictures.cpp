/*
 * Turns the aquarium into text on standard output, in two ways. runPrint runs a live aquarium
 * forward by a hand-driven clock and prints the grid that is left. runGallery starts no scene: it
 * prepares the catalogue's templates, copies each in turn and rasterizes every frame into a small
 * grid of its own, which appendFrame turns into coloured rows. Both build the whole text first and
 * return the status of the single write.
 */
#include "shell/pictures/pictures.h"

#include <array>
#include <string>
#include <vector>

#include "aquarium/aquarium.h"
#include "aquarium/still_picture.h"
#include "creatures/catalogue.h"
#include "display/palette.h"
#include "display/terminal/grid_text.h"
#include "display/terminal/terminal_presenter.h"
#include "engine/cell_grid.h"
#include "engine/random.h"
#include "engine/rasterizer.h"
#include "shell/common/saver_start.h"
#include "shell/posix/write_all.h"

namespace bw::pictures {
namespace {
// Every template of the catalogue, in the order a reader meets them in the aquarium.
std::vector<Sprite*> galleryTemplates(Catalogue& art) {
    // The pointers lead into art, so they hold only while the catalogue lives.
    std::vector<Sprite*> all = {&art.water, &art.castle};
    for (Sprite& fish : art.fishTable) all.push_back(&fish);
    for (auto* pair : {&art.ship, &art.whale, &art.monster, &art.ducks, &art.swan, &art.shark, &art.bigFish}) {
        all.push_back(&(*pair)[kRight]);
        all.push_back(&(*pair)[kLeft]);
    }
    for (Sprite* single : {&art.splat, &art.diver, &art.skull, &art.ufo, &art.creditRising, &art.creditBanner}) {
        all.push_back(single);
    }
    return all;
}

// reset: what ends a row's colours (empty when there are none).
void appendFrame(std::string& out, Sprite& sprite, size_t frame, const std::array<std::string, 16>& ink,
                 const std::string& background, const std::string& reset) {
    const int32_t width = sprite.width();
    const int32_t height = sprite.height();
    CellGrid grid;
    // The grid is exactly the sprite's size, and the limits passed below are its last column and
    // row: a width of 10 gives 9.
    grid.resize(width, height);
    sprite.frameIndex = static_cast<int32_t>(frame);
    rasterizeSprite(grid, sprite, 0, 0, 0, width - 1, height - 1, 0, nullptr);
    for (int32_t row = 0; row < height; ++row) {
        out += "  " + background;
        // No colour is -1, so the first visible character of each row writes its sequence again
        // after the reset that ended the row before.
        int32_t current = -1;
        for (int32_t column = 0; column < width; ++column) {
            const size_t at = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column);
            const char shown = displayedChar(grid.chars[at]);
            // Anything outside 0 to 15 becomes 15, which keeps the index within ink's 16 entries.
            const int32_t color = grid.colors[at] >= 0 && grid.colors[at] <= 15 ? grid.colors[at] : 15;
            // A space shows no ink, so it changes nothing: colour 4, a space and 4 again write one
            // sequence, while 4 then 2 write two.
            if (shown != ' ' && color != current) {
                out += ink[static_cast<size_t>(color)];
                current = color;
            }
            out += shown;
        }
        out += reset;
        out += '\n';
    }
}

}  // namespace

int runPrint(const PrintConfig& config) {
    HandClock clock;
    Aquarium aquarium(randomFor(config.still), clock.monotonic());
    SizedGridPresenter presenter(config.columns, config.rows, aquarium.view());
    runStill(aquarium, clock, presenter, common::saverStart(config.still.settings), config.still.ticks);
    // The grid the last render pass built; the presenter shows nothing.
    const std::string text = gridText(aquarium.grid(), config.colors);
    aquarium.stop();
    return posix::writeStandardOutput(text);
}

int runGallery(const GalleryConfig& config) {
    Aquarium aquarium(config.seed ? seededRandomSource(*config.seed) : secureRandomSource());
    // The water and whale frames are built for a grid width at each start.
    aquarium.state().routines.prepareTemplates(&aquarium.scene(), 80, false);
    Palette palette = BasePalette;
    adjustPaletteContrast(palette, BackgroundColor);
    std::array<std::string, 16> ink;
    for (size_t i = 0; i < ink.size(); ++i) ink[i] = foregroundSequence(config.colors, palette[i]);
    const std::string background = backgroundSequence(config.colors, BackgroundColor);
    const std::string reset = config.colors == ColorMode::None ? "" : "\x1b[0m";

    std::string out = "brinewhistle gallery: every drawing of the aquarium, frame by frame\n\n";
    for (Sprite* original : galleryTemplates(aquarium.catalogue())) {
        // appendFrame sets frameIndex and the callbacks are cleared below, so this works on a copy
        // and leaves the catalogue's template as it was.
        Sprite sprite;
        sprite.copyFrom(*original, aquarium.state().random);
        // Drawing only: none of the routines of a live sprite may run here.
        sprite.onFrame = nullptr;
        sprite.onDeath = nullptr;
        sprite.onCollide = nullptr;
        const size_t frames = sprite.frames.size();
        out += sprite.name ? *sprite.name : std::string("(unnamed)");
        out += " (" + std::to_string(frames) + (frames == 1 ? " frame)\n" : " frames)\n");
        for (size_t frame = 0; frame < frames; ++frame) {
            // Frames are indexed from 0 but labelled from 1; a lone frame gets no label.
            if (frames > 1) out += " frame " + std::to_string(frame + 1) + "\n";
            appendFrame(out, sprite, frame, ink, background, reset);
        }
        out += '\n';
    }
    return posix::writeStandardOutput(out);
}

}  // namespace bw::pictures
