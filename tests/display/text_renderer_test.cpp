/*
 * Checks the text renderer through the calls it makes on its backend: a recording backend turns
 * them into lines of text, and tests compare these lines, or counts of them, with what a frame
 * should cause. A test usually starts a renderer, which fits a font and sizes the shared grid,
 * then puts cells into that grid, draws, and clears for the next frame. Cells and palette changes
 * meant for a frame must come after the start, because starting empties the grid and resets the
 * palette. The renderer, the test and the fixture share one grid and one palette, so a test can
 * also read the renderer's results there. The recording backend keeps counts of live fonts and
 * buffers too, and fails the test at the call that breaks their pairing.
 */
#include "display/text_renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "display/palette.h"
#include "engine/random.h"

namespace bw {
namespace {

// The order is left, top, right, bottom, with right and bottom exclusive: the first 12 x 16 cell
// reads 0,0,12,16. The expected call lines are written in this form, so changing it breaks them
// all.
std::string rectText(const PixelRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Two hex digits per channel in the order red, green, blue, so the result is seven characters and
// fits the buffer with its terminator.
std::string colorText(ColorValue c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", redOf(c), greenOf(c), blueOf(c));
    return text;
}

// Records every call as a line of text; keeps count of live objects so a double release
// or a leak shows up.
class RecordingBackend : public RenderBackend {
public:
    // The surface is one larger than the difference of the edges, so this default gives 1921 x
    // 1081, not 1920 x 1080.
    PixelRect outer{0, 0, 1920, 1080};
    // "O" in a font of the given height; by default 3/4 as wide as high (12 x 16 at 16).
    std::function<TextExtent(int32_t)> measure = [](int32_t h) { return TextExtent{h * 3 / 4, h}; };
    // False makes snapshotParent() report failure. A test that wants a snapshot has to set this
    // before the start and also pass true to startRenderer().
    bool snapshotAnswers = false;
    // The same colour is returned for every position, so the reference a snapshot yields does not
    // depend on which pixels the random source picks.
    ColorValue parentColor = rgbColor(255, 255, 255);

    // One log for the different kinds of call, so that a comparison also checks their order
    // relative to each other. Tests clear it to look at a single phase.
    std::vector<std::string> calls;
    // Mutable because pixel() is const. The reads are kept apart from the call log, where hundreds
    // of samples would drown the few lines a test compares.
    mutable std::vector<std::pair<int32_t, int32_t>> pixelReads;
    // Zero or one in a correct run: fitting has to delete a rejected candidate before it makes the
    // next, and releaseAll() gives back the one that was kept.
    int liveFonts = 0;
    bool liveBuffers = false;
    int releases = 0;  // survives calls.clear()

    PixelRect windowOuterRect() override {
        calls.push_back("windowOuterRect");
        return outer;
    }
    TextExtent makeFontAndMeasure(int32_t height) override {
        calls.push_back("makeFont " + std::to_string(height));
        if (liveFonts != 0) ADD_FAILURE() << "a candidate font was not deleted before the next";
        ++liveFonts;
        return measure(height);
    }
    // Used for rejected candidates. The font that was kept goes with releaseAll(), which expects
    // it to be alive still.
    void deleteFont() override {
        calls.push_back("deleteFont");
        if (liveFonts != 1) ADD_FAILURE() << "deleteFont without a live font";
        --liveFonts;
    }
    // The flag is lowered again in releaseAll() alone, so a second start without a release in
    // between fails here.
    void createBuffers(int32_t width, int32_t height) override {
        calls.push_back("createBuffers " + std::to_string(width) + "x" + std::to_string(height));
        if (liveBuffers) ADD_FAILURE() << "buffers created twice";
        liveBuffers = true;
    }
    void fillBackground(ColorValue color) override { calls.push_back("fill " + colorText(color)); }
    bool snapshotParent() override {
        calls.push_back("snapshotParent");
        return snapshotAnswers;
    }
    void copyBackgroundToDrawing() override { calls.push_back("copyBackground"); }
    void setTextColor(ColorValue color) override { calls.push_back("textColor " + colorText(color)); }
    void drawCell(uint8_t character, const PixelRect& cell) override {
        calls.push_back(std::string("draw ") + static_cast<char>(character) + " " + rectText(cell));
    }
    void present() override { calls.push_back("present"); }
    void restoreBackground(const PixelRect& rect) override { calls.push_back("restore " + rectText(rect)); }
    void presentRects(std::span<const PixelRect> rects) override {
        std::string call = "presentRects";
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
        // `" " + std::string`, which inserts at the front of the temporary.
        for (const PixelRect& rect : rects) {
            call += ' ';
            call += rectText(rect);
        }
        calls.push_back(call);
    }
    void releaseAll() override {
        calls.push_back("releaseAll");
        ++releases;
        // A release is expected to find both the kept font and the buffers, so a second release in
        // a row fails here as well as showing in the count.
        if (liveFonts != 1 || !liveBuffers) ADD_FAILURE() << "releaseAll with nothing to release";
        liveFonts = 0;
        liveBuffers = false;
    }
    ColorValue pixel(int32_t x, int32_t y) const override {
        pixelReads.emplace_back(x, y);
        return parentColor;
    }

    // Recovers the fitting sequence from the log. The prefix "makeFont " is nine characters long,
    // so "makeFont 16" leaves "16" to be converted; rfind at position 0 tests that the line begins
    // with the prefix.
    std::vector<int32_t> fontHeightsTried() const {
        std::vector<int32_t> heights;
        for (const std::string& call : calls) {
            if (call.rfind("makeFont ", 0) == 0) heights.push_back(std::stoi(call.substr(9)));
        }
        return heights;
    }
    // Compares whole lines, arguments included: counting "fill #000000" does not count a fill with
    // another colour.
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }
};

// Both ends are included and the direction follows from them: 16 to 14 gives 16, 15, 14, and equal
// ends give one height. The loop stops one step past the last value, which is why it tests for
// inequality and not for less-than.
std::vector<int32_t> heightRange(int32_t from, int32_t to) {
    std::vector<int32_t> heights;
    const int32_t step = from <= to ? 1 : -1;
    for (int32_t h = from; h != to + step; h += step) heights.push_back(h);
    return heights;
}

// Cells as wide as high keep the arithmetic of the fitting cases simple: one height divides both
// the width and the height of the surface.
TextExtent square(int32_t h) { return {h, h}; }

// A grid, palette and random source of the test's own, which its renderers show.
class TextRendererTest : public ::testing::Test {
protected:
    // What the renderer does to the grid and palette through this view is visible in the fixture's
    // own members, which outlive a renderer declared inside a test body.
    AquariumView view() { return AquariumView{grid_, palette_, random_}; }
    CellGrid& grid() { return grid_; }
    Palette& palette() { return palette_; }
    // Call it before the renderer is constructed, so that the view handed over already carries the
    // new source.
    void setRandomSource(RandomSource source) { random_ = std::move(source); }

