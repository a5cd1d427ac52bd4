// Prints every character the aquarium can draw, once each, for the page's font subset:
// the bytes of every drawing in the catalogue (its water and whale frames built for a
// narrow and a wide grid, with water and without), and of every cell a long seeded run
// draws, which adds the pieces spawners make up (seaweed, bubbles, splashes). Run at
// build time under Node: drawn_characters OUTPUT_FILE.
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "aquarium/aquarium.h"
#include "aquarium/still_picture.h"
#include "creatures/catalogue.h"
#include "display/terminal/terminal_presenter.h"
#include "engine/cell_grid.h"
#include "engine/random.h"
#include "shell/web/web_aquarium.h"

namespace {

constexpr int32_t kRunTicks = 4000;

void addFrames(std::bitset<256>& seen, const bw::Sprite& sprite) {
    for (const std::string& frame : sprite.frames) {
        for (const char c : frame) seen.set(static_cast<uint8_t>(c));
    }
}

template <size_t N>
void addFrames(std::bitset<256>& seen, const std::array<bw::Sprite, N>& sprites) {
    for (const bw::Sprite& sprite : sprites) addFrames(seen, sprite);
}

void addCatalogue(std::bitset<256>& seen, const bw::Catalogue& art) {
    for (const bw::Sprite* single : {&art.water, &art.castle, &art.diver, &art.skull, &art.ufo, &art.splat,
                                     &art.creditRising, &art.creditBanner}) {
        addFrames(seen, *single);
    }
    for (const auto* pair : {&art.ship, &art.whale, &art.shark, &art.monster, &art.ducks, &art.swan, &art.bigFish}) {
        addFrames(seen, *pair);
    }
    addFrames(seen, art.fishTable);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawn_characters OUTPUT_FILE\n");
        return 2;
    }
    std::bitset<256> seen;
    bw::Aquarium drawings(bw::seededRandomSource(1));
    for (const int32_t columns : {80, 300}) {
        for (const bool hideWater : {false, true}) {
            drawings.state().routines.prepareTemplates(&drawings.scene(), columns, hideWater);
            addCatalogue(seen, drawings.catalogue());
        }
    }

    bw::HandClock clock;
    bw::Aquarium aquarium(bw::seededRandomSource(1), clock.monotonic());
    bw::SizedGridPresenter presenter(240, 67, aquarium.view());
    bw::runStill(aquarium, clock, presenter, bw::web::pageStart(bw::common::SaverSettings{}), kRunTicks, [&] {
        for (const uint8_t c : aquarium.grid().chars) seen.set(c);
    });
    aquarium.stop();

    // Drawn as --print shows the grid: nothing for 0, a space or '$' (a transparent cell
    // in a drawing), '?' for a byte that is no printable ASCII.
    std::string text;
    for (int c = 0x21; c < 0x7F; ++c) {
        if (seen.test(static_cast<size_t>(c)) && c != '$') text += static_cast<char>(c);
    }
    bool unprintable = false;
    for (int c = 1; c < 256; ++c) unprintable = unprintable || (seen.test(static_cast<size_t>(c)) && (c < 0x20 || c >= 0x7F) && c != '\n');
    if (unprintable && text.find('?') == std::string::npos) text += '?';
    text += '\n';

    // Replaced whole or not at all: a build stopped halfway leaves no short list behind.
    const std::string temporary = std::string(argv[1]) + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    const bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (!file || std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "drawn_characters: cannot write %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    return 0;
}
