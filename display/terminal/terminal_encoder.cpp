#include "display/terminal/terminal_encoder.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace bw {
namespace {

// A cursor move costs about eight bytes; re-sending a few unchanged cells that need no
// colour change is cheaper than jumping over them.
constexpr int32_t kMaxFill = 4;

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int nearestCubeStep(int value) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (std::abs(kCubeLevels[i] - value) < std::abs(kCubeLevels[best] - value)) best = i;
    }
    return best;
}

int squaredDistance(int r1, int g1, int b1, int r2, int g2, int b2) {
    return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

// The palette numbers its colours blue = 1, green = 2, red = 4; SGR numbers them
// red = 1, green = 2, blue = 4. Swapping the two bits turns one into the other.
int sgrBasicIndex(int paletteIndex) {
    return (paletteIndex & 0b1010) | ((paletteIndex & 1) << 2) | ((paletteIndex >> 2) & 1);
}

// background: 48 / 40 / 100 instead of 38 / 30 / 90.
std::string colorSequence(ColorMode mode, ColorValue color, bool background) {
    std::string text = "\x1b[";
    switch (mode) {
        case ColorMode::None:
            return {};
        case ColorMode::TrueColor:
            text += background ? "48;2;" : "38;2;";
            text += std::to_string(redOf(color)) + ';' + std::to_string(greenOf(color)) + ';' +
                    std::to_string(blueOf(color));
            break;
        case ColorMode::Cube256:
            text += background ? "48;5;" : "38;5;";
            text += std::to_string(nearestCube256(color));
            break;
        case ColorMode::Basic16: {
            const int index = nearestBasic16(color);
            const int base = index < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
            text += std::to_string(base + index % 8);
            break;
        }
    }
    text += 'm';
    return text;
}

}  // namespace

ColorMode chooseColorMode(const char* noColor, const char* colorterm, int terminfoColors) {
    if (noColor != nullptr && *noColor != '\0') return ColorMode::None;
    if (colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        return ColorMode::TrueColor;
    }
    if (terminfoColors >= 256) return ColorMode::Cube256;
    return terminfoColors >= 8 ? ColorMode::Basic16 : ColorMode::None;
}

uint8_t nearestBasic16(ColorValue color) {
    // Measured against the aquarium's own 16 colours, so each of them keeps its place
    // and a colour shifted for contrast finds the one it came from.
    const int r = redOf(color), g = greenOf(color), b = blueOf(color);
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < static_cast<int>(BasePalette.size()); ++i) {
        const ColorValue c = BasePalette[static_cast<size_t>(i)];
        const int distance = squaredDistance(r, g, b, redOf(c), greenOf(c), blueOf(c));
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(sgrBasicIndex(best));
}

uint8_t nearestCube256(ColorValue color) {
    const int r = redOf(color), g = greenOf(color), b = blueOf(color);
    const int cr = nearestCubeStep(r), cg = nearestCubeStep(g), cb = nearestCubeStep(b);
    const int cubeDistance = squaredDistance(r, g, b, kCubeLevels[cr], kCubeLevels[cg], kCubeLevels[cb]);

    // The grey ramp runs 8, 18, ..., 238 in 24 steps.
    const int average = (r + g + b) / 3;
    int step = (average - 8 + 5) / 10;
    if (step < 0) step = 0;
    if (step > 23) step = 23;
    const int grey = 8 + 10 * step;
    const int greyDistance = squaredDistance(r, g, b, grey, grey, grey);

    if (greyDistance < cubeDistance) return static_cast<uint8_t>(232 + step);
    return static_cast<uint8_t>(16 + 36 * cr + 6 * cg + cb);
}

std::string foregroundSequence(ColorMode mode, ColorValue color) { return colorSequence(mode, color, false); }
std::string backgroundSequence(ColorMode mode, ColorValue color) { return colorSequence(mode, color, true); }