    // Starts and forgets the start-up calls, so a test sees only what follows.
    void startQuietly(TextRenderer& renderer, bool snapshot = false) {
        // The backend still holds a live font and buffers after this; only the log is emptied, so
        // the release checks go on working.
        renderer.startRenderer(snapshot);
        backend.calls.clear();
    }
    // Writes a cell as the rasteriser does, marking it.
    void put(int32_t column, int32_t row, char character, int32_t colorIndex) {
        // A failed ASSERT returns from this helper alone, not from the test that called it: the
        // write outside the grid is skipped, the failure is recorded and the test runs on.
        ASSERT_TRUE(column >= 0 && column < grid().columns && row >= 0 && row < grid().rows);
        grid().set(column, row, static_cast<uint8_t>(character), colorIndex);
    }

    RecordingBackend backend;

private:
    CellGrid grid_;
    Palette palette_ = BasePalette;
    // Unpredictable by default, so a test that checks sampled positions has to install a source of
    // its own.
    RandomSource random_ = secureRandomSource();
};

// 1921 / 12 = 160 columns and 1081 / 16 = 67 rows, rounded down, so a strip at the right and
// bottom edges belongs to no cell. Height 16 fits at once, hence a single makeFont and no
// deleteFont.
TEST_F(TextRendererTest, FullHdWindowKeepsHeight16AndGives160By67) {
    TextRenderer renderer(backend, view());
    renderer.startRenderer(false);

    EXPECT_EQ(renderer.surfaceWidth(), 1921);
    EXPECT_EQ(renderer.surfaceHeight(), 1081);
    EXPECT_EQ(renderer.cellWidth(), 12);
    EXPECT_EQ(renderer.cellHeight(), 16);
    EXPECT_EQ(renderer.columns(), 160);
    EXPECT_EQ(renderer.rows(), 67);
    EXPECT_EQ(renderer.fontHeight(), 16);
    const std::vector<std::string> expected = {
        "windowOuterRect", "makeFont 16", "createBuffers 1921x1081", "fill #000000", "copyBackground",
    };
    EXPECT_EQ(backend.calls, expected);
}

// Checks the size arithmetic at its edges. Left 10 and right 5 give 5 - 10 + 1 = -4, which becomes
// 0. From the smallest to the largest 32-bit value the width would be 2^32, which no int32_t
// holds, so it is cut to the largest one.
TEST_F(TextRendererTest, SurfaceIsTheOuterRectanglePlusOne) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        PixelRect outer;
        int32_t width, height;
    };
    const Case cases[] = {
        {{-1920, -5, 0, 1075}, 1921, 1081},  // a monitor left of the primary one
        {{10, 10, 10, 10}, 1, 1},
        {{10, 10, 5, 9}, 0, 0},  // reversed: an empty surface, not a negative one
        {{kMin, 0, kMax, 99}, kMax, 100},
    };
    for (const Case& c : cases) {
        RecordingBackend local;
        // The backend is declared before the renderer in each of these loops, so it is destroyed
        // after it: the renderer's destructor still calls releaseAll() on it.
        local.outer = c.outer;
        local.measure = [](int32_t) { return TextExtent{1, 1}; };
        TextRenderer renderer(local, view());
        renderer.startRenderer(false);
        EXPECT_EQ(renderer.surfaceWidth(), c.width) << c.outer.left << ".." << c.outer.right;
        EXPECT_EQ(renderer.surfaceHeight(), c.height) << c.outer.top << ".." << c.outer.bottom;
    }
}

