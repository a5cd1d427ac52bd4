// Turns the cell grid into ANSI bytes for a terminal: each frame is written as the
// difference from the previous one, in a single buffer, so the front end can send a
// whole frame with one write. Knows nothing of file descriptors or termios.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/palette.h"
#include "engine/cell_grid.h"

namespace bw {

// Basic16: the 8 basic colours and their bright forms (SGR 30-37, 90-97). None: no
// colour codes at all, every character in the terminal's own colours.
enum class ColorMode { TrueColor, Cube256, Basic16, None };

// What a terminal takes, from NO_COLOR and COLORTERM (each null when unset) and the
// number of colours its terminfo entry gives (-1 when it says none): no colour when
// NO_COLOR is set and not empty, 24-bit when COLORTERM is "truecolor" or "24bit", the
// 256-colour palette when terminfo says 256 or more, the 16 basic colours when it says 8
// or more, and no colour when it says fewer or none (vt100).
ColorMode chooseColorMode(const char* noColor, const char* colorterm, int terminfoColors);

// The nearest entry of the xterm 256-colour cube (16..231) or grey ramp (232..255).
uint8_t nearestCube256(ColorValue color);

// The nearest of the 16 basic colours in SGR order (0 black, 1 red, 2 green, 3 yellow,
// 4 blue, 5 magenta, 6 cyan, 7 white; 8..15 their bright forms).
uint8_t nearestBasic16(ColorValue color);

// The SGR sequence that sets the foreground (or background) to this colour; empty for
// ColorMode::None.
std::string foregroundSequence(ColorMode mode, ColorValue color);
std::string backgroundSequence(ColorMode mode, ColorValue color);

// The character a grid byte shows as: empty cells and spaces are blanks, and bytes a
// terminal would act on (controls, DEL, anything past ASCII) show as '?'.
inline char displayedChar(uint8_t byte) {
    if (byte == 0) return ' ';
    if (byte < 0x20 || byte >= 0x7F) return '?';
    return static_cast<char>(byte);
}

class TerminalEncoder {
public:
    explicit TerminalEncoder(ColorMode mode) : mode_(mode) {}

    // The bytes that bring a terminal showing the previous frame to this one. The first
    // frame, a frame of another size and the first after invalidate() rewrite every cell.
    // The view stays valid until the next call; the buffer is reused between frames.
    std::string_view encode(const CellGrid& grid, const Palette& colors);

    // The screen can no longer be trusted (a stop and continue, another program drew on
    // it): the next frame is a full redraw.
    void invalidate() { known_ = false; }

    ColorMode mode() const { return mode_; }

private:
    // What one terminal cell shows: a printable character and a colour index, with every
    // blank stored the same way whatever its colour, so blank-to-blank is no change.
    using Shown = uint16_t;
    static constexpr Shown kBlank = ' ';
    static Shown shownOf(uint8_t byte, int32_t color);

    void preparePalette(const Palette& colors);
    void moveTo(int32_t row, int32_t column);
    void put(Shown cell);
    void writeNumber(int32_t value);

    ColorMode mode_;
    bool known_ = false;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    std::vector<Shown> previous_;
    std::string out_;

    Palette preparedFor_{};
    bool paletteReady_ = false;
    std::array<std::string, 16> sgr_;

    // Where the terminal's cursor is and which colour it draws in; -1 when unknown.
    int32_t cursorRow_ = -1;
    int32_t cursorColumn_ = -1;
    int32_t currentColor_ = -1;
};

}  // namespace bw
