// The terminal output is checked by replaying it into a tiny virtual terminal: whatever
// sequence of frames is encoded, the screen must end exactly as a full redraw leaves it.
#include "display/terminal/terminal_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "display/palette.h"
#include "display/terminal/terminal_presenter.h"
#include "support/virtual_terminal.h"

namespace bw {
namespace {

// Sixteen distinct colours, so a wrong index shows as a wrong colour.
Palette testPalette() {
    Palette colors{};
    for (uint32_t i = 0; i < colors.size(); ++i) {
        // Red climbs in steps of 16 while green falls by the same amount, so entry 0 is (0, 255,
        // 0) and entry 15 is (240, 15, 105). The largest product is 240, so each cast fits in a
        // byte.
        colors[i] = rgbColor(static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16), static_cast<uint8_t>(i * 7));
    }
    return colors;
}

// Every cell shows what the grid holds: its character in its colour on black, or a
// black blank for an empty cell or a space (whose colour does not matter).
void expectScreenShows(const VirtualTerminal& terminal, const CellGrid& grid, ColorMode mode, const Palette& colors,
                       const std::string& context) {
    // Wanted colours go through the same mode mapping as the cell's, so the comparison is made in
    // what the mode can express and not in raw RGB.
    const std::string black = expectedColor(mode, BackgroundColor);
    int mismatches = 0;
    // Both loops watch the mismatch count, so a badly broken frame reports three cells and stops
    // instead of flooding the log.
    for (int32_t row = 0; row < grid.rows && mismatches < 3; ++row) {
        for (int32_t column = 0; column < grid.columns && mismatches < 3; ++column) {
            const size_t at = static_cast<size_t>(row) * static_cast<size_t>(grid.columns) + static_cast<size_t>(column);
            const VirtualTerminal::Cell& cell = terminal.at(row, column);
            const char wanted = displayedChar(grid.chars[at]);
            // A colour outside 0 to 15 is expected to be drawn with entry 15. The -1 and 99 that
            // randomCell produces both end up there.
            const int32_t index = grid.colors[at] >= 0 && grid.colors[at] <= 15 ? grid.colors[at] : 15;
            // The background is compared even for a blank, because a blank in the wrong background
            // is visible. The foreground of a blank is not, so it is skipped.
            const bool same = cell.ch == wanted && cell.bg == black &&
                              (wanted == ' ' || cell.fg == expectedColor(mode, colors[static_cast<size_t>(index)]));
            if (!same) {
                ++mismatches;
                ADD_FAILURE() << context << ": cell " << column << "," << row << " shows '" << cell.ch << "' fg "
                              << cell.fg << " bg " << cell.bg << ", wanted '" << wanted << "'";
            }
        }
    }
}

void expectNoErrors(const VirtualTerminal& terminal, const std::string& context) {
    for (const std::string& error : terminal.errors) ADD_FAILURE() << context << ": " << error;
}

// Cells of every kind the grid can hold: empty, blank, art, bytes a terminal would act
// on, and colours outside the palette.
void randomCell(std::mt19937& random, uint8_t& ch, int32_t& color) {
    // Repeated entries are weights: of the 16 bytes, three are empty and two are spaces, so
    // roughly a third of the cells are blank and gaps between drawn cells are common. The elements
    // are one byte wide, so sizeof is also their count.
    static constexpr uint8_t kChars[] = {0, 0, 0, ' ', ' ', 'a', 'Z', '~', '(', '/', '\\', '$', '\x1b', '\n', 0x7F, 0xC3};
    ch = kChars[random() % sizeof(kChars)];
    // Of the 40 outcomes, 0 to 35 give a palette index, 36 and 37 give -1, and 38 and 39 give 99.
    // For example, 35 becomes index 3.
    const uint32_t pick = random() % 40;
    color = pick < 36 ? static_cast<int32_t>(pick % 16) : pick < 38 ? -1 : 99;
}

CellGrid randomGrid(std::mt19937& random, int32_t columns, int32_t rows) {
    CellGrid grid;
    grid.resize(columns, rows);
    for (size_t i = 0; i < grid.chars.size(); ++i) randomCell(random, grid.chars[i], grid.colors[i]);
    return grid;
}

// A sprite-like change: a run of cells along one row, as a moving fish makes.
void mutate(std::mt19937& random, CellGrid& grid, int changes) {
    for (int n = 0; n < changes; ++n) {
        // The remainder needs a grid with at least one row and one column; an empty grid would
        // divide by zero here or on the next line.
        const int32_t row = static_cast<int32_t>(random() % static_cast<uint32_t>(grid.rows));
        const int32_t start = static_cast<int32_t>(random() % static_cast<uint32_t>(grid.columns));
        const int32_t length = 1 + static_cast<int32_t>(random() % 6);
        // The run is cut at the right edge and does not wrap to the next row. In a grid 7 wide, a
        // start of 5 with length 6 changes columns 5 and 6. A cell may also draw its old value
        // again, so a run can hold unchanged cells.
        for (int32_t column = start; column < std::min(grid.columns, start + length); ++column) {
            const size_t at = static_cast<size_t>(row) * static_cast<size_t>(grid.columns) + static_cast<size_t>(column);
            randomCell(random, grid.chars[at], grid.colors[at]);
        }
    }
}

const char* modeName(ColorMode mode) {
    switch (mode) {
        case ColorMode::TrueColor: return "truecolor";
        case ColorMode::Cube256: return "256";
        case ColorMode::Basic16: return "16";
        case ColorMode::None: return "no colour";
    }
    // Reached by a value that none of the cases names; without it the function would end without
    // returning anything.
    return "?";
}

// Two paths are compared with the grid: one encoder and one screen kept through all the frames of
// a run, and a new pair made for each frame. An error the kept pair carries over from an earlier
// frame shows in the first path alone.
TEST(TerminalEncoder, IncrementalFramesEndExactlyLikeAFullRedraw) {
    const Palette colors = testPalette();
    struct Size {
        int32_t columns, rows;
    };
    for (ColorMode mode : {ColorMode::TrueColor, ColorMode::Cube256, ColorMode::Basic16, ColorMode::None}) {
        for (Size size : {Size{1, 1}, Size{7, 3}, Size{41, 13}}) {
            // The seed depends on the width alone and encoding draws no random numbers, so the
            // four colour modes replay the same frames for a given size. A failure in one mode can
            // be compared with the others.
            std::mt19937 random(1234 + static_cast<uint32_t>(size.columns));
            TerminalEncoder incremental(mode);
            VirtualTerminal screen(size.columns, size.rows);
            CellGrid grid = randomGrid(random, size.columns, size.rows);
            for (int frame = 0; frame < 150; ++frame) {
                const std::string context = std::string(modeName(mode)) + " " + std::to_string(size.columns) + "x" +
                                            std::to_string(size.rows) + " frame " + std::to_string(frame);
                // Mostly small changes, now and then none or a completely new picture.
                const uint32_t kind = random() % 10;
                if (kind == 0) {
                    grid = randomGrid(random, size.columns, size.rows);
                } else if (kind > 1) {
                    mutate(random, grid, 1 + static_cast<int>(random() % 8));
                }
                screen.feed(incremental.encode(grid, colors));

                // An encoder with no earlier frame has nothing to compare with, so its output must
                // draw the grid completely.
                TerminalEncoder fresh(mode);
                VirtualTerminal redrawn(size.columns, size.rows);
                redrawn.feed(fresh.encode(grid, colors));

                expectScreenShows(screen, grid, mode, colors, context + " (incremental)");
                expectScreenShows(redrawn, grid, mode, colors, context + " (full redraw)");
                expectNoErrors(screen, context + " (incremental)");
                expectNoErrors(redrawn, context + " (full redraw)");
                // Later frames are drawn over this screen and would repeat the same damage, so the
                // first bad frame ends the whole test, including the sizes and modes still to
                // come.
                if (HasFailure()) return;
            }
        }
    }
}

TEST(TerminalEncoder, RedrawsInFullWhenTheScreenCannotBeTrusted) {
    const Palette colors = testPalette();
    std::mt19937 random(99);
    CellGrid grid = randomGrid(random, 20, 6);
    TerminalEncoder encoder(ColorMode::TrueColor);
    // The output is dropped on purpose: the encoder now takes this grid as already on screen.
    // Without this call the first case would be a full redraw anyway and would prove nothing about
    // invalidate.
    encoder.encode(grid, colors);

    struct Case {
        const char* name;
        int32_t columns, rows;
        bool invalidate;
        bool changePalette;
    };
    // The cases run in order on one encoder, and each changes one thing. The last keeps the 23 x 4
    // grid of the one before it, so the new palette is the sole reason to redraw.
    const Case cases[] = {
        {"invalidate after a stop and continue", 20, 6, true, false},
        {"a new grid size", 23, 4, false, false},
        {"a new palette", 23, 4, false, true},
    };
    Palette current = colors;
    for (const Case& c : cases) {
        if (grid.columns != c.columns || grid.rows != c.rows) grid = randomGrid(random, c.columns, c.rows);
        if (c.invalidate) encoder.invalidate();
        if (c.changePalette) current[5] = rgbColor(1, 2, 3);
        // A terminal full of garbage: only a complete redraw can match the grid.
        VirtualTerminal screen(c.columns, c.rows);
        screen.feed(encoder.encode(grid, current));
        expectScreenShows(screen, grid, ColorMode::TrueColor, current, c.name);
        expectNoErrors(screen, c.name);
    }
}

TEST(TerminalEncoder, SendsNothingWhenNothingVisibleChanged) {
    const Palette colors = testPalette();
    CellGrid grid;
    grid.resize(3, 2);
    grid.chars = {'a', ' ', 0, 'b', 0, ' '};
    grid.colors = {1, 2, 3, 4, 5, 6};
    TerminalEncoder encoder(ColorMode::TrueColor);
    encoder.encode(grid, colors);
    EXPECT_EQ(encoder.encode(grid, colors), "") << "same grid again";

    // Blanks are blanks whatever their colour, and an empty cell is a blank too.
    grid.chars = {'a', 0, ' ', 'b', ' ', 0};
    // Colours change under the blanks only. Cells 0 and 3, which hold 'a' and 'b', keep colours 1
    // and 4.
    grid.colors = {1, 9, 9, 4, 12, 0};
    EXPECT_EQ(encoder.encode(grid, colors), "") << "only blanks swapped";
}

TEST(TerminalEncoder, WritesTheExpectedBytes) {
    Palette colors{};
    colors[1] = rgbColor(255, 0, 0);
    colors[2] = rgbColor(0, 0, 255);
    CellGrid grid;
    grid.resize(3, 2);
    grid.chars = {'a', 0, 'b', 0, 0, 'c'};
    grid.colors = {1, 0, 1, 0, 0, 2};

    TerminalEncoder truecolor(ColorMode::TrueColor);
    // Cursor addresses count from 1, so row 1 of the grid is "2;1". 'a' and 'b' share a colour, so
    // it is set once, and the blank between them needs none.
    EXPECT_EQ(truecolor.encode(grid, colors),
              "\x1b[0m\x1b[48;2;0;0;0m"
              "\x1b[H\x1b[38;2;255;0;0ma b"
              "\x1b[2;1H  \x1b[38;2;0;0;255mc");

    TerminalEncoder cube(ColorMode::Cube256);
    // A cube index is 16 + 36 * red + 6 * green + blue with levels 0 to 5: pure red is 16 + 180 =
    // 196, pure blue 16 + 5 = 21, and black 16.
    EXPECT_EQ(cube.encode(grid, colors),
              "\x1b[0m\x1b[48;5;16m"
              "\x1b[H\x1b[38;5;196ma b"
              "\x1b[2;1H  \x1b[38;5;21mc");

    TerminalEncoder basic(ColorMode::Basic16);
    // Foreground codes are 30 plus the index for the dark eight and 90 plus the index less 8 for
    // the bright ones. Red at index 1 gives 31, and blue at index 12 gives 94.
    EXPECT_EQ(basic.encode(grid, colors),
              "\x1b[0m\x1b[40m"
              "\x1b[H\x1b[31ma b"
              "\x1b[2;1H  \x1b[94mc");

    // No colour: only the reset of the attributes, then the characters.
    TerminalEncoder plain(ColorMode::None);
    EXPECT_EQ(plain.encode(grid, colors),
              "\x1b[0m"
              "\x1b[Ha b"
              "\x1b[2;1H  c");

    // One cell changes far from the cursor: a move, no colour change needed.
    grid.chars[3] = 'd';
    // Cell 3 is row 1, column 0 in a grid 3 wide. Colour 2 is still current from the 'c' that
    // ended the last frame, so no colour code is expected.
    grid.colors[3] = 2;
    EXPECT_EQ(cube.encode(grid, colors), "\x1b[2;1Hd");
    // A short gap of unchanged blanks is re-sent rather than jumped over.
    grid.chars[3] = 'g';
    grid.chars[5] = 'h';
    EXPECT_EQ(cube.encode(grid, colors), "\x1b[2;1Hg h");
}

TEST(TerminalEncoder, ChoosesTheShorterWayPastUnchangedCells) {
    Palette colors{};
    colors[2] = rgbColor(0, 0, 255);
    colors[3] = rgbColor(255, 0, 0);
    struct Case {
        const char* name;
        int32_t betweenColor;  // of the 'q' left standing at column 2
        int32_t secondColumn;  // where the second new cell goes; the first is column 0
        const char* expected;
    };
    // The gap is secondColumn - 1 cells, so columns 4, 5 and 6 leave three, four and five. In the
    // first three cases the opening frame drew 'q' in colour 2, so 'a' needs no colour code. In
    // the last it left colour 3 current, so 'a' sets blue first, and crossing 'q' would mean
    // switching to red and back.
    const Case cases[] = {
        {"short gap in the current colour is re-sent", 2, 4, "\x1b[Ha q b"},
        {"four cells are still re-sent", 2, 5, "\x1b[Ha q  b"},
        {"five cells are jumped", 2, 6, "\x1b[Ha\x1b[1;7Hb"},
        {"a gap needing another colour is jumped", 3, 4, "\x1b[H\x1b[38;5;21ma\x1b[1;5Hb"},
    };
    for (const Case& c : cases) {
        CellGrid grid;
        grid.resize(12, 1);
        grid.chars[2] = 'q';
        grid.colors[2] = c.betweenColor;
        // A new encoder for each case keeps the current colour predictable: it is the one 'q' was
        // drawn in, not a leftover from the case before.
        TerminalEncoder encoder(ColorMode::Cube256);
        encoder.encode(grid, colors);
        grid.chars[0] = 'a';
        grid.colors[0] = 2;
        grid.chars[static_cast<size_t>(c.secondColumn)] = 'b';
        grid.colors[static_cast<size_t>(c.secondColumn)] = 2;
        EXPECT_EQ(encoder.encode(grid, colors), c.expected) << c.name;
    }
}

TEST(TerminalEncoder, ApproximatesColoursFromThe256ColourPalette) {
    struct Case {
        ColorValue color;
        int expected;
    };
    // Greys test the choice between the cube and the grey ramp, whose entries are 8 + 10 * n from
    // index 232. For 0x66 (102), ramp entry 241 is 98 and the closest cube level is 95, so the
    // ramp wins. Pure black and white are expected from the cube.
    const Case cases[] = {
        {rgbColor(0, 0, 0), 16},         {rgbColor(255, 255, 255), 231}, {rgbColor(255, 0, 0), 196},
        {rgbColor(0, 0, 204), 20},       {rgbColor(0x66, 0x66, 0x66), 241}, {rgbColor(255, 92, 92), 203},
        {rgbColor(0x19, 0xB3, 0x19), 34}, {rgbColor(8, 8, 8), 232},        {rgbColor(238, 238, 238), 255},
        {rgbColor(0xAA, 0xAA, 0xAA), 248},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nearestCube256(c.color), c.expected) << std::hex << c.color;
    }
}

