/*
 * Checks the sixteen-colour palette: the lightness pass that keeps its entries apart from a
 * background, the HSL arithmetic underneath, and the estimate of a background colour from sampled
 * pixels. The contrast tests build a palette from the base values, adjust it against a reference
 * and compare exact colours. The sampling tests pair a scripted random source with an image that
 * logs its reads, so both the draw order and the pixels chosen can be checked.
 */
#include "display/palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "engine/random.h"

namespace bw {
namespace {

// Lets expected colours be written as RRGGBB, although a ColorValue keeps red in its low byte.
constexpr ColorValue hex(uint32_t rrggbb) {
    return rgbColor(static_cast<uint8_t>(rrggbb >> 16), static_cast<uint8_t>(rrggbb >> 8),
                    static_cast<uint8_t>(rrggbb));
}

// Resets before adjusting, so a result depends on the reference alone and not on an earlier call.
Palette adjustedAgainst(ColorValue reference) {
    Palette palette{};
    resetPalette(palette);
    adjustPaletteContrast(palette, reference);
    return palette;
}

// The random source the background samples draw from.
class PaletteTest : public ::testing::Test {
protected:
    // A working default; the sampling tests replace it with a scripted source.
    RandomSource random = secureRandomSource();
};

TEST_F(PaletteTest, BaseValuesUseRedInTheLowByte) {
    EXPECT_EQ(BasePalette[1], 0x00AA0000u);  // dark blue: blue in bits 16-23
    EXPECT_EQ(BasePalette[6], 0x001764AAu);  // brown #AA6417
    EXPECT_EQ(BackgroundColor, 0u);
}

// Entries nearer than 0.4 in lightness are moved to 0.4 away. Dark blue #0000AA has lightness 1/3
// and is raised to 0.4, which makes its blue 0.8 * 255 = 204, or 0xCC.
TEST_F(PaletteTest, AgainstBlackGivesTheColoursInUse) {
    const Palette expected = {
        hex(0x666666), hex(0x0000CC), hex(0x19B319), hex(0x18B4B4),
        hex(0xAA3232), hex(0xCC00CC), hex(0xB46A18), hex(0xAAAAAA),
        hex(0x676767), hex(0x0000FF), hex(0x00FF00), hex(0x53FFFF),
        hex(0xFF5C5C), hex(0xFF00FF), hex(0xFFFF00), hex(0xFFFFFF),
    };
    const Palette actual = adjustedAgainst(BackgroundColor);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i], expected[i]) << "index " << i;
    }
}

struct ReferenceCase {
    const char* name;
    ColorValue reference;
    std::vector<std::pair<size_t, ColorValue>> moved;  // every other index keeps its base colour
};

TEST_F(PaletteTest, AgainstWhiteAndGreyOnlyTheCloseColoursMove) {
    // White against white has equal lightness and goes up: 1.0 + 0.4 wraps to 0.4, and 0.4 * 255 =
    // 102 is 0x66.
    const std::vector<ReferenceCase> cases = {
        {"white", hex(0xFFFFFF),
         {{7, hex(0x999999)}, {11, hex(0x33FFFF)}, {12, hex(0xFF3333)}, {15, hex(0x666666)}}},
        // 0x66 grey has lightness exactly 0.4: black is just far enough and stays, while
        // the other dark colours drop to lightness 0 and the light ones rise to 0.8.
        {"0.4 grey", hex(0x666666),
         {{1, hex(0x000000)}, {2, hex(0x000000)}, {3, hex(0x000000)}, {4, hex(0xE8B0B0)},
          {5, hex(0x000000)}, {6, hex(0x000000)}, {7, hex(0xCCCCCC)}, {8, hex(0xCCCCCC)},
          {9, hex(0x9999FF)}, {10, hex(0x99FF99)}, {11, hex(0x99FFFF)}, {12, hex(0xFF9999)},
          {13, hex(0xFF99FF)}, {14, hex(0xFFFF99)}}},
    };
    for (const ReferenceCase& c : cases) {
        Palette expected = BasePalette;
        for (const auto& [index, color] : c.moved) expected[index] = color;
        const Palette actual = adjustedAgainst(c.reference);
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(actual[i], expected[i]) << c.name << " index " << i;
        }
    }
}

