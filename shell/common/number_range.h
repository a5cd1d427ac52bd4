// The whole numbers the command line and the page's address take, each with its range
// and the words that say it: one range a value, which both parsers and the help use.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "shell/common/whole_number.h"

namespace bw::common {

template <typename Number>
struct NumberRange {
    Number least;
    Number most;

    // The whole text as one number in range, or false.
    bool parse(std::string_view text, Number& value) const {
        Number parsed{};
        if (!parseWhole(text, parsed) || parsed < least || parsed > most) return false;
        value = parsed;
        return true;
    }
    // "a whole number from LEAST to MOST"
    std::string wants() const {
        return "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
    }
};

// How many fish (the stored setting's whole range: the scene decides what a count means).
inline constexpr NumberRange<int32_t> kFishRange{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
// The seed of a repeatable aquarium.
inline constexpr NumberRange<uint64_t> kSeedRange{0, std::numeric_limits<uint64_t>::max()};
// The ticks of a still picture: stepped without drawing, so the most take well under a
// second natively and in a browser.
inline constexpr NumberRange<int32_t> kTicksRange{0, 100'000};
// Dots per inch for the first font height.
inline constexpr NumberRange<int32_t> kDpiRange{48, 480};
// Seconds without input before the idle saver starts: within the X server's own
// screen-saver timeout, a 16-bit count of seconds, so one range holds for every source.
inline constexpr NumberRange<int32_t> kIdleRange{1, 32'767};

// A grid the program prints or fills (a terminal): at most this many cells a side and in
// all. A larger terminal shows the aquarium in its top left part.
inline constexpr int32_t kMaxGridSide = 10'000;
inline constexpr int64_t kMaxGridCells = 4'000'000;

}  // namespace bw::common