TEST(TerminalEncoder, ApproximatesColoursFromTheSixteenBasicOnes) {
    struct Case {
        ColorValue color;
        int expected;
    };
    // The aquarium's own palette lands on distinct basic colours where it can.
    const Case cases[] = {
        {rgbColor(0, 0, 0), 0},        {rgbColor(0, 0, 170), 4},       {rgbColor(24, 175, 24), 2},
        {rgbColor(20, 147, 147), 6},   {rgbColor(170, 50, 50), 1},     {rgbColor(170, 0, 170), 5},
        {rgbColor(170, 100, 23), 3},   {rgbColor(170, 170, 170), 7},   {rgbColor(103, 103, 103), 8},
        {rgbColor(0, 0, 255), 12},     {rgbColor(0, 255, 0), 10},      {rgbColor(83, 255, 255), 14},
        {rgbColor(255, 92, 92), 9},    {rgbColor(255, 0, 255), 13},    {rgbColor(255, 255, 0), 11},
        {rgbColor(255, 255, 255), 15},
    };
    // Bright colours are the dark index plus 8: blue 170 gives 4 and blue 255 gives 12. The greys
    // split the same way, with 103 at 8 and 170 at 7.
    for (const Case& c : cases) {
        EXPECT_EQ(nearestBasic16(c.color), c.expected) << std::hex << c.color;
    }
}

