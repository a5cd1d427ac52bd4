/*
 * Checks the order in which chooseDpi takes its sources, the option first, then the Xft.dpi text,
 * then the screen's width in pixels and millimetres, and the limits and fallback it applies.
 */
#include <gtest/gtest.h>

#include <optional>

#include "shell/x11/x11_config.h"

namespace bw::x11 {
namespace {

TEST(X11Dpi, TakesTheDpiFromTheOptionTheResourceOrTheScreen) {
    struct Case {
        const char* name;
        std::optional<int32_t> option;
        // Null stands for no resource at all; like an empty or unusable text, it leaves the choice
        // to the screen.
        const char* xftDpi;
        int32_t widthPx, widthMm;
        int32_t expected;
    };
    // 508 mm is 20 inches, so 3840 pixels give 192. Results are held to 48 to 480: 640 pixels over
    // 5000 mm would be about 3, and becomes 48. A width of 0 mm cannot be divided by, hence the
    // fixed 96.
    const Case cases[] = {
        {"the option wins", 192, "96", 1920, 508, 192},
        {"Xft.dpi before the screen", {}, "144", 1920, 508, 144},
        {"Xft.dpi with a fraction", {}, "120.4", 1920, 508, 120},
        {"Xft.dpi with trailing blanks", {}, "192 ", 1920, 508, 192},
        {"Xft.dpi not a number: the screen", {}, "high", 3840, 508, 192},
        {"Xft.dpi empty: the screen", {}, "", 3840, 508, 192},
        {"Xft.dpi zero: the screen", {}, "0", 1920, 508, 96},
        {"Xft.dpi with junk: the screen", {}, "96dpi", 1920, 508, 96},
        {"Xft.dpi infinite: the screen", {}, "inf", 1920, 508, 96},
        {"Xft.dpi past the range is capped", {}, "1000", 1920, 508, 480},
        {"a 4K screen of 508 mm", {}, nullptr, 3840, 508, 192},
        {"a 1080p screen of 508 mm", {}, nullptr, 1920, 508, 96},
        {"a tiny screen is capped", {}, nullptr, 3840, 10, 480},
        {"a huge screen is capped", {}, nullptr, 640, 5000, 48},
        {"no size in millimetres: 96", {}, nullptr, 1920, 0, 96},
        {"no screen at all: 96", {}, nullptr, 0, 0, 96},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseDpi(c.option, c.xftDpi, c.widthPx, c.widthMm), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace bw::x11
