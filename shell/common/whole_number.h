// A whole number written in decimal, as options, addresses and settings give it.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace bw::common {

// True when the whole text is one number that fits Number; nothing else is accepted
// (no sign for unsigned types, no spaces, no trailing text).
template <typename Number>
bool parseWhole(std::string_view text, Number& value) {
    if (text.empty()) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace bw::common