TEST(TerminalEncoder, ChoosesTheColoursTheTerminalTakes) {
    struct Case {
        const char* noColor;
        const char* colorterm;
        int terminfoColors;
        ColorMode expected;
    };
    // The rows fix an order of precedence: a non-empty noColor beats everything, then "truecolor"
    // or "24bit" in colorterm, then the colour count. A count alone does not give TrueColor,
    // however large: 16777216 still yields Cube256, while 88 falls back to Basic16.
    const Case cases[] = {
        {nullptr, "truecolor", 8, ColorMode::TrueColor},
        {nullptr, "24bit", -1, ColorMode::TrueColor},
        {nullptr, nullptr, 256, ColorMode::Cube256},
        {nullptr, "", 16777216, ColorMode::Cube256},
        {nullptr, "truecolour", 88, ColorMode::Basic16},
        {nullptr, "yes", 8, ColorMode::Basic16},
        {nullptr, nullptr, 8, ColorMode::Basic16},
        {nullptr, nullptr, -1, ColorMode::None},  // an entry without colours (vt100)
        {nullptr, nullptr, 2, ColorMode::None},
        {nullptr, "truecolor", -1, ColorMode::TrueColor},  // the terminal's own word wins
        {"", "truecolor", 256, ColorMode::TrueColor},  // set but empty: as unset
        {"1", "truecolor", 256, ColorMode::None},
        {"0", nullptr, 8, ColorMode::None},  // any value but the empty one
    };
    for (const Case& c : cases) {
        // Null stands for an unset variable and is replaced in the message, because streaming a
        // null character pointer is undefined.
        EXPECT_EQ(chooseColorMode(c.noColor, c.colorterm, c.terminfoColors), c.expected)
            << (c.noColor ? c.noColor : "(unset)") << " / " << (c.colorterm ? c.colorterm : "(unset)") << " / "
            << c.terminfoColors;
    }
}

