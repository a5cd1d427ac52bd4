// The sprite rasteriser against a plain reference walk: one cell per frame byte, the
// mask read position following the frame, clipping by the given bounds and the grid.
// Grid contents, the result, the frame step and the onFrame call must all agree, for any
// frames, masks, positions (the 32-bit extremes included) and bounds.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/cell_grid.h"
#include "engine/rasterizer.h"
#include "engine/sprite.h"
#include "fuzz/fuzz_check.h"

namespace {

using namespace bw;

// What the callback saw. The count tells a missing call from a repeated one, which the arguments
// alone could not.
struct FrameCall {
    int count = 0;
    int32_t tick = 0, column = 0, row = 0;
    Sprite* sprite = nullptr;
};
// recordFrame has no parameter for a recorder, so it writes here. The value outlives a run, and
// each run must clear it before drawing.
FrameCall lastCall;

void recordFrame(int32_t tick, Scene*, Sprite* sprite, int32_t column, int32_t row) {
    ++lastCall.count;
    lastCall.tick = tick;
    lastCall.sprite = sprite;
    lastCall.column = column;
    lastCall.row = row;
}

// Dark letters give 1 to 7 and bright ones 9 to 15: 'r' is at index 3, so it gives 4, and 'R'
// gives 12. -1 means that the cell keeps the sprite's own colour.
int32_t letterColor(char c) {
    static constexpr std::string_view kDark = "bgcrmyw", kBright = "BGCRMYW";
    if (const size_t i = kDark.find(c); i != std::string_view::npos && c != '\0') return static_cast<int32_t>(i) + 1;
    if (const size_t i = kBright.find(c); i != std::string_view::npos && c != '\0') return static_cast<int32_t>(i) + 9;
    return -1;
}

// Texts end at their first zero byte, as the frames and masks were written.
std::string_view untilZero(std::string_view text) { return text.substr(0, text.find('\0')); }

// The defaults describe a sprite without frames: nothing written and no callback.
struct Expected {
    bool nothingWritten = true;
    int32_t frameIndex = 0;
    bool onFrameCalled = false;
};

// Draws into the grid it is given and reports only whether anything was written; the caller fills
// in the frame index and the callback.
Expected referenceWalk(CellGrid& grid, const std::string& frame, std::string_view mask, int32_t color, int32_t column,
                       int32_t row, int32_t topLimit, int32_t maxColumn, int32_t maxRow) {
    Expected result;
    // An empty grid makes the last column or row -1, so no cell passes the test below. A negative
    // top limit does not admit rows above the grid.
    const int64_t lastColumn = std::min<int64_t>(maxColumn, int64_t{grid.columns} - 1);
    const int64_t lastRow = std::min<int64_t>(maxRow, int64_t{grid.rows} - 1);
    const int64_t firstRow = std::max<int64_t>(topLimit, 0);
    // 64-bit positions can count on past the 32-bit extremes, where an int32_t would overflow.
    int64_t x = column, y = row;
    size_t m = 0;
    for (const char byte : untilZero(frame)) {
        if (byte == '\n') {
            ++y;
            x = column;
            // The mask skips to its own next line however long the current one is. With no line
            // left, the remaining cells take the sprite's colour.
            const size_t next = mask.find('\n', m);
            m = next == std::string_view::npos ? mask.size() : next + 1;
            continue;
        }
        // The mask waits at its line end. With frame "abc\nd" and mask "r\ng", a gets 4, b and c
        // the sprite's colour, and d gets 2.
        const bool onMaskCell = m < mask.size() && mask[m] != '\n';
        const int32_t letter = onMaskCell ? letterColor(mask[m]) : -1;
        // '$' leaves the cell beneath as it was, while a space is written like any other
        // character.
        if (byte != '$' && y >= firstRow && y <= lastRow && x >= 0 && x <= lastColumn) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(grid.columns) + static_cast<size_t>(x);
            grid.chars[at] = static_cast<uint8_t>(byte);
            grid.colors[at] = letter >= 0 ? letter : color;
            result.nothingWritten = false;
        }
        // Skipped and clipped cells advance both positions too. Drawn from column -2, "abcd" puts
        // 'c' in column 0 with the third mask letter.
        ++x;
        if (onMaskCell) ++m;
    }
    return result;
}

// Small values land on or near a grid of at most 24 by 16; the full range reaches the overflow
// cases.
int32_t consumePosition(FuzzedDataProvider& input) {
    return input.ConsumeBool() ? input.ConsumeIntegralInRange<int32_t>(-30, 30) : input.ConsumeIntegral<int32_t>();
}