struct FitCase {
    const char* name;
    PixelRect outer;
    std::function<TextExtent(int32_t)> measure;
    std::vector<int32_t> heights;  // every height tried, in order; the last one is kept
    int32_t columns, rows;
};

// The cases pin down the limits. Growing needs both more than 300 columns and more than 30 rows,
// while shrinking needs just one of fewer than 50 columns or fewer than 10 rows. Growth can
// overshoot: 620 / 20 = 31 rows is still too many, so 21 is tried and leaves 29. Heights stay
// within 6 and 100 even when the grid is still outside the limits there.
TEST_F(TextRendererTest, FontFittingStepsOneHeightAtATime) {
    const auto threeQuarters = [](int32_t h) { return TextExtent{h * 3 / 4, h}; };
    const std::vector<FitCase> cases = {
        // 6001 / 20 = 300: the columns fall to the limit at height 20.
        {"grow until columns reach 300", {0, 0, 6000, 6000}, square, heightRange(16, 20), 300, 300},
        // 620 / 21 = 29 rows.
        {"grow until rows reach 30", {0, 0, 99999, 619}, square, heightRange(16, 21), 4761, 29},
        {"grow stops at height 100", {0, 0, 99999, 99999}, square, heightRange(16, 100), 1000, 1000},
        // 481 / 16 = 30 rows: too many columns alone is not too large.
        {"many columns, 30 rows", {0, 0, 4999, 480}, square, {16}, 312, 30},
        {"many rows, 300 columns", {0, 0, 3599, 9999}, threeQuarters, {16}, 300, 625},
        // 500 / 12 = 41 columns at 16; 500 / 10 = 50 at 14.
        {"shrink to fit", {0, 0, 499, 199}, threeQuarters, heightRange(16, 14), 50, 14},
        // 140 / 16 = 8 rows: too few rows alone shrinks too, until 140 / 14 = 10.
        {"shrink for rows", {0, 0, 999, 139}, square, heightRange(16, 14), 71, 10},
        {"small preview stops at 6", {0, 0, 151, 111}, threeQuarters, heightRange(16, 6), 38, 18},
        // A measurement below 1 counts as 1.
        {"cells at least 1 x 1", {0, 0, 99, 49}, [](int32_t) { return TextExtent{0, -3}; }, {16}, 100, 50},
    };
    for (const FitCase& c : cases) {
        RecordingBackend local;
        local.outer = c.outer;
        local.measure = c.measure;
        TextRenderer renderer(local, view());
        renderer.startRenderer(false);
        EXPECT_EQ(local.fontHeightsTried(), c.heights) << c.name;
        EXPECT_EQ(renderer.fontHeight(), c.heights.back()) << c.name;
        // Every height tried except the last is a rejected font that must be deleted: 16, 15, 14
        // means two deletions, and the font of height 14 stays alive.
        EXPECT_EQ(local.count("deleteFont"), static_cast<int>(c.heights.size()) - 1) << c.name;
        EXPECT_EQ(renderer.columns(), c.columns) << c.name;
        EXPECT_EQ(renderer.rows(), c.rows) << c.name;
        EXPECT_EQ(local.liveFonts, 1) << c.name;
    }
}

// The height is 16 * dpi / 96, rounded: 100 DPI gives 16.67 and so 17, 110 gives 18.33 and so 18.
// Results are held between 6 and 100, the same bounds fitting uses: 24 DPI would give 4 and is
// raised to 6. The largest DPI would overflow 32 bits if it were multiplied by 16 without
// widening.
TEST(StartFontHeightForDpi, ScalesSixteenAtNinetySixAndStaysInRange) {
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {96, 16}, {120, 20}, {144, 24}, {168, 28}, {192, 32}, {288, 48},  // common scales
        {100, 17}, {110, 18},                                             // rounded to nearest
        {0, 16}, {-96, 16},                                               // unknown DPI
        {24, 6}, {1, 6}, {960, 100}, {2147483647, 100},                   // clamped, no overflow
    };
    for (const auto& [dpi, height] : cases) EXPECT_EQ(startFontHeightForDpi(dpi), height) << dpi;
}

