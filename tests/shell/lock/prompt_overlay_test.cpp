/*
 * Checks how the password line gets into a frame. writePromptLine puts it into the middle row of a
 * grid, and PromptOverlay wraps another presenter so that the line is in the grid when the inner
 * one draws. The overlay test uses a recorder as the inner presenter; it shares the grid with the
 * overlay and keeps the middle row of each frame.
 */
#include "shell/lock/prompt_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw::lock {
namespace {

// Shows a zero cell as '.', so that a cell nobody wrote differs from the spaces the line is padded
// with.
std::string rowText(const CellGrid& grid, int32_t row) {
    std::string text;
    for (int32_t c = 0; c < grid.columns; ++c) {
        const uint8_t ch = grid.chars[static_cast<size_t>(row * grid.columns + c)];
        text += ch == 0 ? '.' : static_cast<char>(ch);
    }
    return text;
}

CellGrid gridOf(int32_t columns, int32_t rows, char fill) {
    CellGrid grid;
    grid.resize(columns, rows);
    std::fill(grid.chars.begin(), grid.chars.end(), static_cast<uint8_t>(fill));
    // A colour other than 0, so the test can see that the padding resets colours and not just
    // characters.
    std::fill(grid.colors.begin(), grid.colors.end(), 3);
    return grid;
}

TEST(PromptLine, BlanksTheMiddleRowAndCentresTheLine) {
    CellGrid grid = gridOf(12, 5, '~');
    const std::vector<PromptSegment> line = {{"ab", 15}, {"cde", 12}};
    writePromptLine(grid, line);
    // Row 5 / 2 = 2. Five characters in 12 columns leave 7, of which 7 / 2 = 3 go to the left and
    // 4 to the right; "ab" then takes columns 3 and 4, and "cde" starts at 5.
    EXPECT_EQ(rowText(grid, 2), "   abcde    ");
    EXPECT_EQ(grid.colors[2 * 12 + 3], 15);
    EXPECT_EQ(grid.colors[2 * 12 + 5], 12);
    EXPECT_EQ(grid.colors[2 * 12 + 0], 0);
    for (const int32_t row : {0, 1, 3, 4}) EXPECT_EQ(rowText(grid, row), "~~~~~~~~~~~~") << row;
}

TEST(PromptLine, MarksItsRowWrittenSoTheRendererSeesIt) {
    CellGrid grid;
    grid.resize(12, 5);
    const std::vector<PromptSegment> line = {{"ab", 15}};
    writePromptLine(grid, line);
    EXPECT_NE(grid.written[2], 0u);
    for (const int32_t row : {0, 1, 3, 4}) EXPECT_EQ(grid.written[static_cast<size_t>(row)], 0u) << row;
    // What clearing a drawn frame empties is what was marked: the whole line goes.
    grid.clearWritten();
    EXPECT_EQ(rowText(grid, 2), "............");
}

TEST(PromptLine, IsCutAtTheRightEdgeAndSparesAnEmptyGrid) {
    CellGrid grid = gridOf(4, 1, '~');
    const std::vector<PromptSegment> line = {{"Password: ", 15}};
    writePromptLine(grid, line);
    // Ten characters do not fit in 4 columns, so the line starts at column 0 and loses its end,
    // not its beginning.
    EXPECT_EQ(rowText(grid, 0), "Pass");
    CellGrid empty;
    writePromptLine(empty, line);
    EXPECT_TRUE(empty.chars.empty());
    // A grid whose storage is short of its size is left alone rather than overrun.
    CellGrid shrunk = gridOf(4, 4, '~');
    // Only the characters shrink; the grid still claims 4 by 4. The middle row would start at
    // index 2 * 4 = 8, past the 3 cells left.
    shrunk.chars.resize(3);
    writePromptLine(shrunk, line);
    EXPECT_EQ(shrunk.chars.size(), 3u);
}

// Records the grid each frame draws.
class RecordingPresenter : public Presenter {
public:
    explicit RecordingPresenter(CellGrid& grid) : grid_(grid) {}
    // Sizes the shared grid, so it has to run before the first draw, which reads row 1.
    void startRenderer(bool) override { grid_.resize(10, 3); }
    int32_t columns() const override { return 10; }
    int32_t rows() const override { return 3; }
    // Copies the row at the moment of drawing, because the grid is cleared after the frame.
    void drawGridAndPresent() override { drawn.push_back(rowText(grid_, 1)); }
    void restoreBackgroundAndClear() override { grid_.clear(); }
    void stopRenderer() override {}
    std::vector<std::string> drawn;

private:
    CellGrid& grid_;
};

TEST(PromptOverlay, DrawsTheLineOnlyWhileThePromptShows) {
    CellGrid grid;
    RecordingPresenter inner(grid);
    SecretBuffer secret;
    PasswordPrompt prompt(secret, "");
    PromptOverlay overlay(inner, grid, &prompt);
    overlay.startRenderer(false);
    EXPECT_EQ(overlay.columns(), 10);
    overlay.drawGridAndPresent();
    prompt.wake(0);
    overlay.drawGridAndPresent();
    overlay.restoreBackgroundAndClear();
    ASSERT_EQ(inner.drawn.size(), 2u);
    EXPECT_EQ(inner.drawn[0], "..........");
    // With no user name the line is "Password: " and the cursor, 11 characters for 10 columns, so
    // the cursor is cut.
    EXPECT_EQ(inner.drawn[1], "Password: ");
    // The scene's next grid starts empty: the line was only ever in the frame drawn.
    EXPECT_EQ(rowText(grid, 1), "..........");

    // Without a prompt the overlay just passes the frame on.
    PromptOverlay plain(inner, grid, nullptr);
    plain.drawGridAndPresent();
    EXPECT_EQ(inner.drawn.back(), "..........");
}

}  // namespace
}  // namespace bw::lock