TEST(TerminalPresenter, SizesTheGridPreparesThePaletteAndSendsEachFrame) {
    // The presenter works on these objects through the view, so the test can edit the grid between
    // frames and read back what the start did to the palette. They are declared first and so
    // outlive the presenter.
    CellGrid grid;
    Palette palette = BasePalette;
    RandomSource random = secureRandomSource();
    std::vector<std::string> sent;
    TerminalPresenter presenter(
        ColorMode::TrueColor, [&sent](std::string_view bytes) { sent.emplace_back(bytes); }, 5, 2,
        AquariumView{grid, palette, random});

    palette[0] = rgbColor(1, 1, 1);  // a leftover that the start must replace
    presenter.startRenderer(false);
    EXPECT_EQ(presenter.columns(), 5);
    EXPECT_EQ(presenter.rows(), 2);
    ASSERT_EQ(grid.chars.size(), 10u);
    // Black is lifted to grey against the black background.
    EXPECT_EQ(palette[0], rgbColor(0x66, 0x66, 0x66));

    // Cell 6 is row 1, column 1 in a grid 5 wide. It uses colour 0, the entry the start has just
    // replaced, so the frame also shows that the new palette is the one sent.
    grid.chars[6] = 'x';
    grid.colors[6] = 0;
    presenter.drawGridAndPresent();
    ASSERT_EQ(sent.size(), 1u);
    VirtualTerminal screen(5, 2);
    screen.feed(sent[0]);
    expectScreenShows(screen, grid, ColorMode::TrueColor, palette, "first frame");

    // This empties the grid but sends nothing; the next draw carries the change. Those bytes go to
    // the same screen that still shows the 'x', so they must blank it.
    presenter.restoreBackgroundAndClear();
    EXPECT_EQ(std::count(grid.chars.begin(), grid.chars.end(), 0), 10);
    presenter.drawGridAndPresent();
    ASSERT_EQ(sent.size(), 2u);
    screen.feed(sent[1]);
    expectScreenShows(screen, grid, ColorMode::TrueColor, palette, "cleared frame");

    // An unchanged frame sends nothing at all.
    presenter.drawGridAndPresent();
    // The callback is not called at all, which differs from being called with an empty string:
    // that would have added a third entry.
    EXPECT_EQ(sent.size(), 2u);

    presenter.invalidate();
    presenter.drawGridAndPresent();
    ASSERT_EQ(sent.size(), 3u);
    VirtualTerminal garbage(5, 2);
    garbage.feed(sent[2]);
    expectScreenShows(garbage, grid, ColorMode::TrueColor, palette, "redraw in full");
    expectNoErrors(screen, "presenter");
    expectNoErrors(garbage, "presenter");

    presenter.stopRenderer();
    EXPECT_TRUE(grid.empty());
    // The new size is set between a stop and a start, and the start gives the grid its 3 x 4
    // cells.
    presenter.setSize(3, 4);
    presenter.startRenderer(false);
    EXPECT_EQ(grid.columns * grid.rows, 12);
}

}  // namespace
}  // namespace bw
