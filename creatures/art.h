// The drawings behind the catalogue's templates, kept apart from the code that builds sprites
// from them so that each family of creatures can be redrawn in its own file.
#pragma once

#include <span>
#include <string_view>

#include "creatures/catalogue.h"

namespace bw::art {

// The literals open with a newline so that their rows line up in the source; this drops it.
consteval std::string_view rows(std::string_view text) { return text.substr(1); }

// Frames of one template and the one colour mask that serves all of them.
struct Drawing {
    std::span<const std::string_view> frames;
    std::string_view mask;
};

// art_scenery.cpp
Drawing castle();
Drawing diver();
Drawing skull();
Drawing ufo();
// The complete credit banner; the rising one is cut from it.
std::string_view creditBanner();

// art_fish.cpp: index 0..17, even indexes face right, odd ones are their mirror images.
Drawing fish(int index);

// art_surface.cpp (the whale bodies and spout pieces are declared in catalogue.h)
Drawing ship(Facing facing);
Drawing ducks(Facing facing);
Drawing swan(Facing facing);
Drawing monster(Facing facing);
// Seven rows: three for the spout above the four of the body.
std::string_view whaleMask(Facing facing);

// art_deep.cpp
Drawing shark(Facing facing);
Drawing bigFish(Facing facing);
Drawing splat();

}  // namespace bw::art
