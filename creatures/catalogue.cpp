/*
 * Turns the drawings into template sprites and hands each aquarium its own set. catalogueOf()
 * follows the scene's state to its Templates object, whose get() builds the catalogue on the first
 * call and afterwards returns the same one, so changes that spawners make to a template persist.
 * makeCatalogue() passes one random source through every construction, which makes the order of
 * its statements part of what a given seed produces. The rising credit banner is the one template
 * whose frames are computed here, from the finished banner text.
 */
#include "creatures/catalogue.h"

#include <array>
#include <string>
#include <vector>

#include "creatures/art.h"
#include "engine/scene.h"

namespace bw {
namespace {

// These flags run opposite to Facing: kRight is 0 as an array index, but the sprite flag for right
// is 1. Convert with facingFlag(), not with a cast.
constexpr int32_t kRightward = 1;
constexpr int32_t kLeftward = 0;

int32_t facingFlag(Facing facing) { return facing == kRight ? kRightward : kLeftward; }

// Each template's colours are drawn as it is made, so the draws come in the order below.
Sprite fromDrawing(RandomSource& random, const art::Drawing& drawing, int32_t color, int32_t depth,
                   int32_t facingRight, std::string_view name) {
    return Sprite(drawing.frames, drawing.mask, color, depth, facingRight, name, random);
}

// Builds a facing pair whose two drawings share everything but the facing and the name.
template <typename DrawingOf>
std::array<Sprite, 2> pair(RandomSource& random, DrawingOf drawingOf, int32_t color, int32_t depth,
                           std::string_view rightName, std::string_view leftName) {
    // A braced list is evaluated left to right, so the right-facing sprite takes its random draws
    // before the left-facing one.
    return {fromDrawing(random, drawingOf(kRight), color, depth, kRightward, rightName),
            fromDrawing(random, drawingOf(kLeft), color, depth, kLeftward, leftName)};
}

// The rising banner unfolds upward from its bottom rule: frame k shows the top k rows of the
// complete banner above the rule, pushed down by 6 - k empty rows.
std::vector<std::string> risingBannerFrames(std::string_view banner) {
    std::vector<std::string_view> bannerRows;
    for (size_t start = 0;;) {
        const size_t end = banner.find('\n', start);
        // The last row has no newline after it; passing npos as the length then takes the rest of
        // the text. The pieces are views into banner, not copies.
        bannerRows.push_back(banner.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const size_t ruleRow = bannerRows.size() - 1;
    std::vector<std::string> frames;
    for (size_t shown = 0; shown <= ruleRow; ++shown) {
        // Every frame keeps the full height. With seven banner rows ruleRow is 6, so frame 2 is
        // four newlines, rows 0 and 1, then the rule: 4 + 2 + 1 = 7 rows.
        std::string frame(ruleRow - shown, '\n');
        for (size_t row = 0; row < shown; ++row) {
            frame.append(bannerRows[row]);
            frame.push_back('\n');
        }
        frame.append(bannerRows[ruleRow]);
        frames.push_back(std::move(frame));
    }
    return frames;
}

Sprite risingBanner(RandomSource& random) {
    // The views in frames point into the strings of owned, so owned must stay alive and unchanged
    // until the sprite is constructed.
    const std::vector<std::string> owned = risingBannerFrames(art::creditBanner());
    const std::vector<std::string_view> frames(owned.begin(), owned.end());
    return Sprite(frames, std::string_view{}, 7, 0, kRightward, "credit", random);
}

Sprite whale(RandomSource& random, Facing facing) {
    return Sprite(whaleBody(facing), art::whaleMask(facing), 15, 20, facingFlag(facing),
                  facing == kRight ? "whale2right" : "wale2left", random);
}

std::array<Sprite, 18> fishTable(RandomSource& random) {
    std::array<Sprite, 18> table;
    for (int i = 0; i < 18; ++i) {
        // Names count from 1 and are padded to two digits: index 8 gives "fish09", index 9 gives
        // "fish10". Even indices face right, so the facing flag must stay in step with the order
        // of art::fish().
        const std::string name = (i < 9 ? "fish0" : "fish") + std::to_string(i + 1);
        table[i] = fromDrawing(random, art::fish(i), 0, 0, i % 2 == 0 ? kRightward : kLeftward, name);
    }
    return table;
}

}  // namespace

Catalogue makeCatalogue(RandomSource& random) {
    Catalogue c;
    // The water's frame depends on the grid width, so the scene makes it at every start.
    c.water = Sprite(std::string_view{}, std::string_view{}, 3, 22, kRightward, "water_lines", random);
    c.castle = fromDrawing(random, art::castle(), 8, 22, kRightward, "castel");
    c.diver = fromDrawing(random, art::diver(), 7, 0, kRightward, "diver");
    c.skull = fromDrawing(random, art::skull(), 7, 0, kRightward, "skull");
    c.ufo = fromDrawing(random, art::ufo(), 2, 0, kRightward, "UFO");
    c.ship = pair(random, art::ship, 15, 21, "ship2right", "ship2left");
    c.whale = {whale(random, kRight), whale(random, kLeft)};
    c.shark = pair(random, art::shark, 3, 2, "shark2right", "shark2left");
    c.monster = pair(random, art::monster, 10, 0, "monster2right", "monster2left");
    c.ducks = pair(random, art::ducks, 15, 0, "ducks2right", "ducks2left");
    c.swan = pair(random, art::swan, 15, 0, "swan2right", "swan2left");
    c.splat = fromDrawing(random, art::splat(), 12, 0, kRightward, "splat");
    c.bigFish = pair(random, art::bigFish, 14, 0, "bigfish2right", "bigfish2left");
    c.creditRising = risingBanner(random);
    c.creditBanner = Sprite(art::creditBanner(), std::string_view{}, 7, 0, kRightward, "credit", random);
    c.fishTable = fishTable(random);
    return c;
}

Catalogue& Templates::get(RandomSource& random) {
    // Only the call that builds the catalogue uses random; later calls ignore it. The returned
    // reference points into this object and must not outlive it.
    if (!catalogue_) catalogue_.emplace(makeCatalogue(random));
    return *catalogue_;
}

// The cast is unchecked, so state.templates must already point to a live Templates object;
// plugCreatureRoutines() sets it.
Catalogue& catalogueOf(Scene& scene) { return static_cast<Templates*>(scene.state.templates)->get(scene.state.random); }

}  // namespace bw