TEST_F(PaletteTest, SelectedEntriesAgainstGreyReferences) {
    struct Case {
        ColorValue reference;
        size_t index;
        ColorValue expected;
    };
    // For greys the shift of 0.4 is 102 byte steps. White on #C0C0C0 goes to 192 + 102 = 294, less
    // 255 is 39, or 0x27; light grey on the same reference goes down to 192 - 102 = 90, or 0x5A.
    const Case cases[] = {
        // White is pushed past 1.0 and wraps round to a dark grey.
        {hex(0xC0C0C0), 15, hex(0x272727)},
        {hex(0xC0C0C0), 7, hex(0x5A5A5A)},
        {hex(0x808080), 1, hex(0x000034)},
        {hex(0x808080), 7, hex(0xE6E6E6)},
        // Equal lightness goes lighter (and wraps), never down to #444444.
        {hex(0xAAAAAA), 7, hex(0x111111)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(adjustedAgainst(c.reference)[c.index], c.expected)
            << std::hex << "reference " << c.reference << " index " << std::dec << c.index;
    }
}

TEST_F(PaletteTest, AdjustmentsDoNotAccumulateAcrossResets) {
    const Palette first = adjustedAgainst(hex(0x808080));
    // The result is dropped on purpose; the call is there to show that an adjustment in between
    // leaves no trace in the base values.
    adjustedAgainst(hex(0xFFFFFF));
    EXPECT_EQ(adjustedAgainst(hex(0x808080)), first);
}

TEST_F(PaletteTest, RgbToHslOfKnownColours) {
    struct Case {
        Rgb rgb;
        Hsl hsl;
    };
    // Hue is a fraction of a full turn, not degrees. In the last row the lightness is below one
    // half, so saturation is the spread over the sum of the extremes: 0.1 / 0.3.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0.5}},
        {{0, 1, 0}, {1.0 / 3, 1, 0.5}},
        {{0, 0, 1}, {2.0 / 3, 1, 0.5}},
        {{1, 0, 1}, {5.0 / 6, 1, 0.5}},  // negative hue wraps up by 1
        {{1, 1, 0}, {1.0 / 6, 1, 0.5}},  // red and green tie: the red formula
        {{0, 1, 1}, {0.5, 1, 0.5}},      // green and blue tie: the green formula
        {{0.5, 0.5, 0.5}, {0, 0, 0.5}},
        {{0.8, 0.2, 0.2}, {0, 0.6 / 1.0, 0.5}},
        {{0.2, 0.1, 0.1}, {0, 1.0 / 3, 0.15}},
    };
    for (const Case& c : cases) {
        const Hsl hsl = rgbToHsl(c.rgb.r, c.rgb.g, c.rgb.b);
        EXPECT_NEAR(hsl.h, c.hsl.h, 1e-12) << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
        EXPECT_NEAR(hsl.s, c.hsl.s, 1e-12) << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
        EXPECT_NEAR(hsl.l, c.hsl.l, 1e-12) << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
    }
}

TEST_F(PaletteTest, HslRoundTripsEveryBaseColourAndPrimary) {
    std::vector<ColorValue> colors(BasePalette.begin(), BasePalette.end());
    colors.insert(colors.end(), {hex(0x123456), hex(0xFEDCBA), hex(0x010203), hex(0x7F807F)});
    for (ColorValue color : colors) {
        const Hsl hsl = rgbToHsl(redOf(color) / 255.0, greenOf(color) / 255.0, blueOf(color) / 255.0);
        const Rgb rgb = hslToRgb(hsl.h, hsl.s, hsl.l);
        // The conversion back must not round to bytes itself, or a tolerance of 1e-9 could still
        // hide nothing but whole-byte errors; rounding is left to shiftLightness.
        EXPECT_NEAR(rgb.r * 255, redOf(color), 1e-9) << std::hex << color;
        EXPECT_NEAR(rgb.g * 255, greenOf(color), 1e-9) << std::hex << color;
        EXPECT_NEAR(rgb.b * 255, blueOf(color), 1e-9) << std::hex << color;
        EXPECT_EQ(shiftLightness(color, 0.0), color) << std::hex << color;
    }
}