TerminalEncoder::Shown TerminalEncoder::shownOf(uint8_t byte, int32_t color) {
    const char shown = displayedChar(byte);
    if (shown == ' ') return kBlank;
    // A colour index outside the palette is drawn in white rather than read out of bounds.
    const uint32_t index = color >= 0 && color <= 15 ? static_cast<uint32_t>(color) : 15u;
    return static_cast<Shown>((index << 8) | static_cast<uint8_t>(shown));
}

void TerminalEncoder::preparePalette(const Palette& colors) {
    if (paletteReady_ && colors == preparedFor_) return;
    for (size_t i = 0; i < colors.size(); ++i) sgr_[i] = foregroundSequence(mode_, colors[i]);
    preparedFor_ = colors;
    paletteReady_ = true;
    // Cells already on screen show the old colours.
    known_ = false;
}

void TerminalEncoder::writeNumber(int32_t value) {
    char digits[std::numeric_limits<int32_t>::digits10 + 2];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    out_.append(digits, result.ptr);
}

void TerminalEncoder::moveTo(int32_t row, int32_t column) {
    out_ += "\x1b[";
    if (row != 0 || column != 0) {
        writeNumber(row + 1);
        out_ += ';';
        writeNumber(column + 1);
    }
    out_ += 'H';
    cursorRow_ = row;
    cursorColumn_ = column;
}

void TerminalEncoder::put(Shown cell) {
    if (cell != kBlank) {
        const int32_t color = cell >> 8;
        if (color != currentColor_) {
            out_ += sgr_[static_cast<size_t>(color)];
            currentColor_ = color;
        }
    }
    out_ += static_cast<char>(cell & 0xFF);
    // Past the last column the cursor waits at the margin, where terminals disagree on
    // what comes next; the cell after it is never in the same row, so it gets a move.
    ++cursorColumn_;
}

std::string_view TerminalEncoder::encode(const CellGrid& grid, const Palette& colors) {
    out_.clear();
    preparePalette(colors);

    const size_t cellCount = static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows);
    if (grid.columns != columns_ || grid.rows != rows_ || previous_.size() != cellCount) {
        columns_ = grid.columns;
        rows_ = grid.rows;
        previous_.assign(cellCount, kBlank);
        known_ = false;
    }
    // A grid whose storage does not match its size is drawn as blank rather than read past its end.
    const bool gridUsable = grid.chars.size() >= cellCount && grid.colors.size() >= cellCount;

    const bool full = !known_;
    if (full) {
        // Known attributes and a black background for every blank this program writes.
        out_ += "\x1b[0m";
        out_ += backgroundSequence(mode_, BackgroundColor);
        currentColor_ = -1;
        cursorRow_ = cursorColumn_ = -1;
    }

    for (int32_t row = 0; row < rows_; ++row) {
        const size_t rowStart = static_cast<size_t>(row) * static_cast<size_t>(columns_);
        for (int32_t column = 0; column < columns_; ++column) {
            const size_t at = rowStart + static_cast<size_t>(column);
            const Shown now = gridUsable ? shownOf(grid.chars[at], grid.colors[at]) : kBlank;
            if (!full && previous_[at] == now) continue;

            if (cursorRow_ != row || cursorColumn_ != column) {
                // The cells between the cursor and here are unchanged: re-send them when
                // that is shorter than a move and keeps the current colour.
                bool fill = cursorRow_ == row && cursorColumn_ < column && column - cursorColumn_ <= kMaxFill;
                for (int32_t c = cursorColumn_; fill && c < column; ++c) {
                    const Shown between = previous_[rowStart + static_cast<size_t>(c)];
                    fill = between == kBlank || (between >> 8) == currentColor_;
                }
                if (fill) {
                    while (cursorColumn_ < column) put(previous_[rowStart + static_cast<size_t>(cursorColumn_)]);
                } else {
                    moveTo(row, column);
                }
            }
            put(now);
            previous_[at] = now;
        }
    }
    known_ = true;
    return out_;
}

}  // namespace bw
