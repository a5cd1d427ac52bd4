// The art catalogue: every drawing as a mutable template sprite. Each aquarium has a
// catalogue of its own, which its spawners rewrite.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/random.h"
#include "engine/sprite.h"

namespace bw {

// Index 0 of every facing pair is the right-facing template, 1 the left-facing one.
enum Facing { kRight = 0, kLeft = 1 };

struct Catalogue {
    Sprite water;          // "water_lines"
    Sprite castle;         // "castel"
    Sprite diver;          // "diver"
    Sprite skull;          // "skull"
    Sprite ufo;            // "UFO"
    std::array<Sprite, 2> ship;     // "ship2right", "ship2left"
    std::array<Sprite, 2> whale;    // "whale2right", "wale2left"
    std::array<Sprite, 2> shark;    // "shark2right", "shark2left"
    std::array<Sprite, 2> monster;  // "monster2right", "monster2left"
    std::array<Sprite, 2> ducks;    // "ducks2right", "ducks2left"
    std::array<Sprite, 2> swan;     // "swan2right", "swan2left"
    Sprite splat;                   // "splat"
    std::array<Sprite, 2> bigFish;  // "bigfish2right", "bigfish2left"
    Sprite creditRising;            // "credit", 7 frames
    Sprite creditBanner;            // "credit", 1 frame
    std::array<Sprite, 18> fishTable;  // "fish01" .. "fish18"
};

// Every template from the drawings, in a fixed order, each one's colour classes drawn
// from random as it is made.
Catalogue makeCatalogue(RandomSource& random);

// One aquarium's templates: made the first time a routine needs them (its colours drawn
// then, from that aquarium's source); spawners change them in place.
class Templates {
public:
    Catalogue& get(RandomSource& random);

private:
    std::optional<Catalogue> catalogue_;
};

// The templates of the aquarium a scene belongs to: the Templates its state names.
Catalogue& catalogueOf(Scene& scene);

// The whale bodies (4 rows) that buildWhaleFrames puts under the spout pieces.
std::string_view whaleBody(Facing facing);
// Spout piece for stage 0..6: three rows, each ended by "\n".
std::string_view spoutPiece(Facing facing, int stage);

}  // namespace bw
