// A tiny virtual terminal for replaying the encoder's output, shared by the encoder's
// unit test and its fuzz target.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/palette.h"
#include "display/terminal/terminal_encoder.h"
#include "engine/cell_grid.h"

namespace bw {

// Understands exactly the bytes a well-behaved encoder may send: printable ASCII, cursor
// position (CSI H) and colour (CSI m). Anything else, and any write that would wrap past
// the right margin, is recorded as an error.
class VirtualTerminal {
public:
    // The starting values make an unpainted cell stand out: no string from expectedColor is
    // "garbage", so firstScreenMismatch rejects a cell that was never written, even where the grid
    // wants '#'.
    struct Cell {
        char ch = '#';
        std::string fg = "garbage";
        std::string bg = "garbage";
    };

    // Both sizes must be positive, since the cursor starts on the first cell and print indexes
    // cells_ without a check.
    VirtualTerminal(int32_t columns, int32_t rows)
        : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns) * static_cast<size_t>(rows)) {}

    // Cursor, colours and pending wrap carry over from one call to the next, but a half-read
    // escape sequence does not. Each call must therefore hold whole sequences: one cut at the end
    // is recorded as an error, and its remainder in the next call is read as plain text.
    void feed(std::string_view bytes) {
        size_t i = 0;
        while (i < bytes.size()) {
            const unsigned char byte = static_cast<unsigned char>(bytes[i]);
            if (byte == 0x1B) {
                i = control(bytes, i);
            } else if (byte >= 0x20 && byte < 0x7F) {
                print(static_cast<char>(byte));
                ++i;
            } else {
                errors.push_back("raw byte " + std::to_string(byte));
                ++i;
            }
        }
    }

    // Cells are stored row by row and both indices count from 0. Nothing is range-checked, so the
    // caller must stay within the constructor's sizes.
    const Cell& at(int32_t row, int32_t column) const {
        return cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
    }

    // An error does not stop the replay, and firstScreenMismatch does not look here, so a test has
    // to check this list as well as the cells.
    std::vector<std::string> errors;

private:
    // Returns the index of the next byte for feed to read, which is always beyond start, so the
    // loop there advances even on malformed input.
    size_t control(std::string_view bytes, size_t start) {
        if (start + 1 >= bytes.size() || bytes[start + 1] != '[') {
            errors.push_back("escape that is not CSI");
            return start + 1;
        }
        size_t i = start + 2;
        std::vector<int> params;
        // Numbers saturate rather than overflow: an absurd parameter is still just absurd.
        int number = 0;
        // Tells an absent number from a typed 0.
        bool digits = false;
        while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
            if (bytes[i] == ';') {
                params.push_back(number);
                number = 0;
                digits = false;
            } else {
                // The cap applies after each digit, so the largest intermediate value is
                // 10,000,009, which fits an int.
                number = std::min(number * 10 + (bytes[i] - '0'), 1'000'000);
                digits = true;
            }
            ++i;
        }
        // A number after the last semicolon counts even when empty: "5;" gives {5, 0}, while no
        // parameters at all leaves the list empty.
        if (digits || !params.empty()) params.push_back(number);
        if (i >= bytes.size()) {
            errors.push_back("unfinished CSI");
            return i;
        }
        const char final = bytes[i];
        if (final == 'H') {
            // Positions count from 1, and a missing or zero one means 1: "CSI ;5H" parses as {0,
            // 5} and puts the cursor at row_ 0, column_ 4.
            const int row = params.size() > 0 && params[0] > 0 ? params[0] : 1;
            const int column = params.size() > 1 && params[1] > 0 ? params[1] : 1;
            if (row > rows_ || column > columns_) errors.push_back("cursor moved off screen");
            // Clamping after the error keeps the cursor inside cells_, so later prints stay in
            // bounds.
            row_ = std::min(row, rows_) - 1;
            column_ = std::min(column, columns_) - 1;
            pendingWrap_ = false;
        } else if (final == 'm') {
            sgr(params);
        } else {
            errors.push_back(std::string("unexpected CSI final ") + final);
        }
        return i + 1;
    }

    // Changes only the current colours; print copies them into each cell it writes, so cells
    // already painted keep theirs.
    void sgr(const std::vector<int>& params) {
        if (params.empty()) {
            fg_ = bg_ = "default";
            return;
        }
        for (size_t i = 0; i < params.size(); ++i) {
            const int p = params[i];
            if (p == 0) {
                fg_ = bg_ = "default";
            } else if ((p == 38 || p == 48) && i + 1 < params.size()) {
                std::string& target = p == 38 ? fg_ : bg_;
                if (params[i + 1] == 2 && i + 4 < params.size()) {
                    target = "rgb " + std::to_string(params[i + 2]) + " " + std::to_string(params[i + 3]) + " " +
                             std::to_string(params[i + 4]);
                    // Skips the consumed parameters, with the loop's own increment taking the last
                    // step: for 38;2;10;20;30 at index 0, i becomes 4 and then 5.
                    i += 4;
                } else if (params[i + 1] == 5 && i + 2 < params.size()) {
                    target = "index " + std::to_string(params[i + 2]);
                    i += 2;
                } else {
                    // Without a known colour form there is no telling how many parameters belong
                    // to it, so the rest of the list is dropped.
                    errors.push_back("malformed extended colour");
                    return;
                }
            } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
                // Bright colours follow the eight normal ones: 33 becomes "basic 3" and 93 becomes
                // "basic 11".
                fg_ = "basic " + std::to_string(p >= 90 ? p - 90 + 8 : p - 30);
            } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) {
                bg_ = "basic " + std::to_string(p >= 100 ? p - 100 + 8 : p - 40);
            } else {
                errors.push_back("unexpected SGR " + std::to_string(p));
            }
        }
    }

    void print(char ch) {
        // The character is dropped and the cursor stays put, so every further character adds an
        // error until a cursor move clears the flag.
        if (pendingWrap_) {
            errors.push_back("text wrapped past the right margin");
            return;
        }
        Cell& cell = cells_[static_cast<size_t>(row_) * static_cast<size_t>(columns_) + static_cast<size_t>(column_)];
        cell.ch = ch;
        cell.fg = fg_;
        cell.bg = bg_;
        // Filling the last column is legal, including the bottom right cell; only another
        // character after it is an error.
        if (column_ == columns_ - 1) {
            pendingWrap_ = true;
        } else {
            ++column_;
        }
    }

    int32_t columns_;
    int32_t rows_;
    std::vector<Cell> cells_;
    int32_t row_ = 0;
    int32_t column_ = 0;
    bool pendingWrap_ = false;
    std::string fg_ = "default";
    std::string bg_ = "default";
};

