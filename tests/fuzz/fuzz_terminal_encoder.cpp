// The terminal encoder, checked by replaying its output into a virtual terminal: after
// every frame of any sequence (new pictures, small changes, palette changes, resizes, an
// untrusted screen), the screen shows exactly the grid and the bytes hold nothing but
// printable text, cursor moves and colours; a fresh encoder's full redraw agrees at the end.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <string>

#include "display/palette.h"
#include "display/terminal/terminal_encoder.h"
#include "engine/cell_grid.h"
#include "fuzz/fuzz_check.h"
#include "support/virtual_terminal.h"

namespace {

using namespace bw;

constexpr int32_t kMaxColumns = 40;
constexpr int32_t kMaxRows = 12;
constexpr int kMaxFrames = 48;

// Mostly palette indexes, now and then one outside the palette.
int32_t consumeColor(FuzzedDataProvider& input) {
    const uint8_t pick = input.ConsumeIntegral<uint8_t>();
    if (pick < 240) return pick % 16;
    if (pick < 248) return -1;
    return pick < 252 ? 16 : INT32_MIN;
}

void consumeCell(FuzzedDataProvider& input, CellGrid& grid, size_t at) {
    grid.chars[at] = input.ConsumeIntegral<uint8_t>();
    grid.colors[at] = consumeColor(input);
}

void checkScreen(const VirtualTerminal& screen, const CellGrid& shown, ColorMode mode, const Palette& colors,
                 const char* what, int frame) {
    const std::string context = std::string(what) + ", frame " + std::to_string(frame) + ": ";
    BW_FUZZ_CHECK(screen.errors.empty(), context + screen.errors.front());
    const std::string mismatch = firstScreenMismatch(screen, shown, mode, colors);
    BW_FUZZ_CHECK(mismatch.empty(), context + mismatch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    constexpr ColorMode kModes[] = {ColorMode::TrueColor, ColorMode::Cube256, ColorMode::Basic16, ColorMode::None};
    const ColorMode mode = kModes[input.ConsumeIntegralInRange<size_t>(0, 3)];
    Palette colors{};
    for (ColorValue& color : colors) color = input.ConsumeIntegral<uint32_t>() & 0xFFFFFF;

    CellGrid grid;
    grid.resize(input.ConsumeIntegralInRange<int32_t>(1, kMaxColumns), input.ConsumeIntegralInRange<int32_t>(1, kMaxRows));
    TerminalEncoder encoder(mode);
    auto screen = std::make_unique<VirtualTerminal>(grid.columns, grid.rows);

    CellGrid last = grid, lastShown = grid;
    for (int frame = 0; frame < kMaxFrames && input.remaining_bytes() > 0; ++frame) {
        // A grid whose storage is short of its size must show as blank.
        bool shortStorage = false;
        switch (input.ConsumeIntegralInRange<int>(0, 7)) {
            case 0:  // a new picture
                for (size_t at = 0; at < grid.chars.size(); ++at) consumeCell(input, grid, at);
                break;
            case 1:  // the screen can no longer be trusted
                encoder.invalidate();
                screen = std::make_unique<VirtualTerminal>(grid.columns, grid.rows);
                break;
            case 2:  // one palette entry changes
                colors[input.ConsumeIntegralInRange<size_t>(0, 15)] = input.ConsumeIntegral<uint32_t>() & 0xFFFFFF;
                break;
            case 3: {  // the terminal was resized, and shows garbage if its size changed
                const int32_t columns = input.ConsumeIntegralInRange<int32_t>(1, kMaxColumns);
                const int32_t rows = input.ConsumeIntegralInRange<int32_t>(1, kMaxRows);
                if (columns != grid.columns || rows != grid.rows) {
                    screen = std::make_unique<VirtualTerminal>(columns, rows);
                }
                grid.resize(columns, rows);
                break;
            }
            case 4:
                shortStorage = true;
                break;
            default: {  // a run of cells along one row, as a moving sprite changes them
                const size_t start = input.ConsumeIntegralInRange<size_t>(0, grid.chars.size() - 1);
                const size_t length = input.ConsumeIntegralInRange<size_t>(1, 8);
                const size_t rowEnd = (start / static_cast<size_t>(grid.columns) + 1) * static_cast<size_t>(grid.columns);
                for (size_t at = start; at < std::min(rowEnd, start + length); ++at) consumeCell(input, grid, at);
                break;
            }
        }

        CellGrid encoded = grid;
        CellGrid shown = grid;
        if (shortStorage) {
            encoded.chars.pop_back();
            shown.clear();
        }
        screen->feed(encoder.encode(encoded, colors));
        checkScreen(*screen, shown, mode, colors, "incremental", frame);
        last = encoded;
        lastShown = shown;
    }

    // Once per input, as it costs as much as all the frames: a first frame on a fresh screen.
    TerminalEncoder fresh(mode);
    VirtualTerminal redrawn(last.columns, last.rows);
    redrawn.feed(fresh.encode(last, colors));
    checkScreen(redrawn, lastShown, mode, colors, "full redraw", -1);
    return 0;
}