TEST_F(PaletteTest, ShiftLightnessWrapsInsteadOfClamping) {
    struct Case {
        ColorValue color;
        double delta;
        ColorValue expected;
    };
    // Whole turns are removed until the lightness lies within 0 to 1, with both ends allowed. That
    // is why 2.0 stops at 1.0 while -1.0 stops at 0.
    const Case cases[] = {
        {hex(0x000000), 0.4, hex(0x666666)},
        {hex(0xFFFFFF), 0.0, hex(0xFFFFFF)},   // exactly 1.0 stays white
        {hex(0x000000), 1.0, hex(0xFFFFFF)},   // 0 + 1 = 1.0, not wrapped to 0
        {hex(0x000000), -1.0, hex(0x000000)},  // -1 + 1 = 0
        {hex(0xFFFFFF), 1.0, hex(0xFFFFFF)},   // 2.0 comes down to 1.0, not to 0
        {hex(0xFFFFFF), 0.2, hex(0x333333)},   // 1.2 wraps to 0.2
        {hex(0x000000), -0.2, hex(0xCCCCCC)},  // -0.2 wraps to 0.8
        {hex(0x000000), 3.4, hex(0x666666)},   // several turns at once
        {hex(0x0000AA), 0.0667 - 1e-4, hex(0x0000CC)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shiftLightness(c.color, c.delta), c.expected)
            << std::hex << c.color << " by " << c.delta;
    }
}

TEST_F(PaletteTest, ShiftLightnessRoundsHalvesAwayFromZero) {
    // Lightness 0.5/255 * 5 = 2.5/255 lands on 2.5 exactly: half away from zero gives 3, not 2.
    EXPECT_EQ(shiftLightness(hex(0x000000), 2.5 / 255.0), hex(0x030303));
    // Rounding halves to even would give 0 here.
    EXPECT_EQ(shiftLightness(hex(0x000000), 0.5 / 255.0), hex(0x010101));
}

TEST_F(PaletteTest, ShiftLightnessIgnoresTheHighByteAndNonFiniteDeltas) {
    EXPECT_EQ(shiftLightness(0xFF000000u | hex(0x808080), 0.0), hex(0x808080));
    EXPECT_EQ(shiftLightness(hex(0x123456), std::nan("")), hex(0x123456));
    // Neither NaN nor infinity can be wrapped into the range, so the colour is returned as it was.
    EXPECT_EQ(shiftLightness(hex(0x123456), INFINITY), hex(0x123456));
}

TEST_F(PaletteTest, GreyStaysGreyAfterAnyShift) {
    const double deltas[] = {-1.7, -0.4, -0.01, 0.13, 0.4, 0.99, 2.25};
    for (int level = 0; level <= 255; level += 3) {
        const uint8_t v = static_cast<uint8_t>(level);
        for (double delta : deltas) {
            const ColorValue shifted = shiftLightness(rgbColor(v, v, v), delta);
            // With zero saturation the three channels come from the same lightness and must round
            // alike; a difference of one step would tint the grey.
            EXPECT_EQ(redOf(shifted), greenOf(shifted)) << level << " by " << delta;
            EXPECT_EQ(greenOf(shifted), blueOf(shifted)) << level << " by " << delta;
        }
    }
}

TEST_F(PaletteTest, HueAndSaturationSurviveTheContrastPass) {
    const Palette before = BasePalette;
    const Palette after = adjustedAgainst(hex(0x808080));
    for (size_t i = 0; i < before.size(); ++i) {
        const Hsl a = rgbToHsl(redOf(before[i]) / 255.0, greenOf(before[i]) / 255.0,
                               blueOf(before[i]) / 255.0);
        const Hsl b = rgbToHsl(redOf(after[i]) / 255.0, greenOf(after[i]) / 255.0,
                               blueOf(after[i]) / 255.0);
        // A grey has no meaningful hue, so only its zero saturation is compared.
        if (a.s == 0) {
            EXPECT_EQ(b.s, 0) << "index " << i;
            continue;
        }
        // Byte rounding blurs hue and saturation a little, never more.
        EXPECT_NEAR(a.h, b.h, 0.02) << "index " << i;
        EXPECT_NEAR(a.s, b.s, 0.05) << "index " << i;
    }
}