// A start height outside 6 to 100 is first brought into that range, then fitted as usual. From 500
// it becomes 100, where 3841 / 75 = 51 columns and 2161 / 100 = 21 rows are enough, so it stays.
// From 1 it becomes 6 and grows: at 17 the cells are 12 wide and 320 columns are still too many,
// at 18 they are 13 wide and 295 fit.
TEST_F(TextRendererTest, FittingStartsFromTheHeightItWasGiven) {
    const auto threeQuarters = [](int32_t h) { return TextExtent{h * 3 / 4, h}; };
    struct StartCase {
        const char* name;
        int32_t start;
        std::vector<int32_t> heights;
        int32_t columns, rows;
    };
    // A 3840 x 2160 screen, cells three quarters as wide as high.
    const std::vector<StartCase> cases = {
        // 96 DPI: 3841 / 12 = 320 columns and 135 rows are too many; 3841 / 13 = 295 at 18.
        {"16 grows to 18", 16, heightRange(16, 18), 295, 120},
        // 192 DPI: 3841 / 24 = 160 columns, 2161 / 32 = 67 rows fit at once.
        {"32 kept", 32, {32}, 160, 67},
        {"start above the range begins at 100", 500, {100}, 51, 21},
        {"start below the range begins at 6", 1, heightRange(6, 18), 295, 120},
    };
    for (const StartCase& c : cases) {
        RecordingBackend local;
        local.outer = {0, 0, 3840, 2160};
        local.measure = threeQuarters;
        TextRenderer renderer(local, view());
        // Has to precede startRenderer(), which is where the fitting takes place.
        renderer.setStartFontHeight(c.start);
        renderer.startRenderer(false);
        EXPECT_EQ(local.fontHeightsTried(), c.heights) << c.name;
        EXPECT_EQ(renderer.columns(), c.columns) << c.name;
        EXPECT_EQ(renderer.rows(), c.rows) << c.name;
    }
}

// The first step fixes the direction. With the first measurement, 16 gives 10 columns and asks to
// shrink, while 15 gives 1000 and asks to grow; a fit that followed each answer would swing
// between the two heights without end. The price is a final grid that may lie outside the limits,
// such as 2 x 2 in the second case.
TEST_F(TextRendererTest, FontFittingNeverReversesDirection) {
    const std::vector<FitCase> cases = {
        // Too small at 16, then far too large at 15: shrunk once, it does not grow back.
        {"shrink then no grow", {0, 0, 999, 999},
         [](int32_t h) { return h == 16 ? TextExtent{100, 100} : TextExtent{1, 1}; }, {16, 15}, 1000, 1000},
        // Too large at 16, then far too small at 17: grown once, it does not shrink back.
        {"grow then no shrink", {0, 0, 999, 999},
         [](int32_t h) { return h == 16 ? TextExtent{1, 1} : TextExtent{500, 500}; }, {16, 17}, 2, 2},
    };
    for (const FitCase& c : cases) {
        RecordingBackend local;
        local.outer = c.outer;
        local.measure = c.measure;
        TextRenderer renderer(local, view());
        renderer.startRenderer(false);
        EXPECT_EQ(local.fontHeightsTried(), c.heights) << c.name;
        EXPECT_EQ(renderer.columns(), c.columns) << c.name;
        EXPECT_EQ(renderer.rows(), c.rows) << c.name;
    }
}

// The grid arrives with another size and with old content, so a start that merely resized it and
// kept the first six cells would show up here.
TEST_F(TextRendererTest, StartGivesTheSharedGridTheFittedSizeAllEmpty) {
    grid().resize(3, 2);
    grid().chars.assign(6, 'x');
    grid().colors.assign(6, 9);
    TextRenderer renderer(backend, view());
    renderer.startRenderer(false);

    const CellGrid& cells = grid();
    EXPECT_EQ(cells.columns, 160);
    EXPECT_EQ(cells.rows, 67);
    EXPECT_EQ(cells.chars, std::vector<uint8_t>(160 * 67, 0));
    EXPECT_EQ(cells.colors, std::vector<int32_t>(160 * 67, 0));
}

// The limit is on bytes at four per cell, not on the cell count. 32768 x 32767 needs 4294836224
// bytes and fits; one more row makes exactly 2^32 and does not. An empty grid fits however long
// its other side is, and a negative side is refused.
TEST_F(TextRendererTest, GridSizeGuardRefusesWhatWouldOverflow32Bits) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t columns, rows;
        bool fits;
    };
    const Case cases[] = {
        {160, 67, true},          {32768, 32767, true}, {32768, 32768, false},
        {65535, 16384, true},     {65536, 16384, false}, {0, kMax, true},
        {kMax, kMax, false},      {-1, 10, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cellGridFitsIn32Bits(c.columns, c.rows), c.fits) << c.columns << " x " << c.rows;
    }
}

