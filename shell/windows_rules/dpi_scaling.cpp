/*
 * Converts pixel measures between DPIs in 64-bit integers, the rectangle overload passing each
 * edge through the single-value one.
 */
#include "shell/windows_rules/dpi_scaling.h"

#include <limits>

namespace bw::windows_rules {

int32_t scaleForDpi(int32_t value, uint32_t fromDpi, uint32_t toDpi) {
    if (fromDpi == 0 || toDpi == 0) return value;
    // 64-bit products of a 32-bit value and a DPI cannot overflow.
    const int64_t product = static_cast<int64_t>(value) * toDpi;
    const int64_t half = fromDpi / 2;
    // Integer division drops the fraction towards zero, so a negative product is rounded as a
    // positive one and negated back: -3 from 96 to 144 DPI is -((432 + 48) / 96) = -5.
    const int64_t scaled = product >= 0 ? (product + half) / fromDpi : -((-product + half) / fromDpi);
    if (scaled > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (scaled < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

DialogRect scaleForDpi(const DialogRect& rect, uint32_t fromDpi, uint32_t toDpi) {
    return {scaleForDpi(rect.left, fromDpi, toDpi), scaleForDpi(rect.top, fromDpi, toDpi),
            scaleForDpi(rect.right, fromDpi, toDpi), scaleForDpi(rect.bottom, fromDpi, toDpi)};
}

}  // namespace bw::windows_rules
