// The 16 display colours, adjusted for contrast against what lies behind the text.
#pragma once

#include <array>
#include <cstdint>

#include "engine/random.h"

namespace bw {

// 0x00BBGGRR, the layout of a Windows COLORREF.
using ColorValue = uint32_t;

constexpr ColorValue rgbColor(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<ColorValue>(r) | (static_cast<ColorValue>(g) << 8) |
           (static_cast<ColorValue>(b) << 16);
}
constexpr uint8_t redOf(ColorValue c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t greenOf(ColorValue c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t blueOf(ColorValue c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

using Palette = std::array<ColorValue, 16>;

extern const Palette BasePalette;
constexpr ColorValue BackgroundColor = 0;

struct Hsl {
    double h, s, l;
};
struct Rgb {
    double r, g, b;
};

// Anything pixels can be read from: the background buffer of a renderer, a test image.
class PixelSource {
public:
    virtual ~PixelSource() = default;
    virtual ColorValue pixel(int32_t x, int32_t y) const = 0;
};

// A working palette back to the base colours.
void resetPalette(Palette& palette);
Hsl rgbToHsl(double r, double g, double b);
Rgb hslToRgb(double h, double s, double l);
ColorValue shiftLightness(ColorValue color, double delta);
// Moves the colours too close in lightness to the reference away from it.
void adjustPaletteContrast(Palette& palette, ColorValue reference);
// The mean of a tenth as many pixels as the source has, drawn at random from random.
ColorValue sampleBackgroundColor(const PixelSource& source, int32_t width, int32_t height, RandomSource& random);

}  // namespace bw
