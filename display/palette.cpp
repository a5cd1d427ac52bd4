#include "display/palette.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"

namespace bw {

const Palette BasePalette = {
    rgbColor(0, 0, 0),        // 0 black
    rgbColor(0, 0, 170),      // 1 dark blue
    rgbColor(24, 175, 24),    // 2 green
    rgbColor(20, 147, 147),   // 3 dark cyan
    rgbColor(170, 50, 50),    // 4 dark red
    rgbColor(170, 0, 170),    // 5 dark magenta
    rgbColor(170, 100, 23),   // 6 brown
    rgbColor(170, 170, 170),  // 7 light grey
    rgbColor(103, 103, 103),  // 8 dark grey
    rgbColor(0, 0, 255),      // 9 blue
    rgbColor(0, 255, 0),      // 10 bright green
    rgbColor(83, 255, 255),   // 11 bright cyan
    rgbColor(255, 92, 92),    // 12 light red
    rgbColor(255, 0, 255),    // 13 bright magenta
    rgbColor(255, 255, 0),    // 14 yellow
    rgbColor(255, 255, 255),  // 15 white
};

namespace {

// Minimum lightness distance between a text colour and what lies behind it.
constexpr double kContrastMargin = 0.4;

// std::round rounds halves away from zero, which is the rounding every colour byte uses.
uint8_t toByte(double unit) {
    const long rounded = std::lround(unit * 255.0);
    return static_cast<uint8_t>(rounded & 0xFF);
}

uint8_t averageToByte(double sum, int64_t count) {
    const long rounded = std::lround(sum / static_cast<double>(count));
    return static_cast<uint8_t>(std::clamp(rounded, 0L, 255L));
}

double lightnessOf(ColorValue color) {
    return rgbToHsl(redOf(color) / 255.0, greenOf(color) / 255.0, blueOf(color) / 255.0).l;
}

double hueToChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (6 * t < 1) return p + (q - p) * 6 * t;
    if (2 * t < 1) return q;
    if (3 * t < 2) return p + (q - p) * (2.0 / 3.0 - t) * 6;
    return p;
}

// Lightness wraps rather than clamps, so a colour pushed past white comes back dark.
// Same result as adding or subtracting 1 repeatedly (1.0 stays 1.0, 0.0 stays 0.0),
// without looping for ever on a huge delta.
double wrapLightness(double l) {
    if (l < 0) return l - std::floor(l);
    if (l > 1) return l - std::ceil(l - 1);
    return l;
}

}  // namespace

void resetPalette(Palette& palette) { palette = BasePalette; }

Hsl rgbToHsl(double r, double g, double b) {
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) * 0.5;
    if (max == min) return {0.0, 0.0, l};

    const double d = max - min;
    const double s = l < 0.5 ? d / (max + min) : d / (2 - max - min);
    double h;
    // Ties go to red first, then to green.
    if (r == max) {
        h = (g - b) / d;
    } else if (g == max) {
        h = (b - r) / d + 2;
    } else {
        h = (r - g) / d + 4;
    }
    h /= 6;
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    return {h, s, l};
}

Rgb hslToRgb(double h, double s, double l) {
    if (s == 0) return {l, l, l};
    const double q = l < 0.5 ? (s + 1) * l : s + l - s * l;
    const double p = 2 * l - q;
    return {hueToChannel(p, q, h + 1.0 / 3.0), hueToChannel(p, q, h),
            hueToChannel(p, q, h - 1.0 / 3.0)};
}

ColorValue shiftLightness(ColorValue color, double delta) {
    // A non-finite delta has no lightness to land on; the colour is left as it is.
    if (!std::isfinite(delta)) return color & 0x00FFFFFF;
    const Hsl hsl = rgbToHsl(redOf(color) / 255.0, greenOf(color) / 255.0, blueOf(color) / 255.0);
    const Rgb rgb = hslToRgb(hsl.h, hsl.s, wrapLightness(hsl.l + delta));
    return rgbColor(toByte(rgb.r), toByte(rgb.g), toByte(rgb.b));
}

void adjustPaletteContrast(Palette& palette, ColorValue reference) {
    const double lb = lightnessOf(reference);
    for (ColorValue& entry : palette) {
        const double li = lightnessOf(entry);
        if (li < lb && lb - li < kContrastMargin) {
            entry = shiftLightness(entry, (lb - kContrastMargin) - li);
        } else if (li >= lb && li - lb < kContrastMargin) {
            // An equal lightness goes to the lighter side.
            entry = shiftLightness(entry, (lb + kContrastMargin) - li);
        }
    }
}

ColorValue sampleBackgroundColor(const PixelSource& source, int32_t width, int32_t height, RandomSource& random) {
    // 64-bit product: a large surface must not overflow into a negative count.
    const int64_t count = static_cast<int64_t>(width) * static_cast<int64_t>(height) / 10;
    if (count <= 0 || width <= 0 || height <= 0) return BackgroundColor;

    double red = 0, green = 0, blue = 0;
    for (int64_t i = 0; i < count; ++i) {
        // Row first, then column: the order the random draws are made in is observable.
        const int32_t row = randomInRange(random, 0, height - 1);
        const int32_t column = randomInRange(random, 0, width - 1);
        const ColorValue pixel = source.pixel(column, row);
        red += redOf(pixel);
        green += greenOf(pixel);
        blue += blueOf(pixel);
    }
    return rgbColor(averageToByte(red, count), averageToByte(green, count),
                    averageToByte(blue, count));
}

}  // namespace bw