TEST_F(TextRendererTest, OversizedGridIsRefusedAndTheRendererStaysUsable) {
    // 1 x 1 cells on a 32768 x 32768 surface: 2^30 cells of 4 bytes would wrap to 0.
    backend.outer = {0, 0, 32767, 32767};
    backend.measure = [](int32_t) { return TextExtent{1, 1}; };
    TextRenderer renderer(backend, view());
    // Fitting runs to its end before the grid is refused: 1 x 1 cells are too many at each height,
    // so the font grows to 100. The surface and the font are kept, and just the grid is left
    // empty.
    renderer.startRenderer(false);

    EXPECT_EQ(renderer.columns(), 0);
    EXPECT_EQ(renderer.rows(), 0);
    EXPECT_EQ(grid().columns, 0);
    EXPECT_EQ(grid().rows, 0);
    EXPECT_TRUE(grid().empty());
    EXPECT_EQ(renderer.fontHeight(), 100);
    EXPECT_EQ(renderer.surfaceWidth(), 32768);

    backend.calls.clear();
    renderer.drawGridAndPresent();
    renderer.restoreBackgroundAndClear();
    // The first frame is presented whole; the buffer still holds the background alone.
    const std::vector<std::string> expected = {"present"};
    EXPECT_EQ(backend.calls, expected);
}

// The cells are put in a jumbled order, so the order of the draws can come only from the walk over
// the grid. The last cell starts at 159 * 12 = 1908 and 66 * 16 = 1056. The blank and the zero
// character have a colour of their own, which must not cause a colour change either.
TEST_F(TextRendererTest, DrawsNonEmptyCellsInRowMajorOrderInTheirRectangles) {
    TextRenderer renderer(backend, view());
    startQuietly(renderer);
    put(159, 66, 'D', 10);
    put(0, 1, 'C', 10);
    put(0, 0, 'A', 9);
    put(1, 0, ' ', 12);  // an opaque blank is never drawn, whatever its colour
    put(2, 0, '\0', 12);
    put(159, 0, 'B', 9);

    renderer.drawGridAndPresent();

    const std::vector<std::string> expected = {
        "textColor #0000FF", "draw A 0,0,12,16",       "draw B 1908,0,1920,16",
        "textColor #00FF00", "draw C 0,16,12,32",      "draw D 1908,1056,1920,1072",
        "present",
    };
    EXPECT_EQ(backend.calls, expected);
}

TEST_F(TextRendererTest, TextColourChangesOnlyWhenTheColourValueDiffers) {
    TextRenderer renderer(backend, view());
    startQuietly(renderer);
    // Two indexes that share a value after the palette was prepared.
    palette()[3] = palette()[4];
    put(0, 0, 'a', 3);
    put(5, 0, 'b', 4);
    put(6, 0, 'c', 4);
    put(7, 0, 'd', 3);
    put(8, 0, 'e', 15);

    renderer.drawGridAndPresent();
    renderer.invalidate();
    renderer.drawGridAndPresent();  // each frame starts without a remembered colour

    EXPECT_EQ(backend.count("textColor #AA3232"), 2);
    EXPECT_EQ(backend.count("textColor #FFFFFF"), 2);
    // The second full frame first puts the background back over the first.
    EXPECT_EQ(backend.count("copyBackground"), 1);
    // Each frame has two colour changes, five draws and one present, so eight calls; the second
    // frame adds the one copyBackground, which makes 17. Cells a to d share a single colour change
    // although their indexes alternate between 3 and 4.
    EXPECT_EQ(backend.calls.size(), 2u * (2 + 5 + 1) + 1);
}

// Black is a likely initial value for a remembered colour. If the renderer compared the first cell
// with such a value and not with "none yet", it would skip the call and draw in whatever colour
// the backend last had.
TEST_F(TextRendererTest, FirstCellSetsItsColourEvenWhenItIsBlack) {
    TextRenderer renderer(backend, view());
    startQuietly(renderer);
    palette()[2] = rgbColor(0, 0, 0);
    put(0, 0, 'k', 2);
    renderer.drawGridAndPresent();
    ASSERT_FALSE(backend.calls.empty());
    EXPECT_EQ(backend.calls[0], "textColor #000000");
}

TEST_F(TextRendererTest, ColourIndexOutsideThePaletteStaysInside) {
    TextRenderer renderer(backend, view());
    startQuietly(renderer);
    put(0, 0, 'x', 17);  // low bits 1: dark blue
    put(1, 0, 'y', -1);  // low bits 15: white
    renderer.drawGridAndPresent();
    // The log alternates between a colour change and a draw, so entry 0 belongs to x and entry 2
    // to y.
    EXPECT_EQ(backend.calls[0], "textColor " + colorText(palette()[1]));
    EXPECT_EQ(backend.calls[2], "textColor " + colorText(palette()[15]));
}

// The renderer was fitted to 160 x 67 but now meets a 2 x 1 grid whose character array is then cut
// to one entry. The z sits at index 1, past the end of that array, so it must be neither read nor
// drawn; what remains is the present of a first frame.
TEST_F(TextRendererTest, GridResizedBehindTheRenderersBackIsWalkedSafely) {
    TextRenderer renderer(backend, view());
    startQuietly(renderer);
    grid().resize(2, 1);
    put(1, 0, 'z', 7);
    grid().chars.resize(1);  // even a torn grid is only read where it holds cells
    renderer.drawGridAndPresent();
    const std::vector<std::string> expected = {"present"};
    EXPECT_EQ(backend.calls, expected);
}