// The strings must match those built in sgr letter for letter, because cells are compared as text.
// With no colour mode the terminal is expected to stay at "default".
inline std::string expectedColor(ColorMode mode, ColorValue color) {
    switch (mode) {
        case ColorMode::TrueColor:
            return "rgb " + std::to_string(redOf(color)) + " " + std::to_string(greenOf(color)) + " " +
                   std::to_string(blueOf(color));
        case ColorMode::Cube256:
            return "index " + std::to_string(nearestCube256(color));
        case ColorMode::Basic16:
            return "basic " + std::to_string(nearestBasic16(color));
        case ColorMode::None:
            break;
    }
    return "default";
}


// The first cell that does not show what the grid holds (its character in its colour on
// black, or a black blank for an empty cell or a space), described; empty when all match.
inline std::string firstScreenMismatch(const VirtualTerminal& terminal, const CellGrid& grid, ColorMode mode,
                                       const Palette& colors) {
    const std::string black = expectedColor(mode, BackgroundColor);
    std::array<std::string, 16> ink;
    for (size_t i = 0; i < ink.size(); ++i) ink[i] = expectedColor(mode, colors[i]);
    for (int32_t row = 0; row < grid.rows; ++row) {
        for (int32_t column = 0; column < grid.columns; ++column) {
            const size_t at = static_cast<size_t>(row) * static_cast<size_t>(grid.columns) + static_cast<size_t>(column);
            // The grid must be no larger than the terminal, because at does not check its indices.
            const VirtualTerminal::Cell& cell = terminal.at(row, column);
            const char wanted = displayedChar(grid.chars[at]);
            // A colour number outside 0 to 15 is expected to show as 15, so -1 and 16 both compare
            // against ink[15].
            const int32_t index = grid.colors[at] >= 0 && grid.colors[at] <= 15 ? grid.colors[at] : 15;
            // The foreground of a blank is ignored since it cannot be seen, but its background
            // must still be black.
            const bool same = cell.ch == wanted && cell.bg == black &&
                              (wanted == ' ' || cell.fg == ink[static_cast<size_t>(index)]);
            if (!same) {
                return "cell " + std::to_string(column) + "," + std::to_string(row) + " shows '" + cell.ch + "' fg " +
                       cell.fg + " bg " + cell.bg + ", wanted '" + wanted + "'";
            }
        }
    }
    return {};
}

}  // namespace bw
