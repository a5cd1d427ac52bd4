// The credits that the configuration dialog shows in its preview control, behind the
// aquarium: five lines separated by CR LF, none after the last.
#pragma once

#include <cstddef>
#include <string_view>

namespace bw::windows_rules {

inline constexpr std::string_view kCreditsText =
    "brinewhistle for Windows V1.3 by the brinewhistle team\r\n"
    "Based on brinewhistle, the terminal aquarium\r\n"
    " https://brinewhistle.example/\r\n"
    "Drawings by the brinewhistle team\r\n"
    " https://brinewhistle.example/drawings/";

// The dialog's text field has a fixed size: the wording above is padded to fill it.
inline constexpr std::size_t kCreditsTextLength = 208;

}  // namespace bw::windows_rules
