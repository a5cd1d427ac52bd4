/*
 * Picks one DPI from an ordered list of sources, the first usable one winning, and clamps what a
 * source gives to kDpiRange.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "shell/common/number_range.h"
#include "shell/x11/x11_config.h"

namespace bw::x11 {

int32_t chooseDpi(std::optional<int32_t> asked, const char* xftDpi, int32_t screenWidthPx, int32_t screenWidthMm) {
    constexpr int32_t kDefaultDpi = 96;
    const int32_t least = common::kDpiRange.least;
    const int32_t most = common::kDpiRange.most;
    const auto clamped = [&](double dpi) { return std::clamp(static_cast<int32_t>(std::lround(dpi)), least, most); };
    if (asked) return std::clamp(*asked, least, most);
    if (xftDpi != nullptr) {
        // Desktops write it as a whole number or with a fraction ("96", "144.0").
        char* end = nullptr;
        const double value = std::strtod(xftDpi, &end);
        while (end && (*end == ' ' || *end == '\t')) ++end;
        // The whole string must be a number: "96dpi" is passed over in favour of the screen's
        // size.
        if (end != xftDpi && end && *end == '\0' && std::isfinite(value) && value > 0.0) return clamped(value);
    }
    // 25.4 mm make an inch: 1920 pixels over 508 mm give 96.
    if (screenWidthPx > 0 && screenWidthMm > 0) return clamped(screenWidthPx * 25.4 / screenWidthMm);
    return kDefaultDpi;
}

}  // namespace bw::x11
