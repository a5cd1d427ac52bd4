// Cell arithmetic near the ends of the 32-bit range saturates instead of wrapping.
#pragma once

#include <algorithm>
#include <cstdint>

namespace bw {

constexpr int32_t saturate32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace bw
