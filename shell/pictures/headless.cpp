/*
 * Runs the aquarium without a screen and writes the result to standard output as text. One path
 * steps a real scene on a clock moved by hand, then turns the shared cell grid into characters
 * and, on request, a second block of colour digits. The other starts no scene: it copies each
 * listed catalogue sprite, rasterizes its frames one by one and adds colour sequences. Both work
 * through process-wide state (routines, palette, random source, clock), so the setup calls must
 * come before the drawing that reads it.
 */
#include "shell/pictures/headless.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "creatures/aquarium.h"
#include "creatures/catalogue.h"
#include "display/palette.h"
#include "display/terminal/terminal_presenter.h"
#include "engine/cell_grid.h"
#include "engine/process_state.h"
#include "engine/random.h"
#include "engine/rasterizer.h"
#include "engine/scene.h"
#include "shell/posix/saver_start.h"
#include "shell/terminal/terminal_io.h"

namespace bw::posix {
namespace {

// Counted in the hand-driven clock's units: after 25 ticks it reads 2500, which is 2.5 seconds to
// the scene.
constexpr int32_t kMillisecondsPerTick = 100;

// A clock that moves only when the run says so, so a printed picture never depends on
// how fast the machine is.
MonotonicClock handDrivenClock(std::shared_ptr<int64_t> milliseconds) {
    return MonotonicClock{
        [](int64_t& frequency) {
            // 1000 counts a second make the shared counter a count of milliseconds.
            frequency = 1000;
            return true;
        },
        [milliseconds] { return *milliseconds; },
    };
}

std::string gridText(const CellGrid& grid, bool withColors) {
    const size_t columns = static_cast<size_t>(grid.columns);
    const size_t rows = static_cast<size_t>(grid.rows);
    std::string text;
    // Exact for both layouts: 80 by 25 takes 81 * 25 = 2025 characters, and with colours 2025 * 2
    // + 1 = 4051, the extra one being the blank line between the blocks.
    text.reserve((columns + 1) * rows * (withColors ? 2 : 1) + 1);
    for (size_t row = 0; row < rows; ++row) {
        for (size_t column = 0; column < columns; ++column) text += displayedChar(grid.chars[row * columns + column]);
        text += '\n';
    }
    if (withColors) {
        text += '\n';
        for (size_t row = 0; row < rows; ++row) {
            for (size_t column = 0; column < columns; ++column) {
                const size_t at = row * columns + column;
                const int32_t color = grid.colors[at];
                // A cell holding character 0 gets a dot, which keeps it apart from a drawn cell of
                // colour 0.
                if (grid.chars[at] == 0) {
                    text += '.';
                } else {
                    text += color >= 0 && color <= 15 ? "0123456789abcdef"[color] : '?';
                }
            }
            text += '\n';
        }
    }
    return text;
}

// Every template of the catalogue, in the order a reader meets them in the aquarium.
std::vector<Sprite*> galleryTemplates(Catalogue& art) {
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
    grid.resize(width, height);
    // The frame to draw is picked through the sprite's own state, so the caller's sprite is
    // changed.
    sprite.frameIndex = static_cast<int32_t>(frame);
    rasterizeSprite(grid, sprite, 0, 0, 0, width - 1, height - 1, 0, nullptr);
    for (int32_t row = 0; row < height; ++row) {
        out += "  " + background;
        // Matches no colour, so each row writes its ink afresh; the reset at the end of the row
        // before has cleared it.
        int32_t current = -1;
        for (int32_t column = 0; column < width; ++column) {
            const size_t at = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column);
            const char shown = displayedChar(grid.chars[at]);
            const int32_t color = grid.colors[at] >= 0 && grid.colors[at] <= 15 ? grid.colors[at] : 15;
            // Spaces show only background, so they never cause a colour change: colours 1, 1, 7, 2
            // under "ab c" write ink before a and before c only.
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

void runHeadless(Presenter& presenter, const PosixOptions& options, const SaverSettings& settings,
                 const std::function<void()>& show) {
    installAquariumRoutines();
    // Must precede the scene's start, so that whatever is drawn at random there already follows
    // the seed.
    if (options.seed) setRandomSource(seededRandomSource(*options.seed));
    auto now = std::make_shared<int64_t>(0);
    // Installed before the scene is built: the scene reads the clock's frequency then.
    processState().clock = handDrivenClock(now);

    Scene scene;
    startScene(scene, presenter, fullScreenStart(settings));
    // With zero ticks the loop is skipped and the picture is the scene as it stands right after
    // its start.
    for (int32_t tick = 0; tick < options.ticks; ++tick) {
        *now += kMillisecondsPerTick;
        stepScene(scene);
    }
    // Called before the scene is stopped, while the grid still belongs to a running scene.
    show();
    stopScene(scene);
}

// The result serves as an exit status: 0 for success or a closed pipe, 1 for any other write
// error.
int writeStandardOutput(std::string_view text) {
    if (writeAll(STDOUT_FILENO, text)) return 0;
    // A reader that stops early (| head) is not an error.
    if (errno == EPIPE) return 0;
    std::fprintf(stderr, "brinewhistle: write error: %s\n", std::strerror(errno));
    return 1;
}

int runPrint(const PosixOptions& options, const SaverSettings& settings) {
    SizedGridPresenter presenter(options.columns, options.rows);
    std::string text;
    // The grid the last render pass built; the presenter shows nothing.
    runHeadless(presenter, options, settings, [&] { text = gridText(sharedGrid(), options.colors); });
    return writeStandardOutput(text);
}

int runGallery(ColorMode mode) {
    installAquariumRoutines();
    // The water and whale frames are built for a grid width at each start.
    if (processState().routines.prepareTemplates) processState().routines.prepareTemplates(80, false);
    // The inks below are read from the palette, so it is reset and adjusted for the background
    // first.
    resetPalette();
    adjustPaletteContrast(BackgroundColor);
    std::array<std::string, 16> ink;
    for (size_t i = 0; i < ink.size(); ++i) ink[i] = foregroundSequence(mode, palette()[i]);
    const std::string background = backgroundSequence(mode, BackgroundColor);
    const std::string reset = mode == ColorMode::None ? "" : "\x1b[0m";

    std::string out = "brinewhistle gallery: every drawing of the aquarium, frame by frame\n\n";
    for (Sprite* original : galleryTemplates(catalogue())) {
        // Working on a copy leaves the catalogue's own routines and frame index untouched.
        Sprite sprite;
        sprite.copyFrom(*original);
        // Drawing only: none of the routines of a live sprite may run here.
        sprite.onFrame = nullptr;
        sprite.onDeath = nullptr;
        sprite.onCollide = nullptr;
        const size_t frames = sprite.frames.size();
        out += sprite.name ? *sprite.name : std::string("(unnamed)");
        out += " (" + std::to_string(frames) + (frames == 1 ? " frame)\n" : " frames)\n");
        for (size_t frame = 0; frame < frames; ++frame) {
            if (frames > 1) out += " frame " + std::to_string(frame + 1) + "\n";
            appendFrame(out, sprite, frame, ink, background, reset);
        }
        out += '\n';
    }
    return writeStandardOutput(out);
}

}  // namespace bw::posix