// The odd fill colour proves the reset: adjusting alone would start from it. A snapshot that would
// succeed is on offer but was not asked for, so the parent must be left alone. Against black, dark
// colours rise to lightness 0.4: 0x66 / 255 is 0.4, and #0000CC has (0.8 + 0) / 2 = 0.4 as well.
TEST_F(TextRendererTest, PaletteIsResetThenAdjustedAgainstBlackWithoutSnapshot) {
    palette().fill(rgbColor(1, 2, 3));
    backend.snapshotAnswers = true;
    TextRenderer renderer(backend, view());
    renderer.startRenderer(false);

    EXPECT_EQ(backend.count("snapshotParent"), 0);
    EXPECT_TRUE(backend.pixelReads.empty());
    EXPECT_EQ(palette()[0], rgbColor(0x66, 0x66, 0x66));
    EXPECT_EQ(palette()[1], rgbColor(0, 0, 0xCC));
    EXPECT_EQ(palette()[15], rgbColor(255, 255, 255));
}

// The black fill comes before the snapshot attempt, so a failure leaves a usable background in
// place. No pixel is sampled then, and the palette is adjusted as in a start without a snapshot.
TEST_F(TextRendererTest, FailedSnapshotLeavesTheBlackReference) {
    backend.snapshotAnswers = false;
    TextRenderer renderer(backend, view());
    renderer.startRenderer(true);

    const std::vector<std::string> expected = {
        "windowOuterRect", "makeFont 16", "createBuffers 1921x1081", "fill #000000",
        "snapshotParent",  "copyBackground",
    };
    EXPECT_EQ(backend.calls, expected);
    EXPECT_TRUE(backend.pixelReads.empty());
    EXPECT_EQ(palette()[0], rgbColor(0x66, 0x66, 0x66));
    EXPECT_EQ(palette()[7], rgbColor(0xAA, 0xAA, 0xAA));
}

// 100 * 50 / 10 = 500 samples. The largest 32-bit draw has to land on (99, 49), the last pixel
// that is still inside. That requires scaling the draw to the range: a remainder would give 95 and
// 45.
TEST_F(TextRendererTest, SnapshotSamplesATenthOfTheSurfaceForTheReference) {
    backend.outer = {0, 0, 99, 49};  // surface 100 x 50: 500 samples
    backend.measure = [](int32_t) { return TextExtent{1, 1}; };
    backend.snapshotAnswers = true;
    backend.parentColor = rgbColor(255, 255, 255);
    setRandomSource([] { return 4294967295u; });  // every draw lands on the far corner

    TextRenderer renderer(backend, view());
    renderer.startRenderer(true);

    ASSERT_EQ(backend.pixelReads.size(), 500u);
    EXPECT_EQ(backend.pixelReads.front(), (std::pair<int32_t, int32_t>{99, 49}));
    // Against a white reference the light colours move down to lightness 0.6.
    EXPECT_EQ(palette()[7], rgbColor(0x99, 0x99, 0x99));
    EXPECT_EQ(palette()[15], rgbColor(0x66, 0x66, 0x66));
    EXPECT_EQ(palette()[0], rgbColor(0, 0, 0));
    // The fill stays black whatever the reference is.
    EXPECT_EQ(backend.count("fill #000000"), 1);
}

// Colour changes are decided by the adjusted value, not by the index or the base colour. The
// parent has one uniform colour, so the unpredictable default random source does not disturb the
// result. Cells are 1 x 1 here, which makes the rectangles equal to the cell positions.
TEST_F(TextRendererTest, ColoursThatBecomeEqualAfterAdjustmentShareOneChange) {
    // Against a 0.4 grey, indexes 7 (#AAAAAA) and 8 (#676767) both become #CCCCCC.
    backend.outer = {0, 0, 99, 49};
    backend.measure = [](int32_t) { return TextExtent{1, 1}; };
    backend.snapshotAnswers = true;
    backend.parentColor = rgbColor(0x66, 0x66, 0x66);
    TextRenderer renderer(backend, view());
    startQuietly(renderer, true);
    put(10, 3, 'p', 7);
    put(11, 3, 'q', 8);

    renderer.drawGridAndPresent();

    const std::vector<std::string> expected = {
        "textColor #CCCCCC", "draw p 10,3,11,4", "draw q 11,3,12,4", "present",
    };
    EXPECT_EQ(backend.calls, expected);
}

// Clearing works on the grid alone and leaves its size as it was. The opaque blank counts as
// written too: its character and its colour index both have to return to zero.
TEST_F(TextRendererTest, ClearEmptiesTheGridAndLeavesTheDrawnFrame) {
    TextRenderer renderer(backend, view());
    startQuietly(renderer);
    put(4, 4, 'x', 5);
    put(0, 0, ' ', 3);
    renderer.drawGridAndPresent();
    backend.calls.clear();

    renderer.restoreBackgroundAndClear();

    // The background comes back under a cell when the next frame changes it, not here.
    EXPECT_TRUE(backend.calls.empty());
    EXPECT_EQ(grid().columns, 160);
    EXPECT_EQ(grid().chars, std::vector<uint8_t>(160 * 67, 0));
    EXPECT_EQ(grid().colors, std::vector<int32_t>(160 * 67, 0));
}