// A bound near the grid mostly, anything now and then.
int32_t consumeBound(FuzzedDataProvider& input, int32_t nearValue) {
    if (input.ConsumeBool()) return nearValue;
    return input.ConsumeBool() ? nearValue + input.ConsumeIntegralInRange<int32_t>(-3, 3) : input.ConsumeIntegral<int32_t>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    CellGrid grid;
    grid.resize(input.ConsumeIntegralInRange<int32_t>(0, 24), input.ConsumeIntegralInRange<int32_t>(0, 16));
    // A picture already there, so a stray or missing write shows.
    for (size_t i = 0; i < grid.chars.size(); ++i) {
        grid.chars[i] = static_cast<uint8_t>('A' + i % 26);
        grid.colors[i] = static_cast<int32_t>(i % 16);
    }

    Sprite sprite;
    sprite.clearFrames();
    const size_t frameCount = input.ConsumeIntegralInRange<size_t>(0, 3);
    for (size_t i = 0; i < frameCount; ++i) sprite.addFrame(input.ConsumeRandomLengthString(200));
    const bool hasMask = input.ConsumeBool();
    sprite.mask = hasMask ? OwnedText(input.ConsumeRandomLengthString(200)) : std::nullopt;
    sprite.color = input.ConsumeIntegralInRange<int32_t>(0, 15);
    // The ranges overshoot both ways: indexes outside the at most three frames, periods of zero
    // and below, and negative ages.
    sprite.frameIndex = input.ConsumeIntegralInRange<int32_t>(-2, 4);
    sprite.framePeriod = input.ConsumeIntegralInRange<int32_t>(-2, 4);
    sprite.age = input.ConsumeIntegralInRange<int32_t>(-5, 12);
    sprite.onFrame = input.ConsumeBool() ? recordFrame : nullptr;
    const int32_t column = consumePosition(input);
    const int32_t row = consumePosition(input);
    const int32_t topLimit = consumeBound(input, 0);
    const int32_t maxColumn = consumeBound(input, grid.columns - 1);
    const int32_t maxRow = consumeBound(input, grid.rows - 1);
    const int32_t tick = input.ConsumeIntegral<int32_t>();

    // The expectation must be complete before rasterizeSprite runs, because that call changes both
    // the grid and the sprite's frame index.
    CellGrid expectedGrid = grid;
    Expected expected;
    if (!sprite.frames.empty()) {
        const size_t index = sprite.frameIndex >= 0 && static_cast<size_t>(sprite.frameIndex) < sprite.frames.size()
                                 ? static_cast<size_t>(sprite.frameIndex)
                                 : 0;
        const std::string_view mask = hasMask ? untilZero(*sprite.mask) : std::string_view();
        expected = referenceWalk(expectedGrid, sprite.frames[index], mask, sprite.color, column, row, topLimit,
                                 maxColumn, maxRow);
        // Period -1 steps on every draw; 0 and other negatives never do. Testing for a positive
        // period first keeps the remainder from dividing by zero.
        const bool step = sprite.framePeriod == -1 || (sprite.framePeriod > 0 && sprite.age % sprite.framePeriod == 0);
        // An index out of range draws frame 0 and steps from there. The step does not wrap: with
        // three frames, 2 becomes 3.
        expected.frameIndex = static_cast<int32_t>(index) + (step ? 1 : 0);
        expected.onFrameCalled = sprite.onFrame != nullptr;
    } else {
        // Without frames even an index out of range stays as it was.
        expected.frameIndex = sprite.frameIndex;
    }

    lastCall = {};
    const bool nothingWritten =
        rasterizeSprite(grid, sprite, column, row, topLimit, maxColumn, maxRow, tick, nullptr);

    BW_FUZZ_CHECK(nothingWritten == expected.nothingWritten, "result differs from the reference walk");
    BW_FUZZ_CHECK(grid.chars == expectedGrid.chars, "characters differ from the reference walk");
    BW_FUZZ_CHECK(grid.colors == expectedGrid.colors, "colours differ from the reference walk");
    BW_FUZZ_CHECK(sprite.frameIndex == expected.frameIndex,
                  "frame index " + std::to_string(sprite.frameIndex) + ", reference " +
                      std::to_string(expected.frameIndex));
    BW_FUZZ_CHECK(lastCall.count == (expected.onFrameCalled ? 1 : 0), "onFrame calls: " + std::to_string(lastCall.count));
    if (expected.onFrameCalled) {
        // The callback must get the position as passed in, before any clipping.
        BW_FUZZ_CHECK(lastCall.sprite == &sprite && lastCall.tick == tick && lastCall.column == column &&
                          lastCall.row == row,
                      "onFrame got other arguments than the call's own");
    }
    return 0;
}
