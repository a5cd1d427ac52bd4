/*
 * Checks a fixed-size store that gives each pair of colour and key its own block of pixels. The
 * caller asks find for a place, draws into pixels() when the place is fresh, and reuses it
 * afterwards; reset sets the look size and empties the store.
 */
#include "display/cell_looks.h"

#include <gtest/gtest.h>

#include <set>

namespace bw {
namespace {

TEST(CellLooks, EachColourAndKeyGetsOnePlaceMadeOnceUntilFull) {
    // Four keys means keys 0 to 3, and a 2 x 3 look takes 6 of the 30 pixels.
    CellLooks looks(4, 5 * 6);  // room for five looks of 2 x 3
    looks.reset(2, 3);
    struct Case {
        ColorValue color;
        size_t key;
        bool fresh;
        const char* why;
    };
    const Case cases[] = {
        {7, 0, true, "the first look"},
        {7, 0, false, "found again"},
        {7, 3, true, "another key"},
        {9, 0, true, "another colour, the same key"},
        {7, 3, false, "the first colour again"},
        {9, 3, true, "a fourth"},
        {11, 1, true, "a fifth fills the room"},
    };
    std::set<size_t> places;
    for (const Case& c : cases) {
        const CellLooks::Place place = looks.find(c.color, c.key);
        EXPECT_EQ(place.fresh, c.fresh) << c.why;
        ASSERT_NE(place.offset, CellLooks::kNoPlace) << c.why;
        EXPECT_EQ(place.offset % 6, 0u) << c.why;
        if (!c.fresh) continue;
        EXPECT_TRUE(places.insert(place.offset).second) << c.why << ": a place of its own";
        // Each look's pixels are the caller's to draw; they stay as drawn.
        looks.pixels()[place.offset + 5] = static_cast<uint32_t>(c.color * 100 + c.key);
    }
    const CellLooks::Place again = looks.find(9, 0);
    // 9 * 100 + 0, written when this look was fresh and untouched by the later ones.
    EXPECT_EQ(looks.pixels()[again.offset + 5], 900u);

    EXPECT_EQ(looks.find(11, 2).offset, CellLooks::kNoPlace) << "full: no new look";
    EXPECT_FALSE(looks.find(7, 0).fresh) << "the others stay";
    EXPECT_EQ(looks.find(7, 4).offset, CellLooks::kNoPlace) << "a key beyond the keys";

    looks.reset(1, 1);
    EXPECT_TRUE(looks.find(7, 0).fresh) << "a reset forgets every look";
    looks.reset(0, 3);
    EXPECT_EQ(looks.find(7, 0).offset, CellLooks::kNoPlace) << "no cells, no looks";
}

}  // namespace
}  // namespace bw