TEST_F(TextRendererTest, LaterFramesRedrawAndPresentOnlyTheChangedCells) {
    TextRenderer renderer(backend, view());
    startQuietly(renderer);
    palette()[3] = palette()[4];  // two indexes sharing one colour value
    put(0, 0, 'A', 9);
    put(3, 0, 'B', 9);
    put(5, 0, 'C', 10);
    put(0, 2, 'x', 3);
    put(1, 2, 'y', 9);
    put(2, 2, 'z', 9);
    renderer.drawGridAndPresent();
    renderer.restoreBackgroundAndClear();
    backend.calls.clear();

    put(0, 0, 'A', 9);   // unchanged
    put(3, 0, 'b', 9);   // another character
    put(3, 1, 'd', 10);  // a new cell under it: the two make one rectangle
    put(0, 2, 'x', 4);   // another index of the same colour value: unchanged
    put(1, 2, 'y', 10);  // another colour
    put(2, 2, ' ', 9);   // became blank; (5, 0) became empty
    // Five cells changed and give three rectangles: the column of b and d, the emptied (5, 0), and
    // the run of y and the new blank in row 2. All restores must come before the draws, because
    // one rectangle can span several cells and would wipe glyphs already drawn in it. The blank is
    // restored and presented but not drawn.
    renderer.drawGridAndPresent();

    const std::vector<std::string> expected = {
        "restore 36,0,48,32",
        "restore 60,0,72,16",
        "restore 12,32,36,48",
        "textColor #0000FF",
        "draw b 36,0,48,16",
        "textColor #00FF00",
        "draw d 36,16,48,32",
        "draw y 12,32,24,48",
        "presentRects 36,0,48,32 60,0,72,16 12,32,36,48",
    };
    EXPECT_EQ(backend.calls, expected);

    // The same picture again: nothing is drawn and nothing presented.
    renderer.restoreBackgroundAndClear();
    put(0, 0, 'A', 9);
    put(3, 0, 'b', 9);
    put(3, 1, 'd', 10);
    put(0, 2, 'x', 3);
    put(1, 2, 'y', 10);
    backend.calls.clear();
    renderer.drawGridAndPresent();
    EXPECT_TRUE(backend.calls.empty());

    // After invalidate() the frame is drawn and presented whole.
    renderer.invalidate();
    // No clear came in between, so the grid still holds the picture. Green is set twice, for d and
    // for y, because x came between them and only the latest colour is remembered.
    renderer.drawGridAndPresent();
    const std::vector<std::string> full = {
        "copyBackground",     "textColor #0000FF",   "draw A 0,0,12,16",   "draw b 36,0,48,16",
        "textColor #00FF00",  "draw d 36,16,48,32",  "textColor #AA3232",  "draw x 0,32,12,48",
        "textColor #00FF00",  "draw y 12,32,24,48",  "present",
    };
    EXPECT_EQ(backend.calls, full);
}

// The frame just drawn is kept by trading storage with the grid, not copied: the grid's
// cells alternate between two buffers, each emptied when it comes back.
TEST_F(TextRendererTest, TheGridTradesStorageWithTheLastFrameDrawn) {
    TextRenderer renderer(backend, view());
    startQuietly(renderer);
    // The address identifies the storage: exchanging two vectors moves their addresses along with
    // their contents, whereas copying would leave the grid with the address it had.
    const uint8_t* first = grid().chars.data();
    put(7, 3, 'k', 2);
    renderer.drawGridAndPresent();
    renderer.restoreBackgroundAndClear();
    const uint8_t* second = grid().chars.data();
    EXPECT_NE(second, first);
    EXPECT_EQ(grid().chars, std::vector<uint8_t>(160 * 67, 0));
    // The marks of written cells, one 64-bit word for each of the 67 rows, have to come back as
    // zero together with the cells.
    EXPECT_EQ(grid().written, std::vector<uint64_t>(67, 0));

    put(7, 3, 'k', 2);
    backend.calls.clear();
    renderer.drawGridAndPresent();
    EXPECT_TRUE(backend.calls.empty()) << "the kept frame is what was drawn";
    renderer.restoreBackgroundAndClear();
    EXPECT_EQ(grid().chars.data(), first);
    EXPECT_EQ(grid().chars, std::vector<uint8_t>(160 * 67, 0)) << "emptied where the frame before wrote";

    // A frame cleared without being drawn (a still picture's ticks) keeps the last drawn.
    put(1, 1, 'q', 2);
    // Nothing was drawn since the last clear, so no exchange may happen here. If it did, the q
    // that was never shown would count as the last frame, and the k put next would be drawn again.
    renderer.restoreBackgroundAndClear();
    EXPECT_EQ(grid().chars.data(), first);
    put(7, 3, 'k', 2);
    renderer.drawGridAndPresent();
    EXPECT_TRUE(backend.calls.empty());
}