// A width x height image whose pixels are given row by row; it records every read.
class FakeImage : public PixelSource {
public:
    FakeImage(int32_t width, std::vector<ColorValue> pixels) : width_(width), pixels_(std::move(pixels)) {}
    ColorValue pixel(int32_t x, int32_t y) const override {
        reads.emplace_back(x, y);
        // Pixels are stored row by row. at() throws on an index outside the image, so a stray read
        // fails the test.
        return pixels_.at(static_cast<size_t>(y * width_ + x));
    }
    // Mutable because pixel() is const; the order of the entries is the order of the reads.
    mutable std::vector<std::pair<int32_t, int32_t>> reads;

private:
    int32_t width_;
    std::vector<ColorValue> pixels_;
};

// The 32-bit value that makes randomInRange(0, extent - 1) return index.
uint32_t drawFor(int32_t index, int32_t extent) {
    // Aims at the middle of the index's share of the 32-bit range, away from rounding at its ends:
    // index 3 of 4 gives 3.5 / 4 = 0.875 of the maximum.
    return static_cast<uint32_t>((index + 0.5) / extent * 4294967295.0);
}

// The queue is shared, so copies of the source go on from the same position. The counter belongs
// to the caller and must outlive any use of the source.
RandomSource scriptRandom(std::vector<uint32_t> values, int* drawn) {
    auto queue = std::make_shared<std::deque<uint32_t>>(values.begin(), values.end());
    return RandomSource([queue, drawn]() {
        ++*drawn;
        if (queue->empty()) {
            ADD_FAILURE() << "more random draws than scripted";
            // ADD_FAILURE does not leave the function, so a value is still needed for the caller
            // to carry on with.
            return uint32_t{0};
        }
        const uint32_t v = queue->front();
        queue->pop_front();
        return v;
    });
}

TEST_F(PaletteTest, SamplingDrawsRowThenColumnAndAveragesWithHalfAwayRounding) {
    // 5 x 4 = 20 pixels: n = 2 samples.
    std::vector<ColorValue> pixels(20, hex(0xFFFFFF));
    pixels[3 * 5 + 1] = rgbColor(10, 0, 200);  // x = 1, y = 3
    pixels[0 * 5 + 4] = rgbColor(11, 1, 201);  // x = 4, y = 0
    const FakeImage image(5, pixels);
    int drawn = 0;
    // Two draws per sample, row before column: first row 3 and column 1, then the lowest row 0 and
    // the highest column 4. Swapping the order would read other pixels and fail the comparison of
    // reads.
    random = scriptRandom({drawFor(3, 4), drawFor(1, 5), 0u, 4294967295u}, &drawn);

    const ColorValue average = sampleBackgroundColor(image, 5, 4, random);

    EXPECT_EQ(drawn, 4);
    const std::vector<std::pair<int32_t, int32_t>> expectedReads = {{1, 3}, {4, 0}};
    EXPECT_EQ(image.reads, expectedReads);
    // 10.5, 0.5 and 200.5 all round up.
    EXPECT_EQ(average, rgbColor(11, 1, 201));
}

TEST_F(PaletteTest, SamplingCountsARepeatedPixelEachTime) {
    // 10 x 2 = 20 pixels: n = 2, both draws land on the same black pixel.
    std::vector<ColorValue> pixels(20, hex(0xFFFFFF));
    pixels[0] = hex(0x000000);
    const FakeImage image(10, pixels);
    int drawn = 0;
    random = scriptRandom({0u, 0u, 0u, 0u}, &drawn);
    // Both reads count towards the average, and the white pixels around them play no part.
    EXPECT_EQ(sampleBackgroundColor(image, 10, 2, random), hex(0x000000));
    EXPECT_EQ(image.reads.size(), 2u);
}

TEST_F(PaletteTest, TooFewPixelsGiveBlackWithoutDrawing) {
    const FakeImage image(3, std::vector<ColorValue>(9, hex(0xFFFFFF)));
    int drawn = 0;
    random = scriptRandom({}, &drawn);
    // Nine pixels are too few for a single sample. The pair of negative sizes multiplies to 100,
    // so a check on the product alone would let it through.
    const std::pair<int32_t, int32_t> sizes[] = {{3, 3}, {9, 1}, {0, 100}, {-5, 3}, {-10, -10}};
    for (const auto& [w, h] : sizes) {
        EXPECT_EQ(sampleBackgroundColor(image, w, h, random), BackgroundColor) << w << "x" << h;
    }
    EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(image.reads.empty());
}

}  // namespace
}  // namespace bw