// Comparison is with the frame drawn last, even when no clear came between. The second frame
// already emptied (2, 0), so the third must not restore it again; its one change is the b in the
// cell that starts at 12. After the clear, the same a and b cause no calls, which shows that the
// third frame is the one that was kept.
TEST_F(TextRendererTest, ASecondFrameBeforeTheClearShowsOnlyWhatChangedSinceTheFirst) {
    TextRenderer renderer(backend, view());
    startQuietly(renderer);
    put(0, 0, 'a', 2);
    put(2, 0, 'c', 2);
    renderer.drawGridAndPresent();
    renderer.restoreBackgroundAndClear();
    put(0, 0, 'a', 2);
    renderer.drawGridAndPresent();  // (2, 0) emptied
    backend.calls.clear();

    put(1, 0, 'b', 2);  // drawn again before any clear
    renderer.drawGridAndPresent();
    const std::vector<std::string> expected = {"restore 12,0,24,16", "textColor " + colorText(palette()[2]), "draw b 12,0,24,16",
                                               "presentRects 12,0,24,16"};
    EXPECT_EQ(backend.calls, expected);

    renderer.restoreBackgroundAndClear();
    put(0, 0, 'a', 2);
    put(1, 0, 'b', 2);
    backend.calls.clear();
    renderer.drawGridAndPresent();
    EXPECT_TRUE(backend.calls.empty());
}

// The same cell in the same colour is drawn again, since a restart forgets the last frame. Unlike
// the frame after invalidate(), this one needs no copyBackground, because the start has just
// filled the drawing buffer.
TEST_F(TextRendererTest, ARestartDrawsTheFirstFrameInFull) {
    TextRenderer renderer(backend, view());
    startQuietly(renderer);
    put(1, 1, 'q', 15);
    renderer.drawGridAndPresent();
    renderer.restoreBackgroundAndClear();

    renderer.startRenderer(false);
    put(1, 1, 'q', 15);
    backend.calls.clear();
    renderer.drawGridAndPresent();
    const std::vector<std::string> expected = {"textColor #FFFFFF", "draw q 12,16,24,32", "present"};
    EXPECT_EQ(backend.calls, expected);
}

// 152 / 12 = 12 columns at height 16 is too few, so fitting goes down to 6 and deletes ten fonts
// before the stop. The second stop must do nothing, and drawing or clearing afterwards must not
// reach the backend.
TEST_F(TextRendererTest, StopReleasesEverythingExactlyOnce) {
    backend.outer = {0, 0, 151, 111};  // some candidate fonts are rejected first
    {
        TextRenderer renderer(backend, view());
        renderer.startRenderer(false);
        renderer.stopRenderer();
        renderer.stopRenderer();
        EXPECT_EQ(backend.releases, 1);
        EXPECT_EQ(backend.liveFonts, 0);
        EXPECT_FALSE(backend.liveBuffers);
        // Capacity is checked and not size, so that emptying the vectors while holding on to their
        // memory does not pass.
        EXPECT_EQ(grid().chars.capacity(), 0u);
        EXPECT_EQ(grid().colors.capacity(), 0u);
        EXPECT_EQ(renderer.columns(), 0);
        EXPECT_FALSE(renderer.started());

        backend.calls.clear();
        renderer.drawGridAndPresent();
        renderer.restoreBackgroundAndClear();
        EXPECT_TRUE(backend.calls.empty());
    }
    EXPECT_EQ(backend.releases, 1);  // the destructor found it stopped
}

// The release has to be the very first call: the backend still has a live font and buffers, and
// making new ones over them would fail its checks. Fitting then begins afresh and arrives at 500 /
// 10 = 50 columns with a font of height 14.
TEST_F(TextRendererTest, RestartReleasesThePreviousStartFirst) {
    TextRenderer renderer(backend, view());
    renderer.startRenderer(false);
    backend.outer = {0, 0, 499, 199};
    backend.calls.clear();
    renderer.startRenderer(false);

    EXPECT_EQ(backend.calls.front(), "releaseAll");
    EXPECT_EQ(renderer.columns(), 50);
    EXPECT_EQ(grid().columns, 50);
}

// No stop is called here, so the single release comes from the destructor at the end of the inner
// block.
TEST_F(TextRendererTest, DestroyingAStartedRendererReleasesIt) {
    {
        TextRenderer renderer(backend, view());
        renderer.startRenderer(false);
    }
    EXPECT_EQ(backend.releases, 1);
    EXPECT_EQ(backend.liveFonts, 0);
}

// The renderer works on the grid named in its view and on no other: the separate one gets the
// fitted size, while the fixture's grid stays empty although its palette and random source are in
// use.
TEST_F(TextRendererTest, ATestGridCanStandInForTheSharedOne) {
    CellGrid own;
    AquariumView ownView = view();
    TextRenderer renderer(backend, AquariumView{own, ownView.palette, ownView.random});
    renderer.startRenderer(false);
    EXPECT_EQ(own.columns, 160);
    EXPECT_TRUE(grid().empty());
}

}  // namespace
}  // namespace bw
