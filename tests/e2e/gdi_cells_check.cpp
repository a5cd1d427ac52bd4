// Checks, under the real GDI, that the GDI backend's fast paths put the very pixels of a
// plain redraw on the window: looks drawn once by the cell cache, the picture kept as
// cells, and groups of changed rectangles composed and sent to the window. Two renderers
// paint the same random frames, each into a window of its own: one as the saver does, the
// other with the cache off and a full redraw every frame, every cell by DrawTextA. After
// each frame the two windows must show the same pixels.
// Usage: gdi_cells_check [frames [width height]]   (default 400 frames, 640 x 400)
// Prints one line per size checked and "ALL EQUAL" at the end; exit status 1 on a
// difference, with where it is.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "display/gdi/gdi_backend.h"
#include "display/gdi/gdi_objects.h"
#include "display/text_renderer.h"

namespace {

using namespace bw;

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND makeWindow(int top, int width, int height) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"gdi_cells_check";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"gdi_cells_check", WS_POPUP | WS_VISIBLE, 0, top, width, height,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

// The colour of each pixel the window shows, 0x00RRGGBB by rows; empty when it cannot be
// read. Only the colour: the high byte of a 32-bit BI_RGB pixel is not used, and Wine 10's
// X driver sets it in the window's pixels once it has sent them to the X server, so a
// window read back holds 0xff there where it was shown and 0 where it was drawn since.
std::vector<uint32_t> windowPixels(HWND window, int width, int height) {
    const gdi::WindowDC windowDC(window, gdi::WindowDC::Area::client);
    gdi::MemoryDC copy(windowDC.get());
    uint32_t* bits = nullptr;
    gdi::OwnedObject bitmap(gdi::createPixelBitmap(windowDC.get(), width, height, &bits));
    if (!copy.get() || !bits) return {};
    gdi::Selection selected;
    selected.select(copy.get(), bitmap.get());
    BitBlt(copy.get(), 0, 0, width, height, windowDC.get(), 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<uint32_t> pixels(bits, bits + static_cast<size_t>(width) * static_cast<size_t>(height));
    for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFFu;
    selected.restore();
    return pixels;
}

// Random frames with the aquarium's habits: most cells stay, some change look, blocks of
// cells clear or fill, and wide characters sit on the left and top edges too.
class Frames {
public:
    explicit Frames(uint32_t seed) : random_(seed) {}

    void next(CellGrid& grid, std::vector<uint8_t>& chars, std::vector<int32_t>& colors) {
        if (chars.size() != grid.chars.size()) {
            chars.assign(grid.chars.size(), 0);
            colors.assign(grid.chars.size(), 0);
        }
        const int changes = pick(0, 60);
        for (int n = 0; n < changes; ++n) {
            const size_t i = static_cast<size_t>(pick(0, static_cast<int>(chars.size()) - 1));
            chars[i] = randomChar();
            colors[i] = pick(0, 15);
        }
        if (pick(0, 9) == 0) {  // a block cleared or filled, as a visitor comes or goes
            const int top = pick(0, grid.rows - 1);
            const int left = pick(0, grid.columns - 1);
            const bool fill = pick(0, 1) == 1;
            for (int row = top; row < std::min(grid.rows, top + 4); ++row) {
                for (int column = left; column < std::min(grid.columns, left + 12); ++column) {
                    const size_t i = static_cast<size_t>(row * grid.columns + column);
                    chars[i] = fill ? randomChar() : 0;
                    colors[i] = pick(0, 15);
                }
            }
        }
        std::copy(chars.begin(), chars.end(), grid.chars.begin());
        std::copy(colors.begin(), colors.end(), grid.colors.begin());
        // Written behind the grid's back: the renderer compares only what is marked.
        grid.markAllWritten();
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    uint8_t randomChar() {
        if (pick(0, 5) == 0) return 0;
        // Every printable character, the wide ones ("W", "M", "@", "%") among them.
        return static_cast<uint8_t>(pick(33, 126));
    }
    std::mt19937 random_;
};

int check(int frames, int width, int height) {
    const HWND fastWindow = makeWindow(0, width, height);
    const HWND plainWindow = makeWindow(height + 16, width, height);
    if (!fastWindow || !plainWindow) {
        std::printf("cannot create two %dx%d windows\n", width, height);
        return 1;
    }
    GdiBackend fast;
    GdiBackend plain;
    plain.setCellCacheEnabled(false);
    fast.setWindow(fastWindow);
    plain.setWindow(plainWindow);
    // Each renderer shows a grid and palette of its own; neither takes a snapshot, so the
    // random source, which only a snapshot's sample draws from, is never read.
    CellGrid fastGrid;
    CellGrid plainGrid;
    Palette fastPalette = BasePalette;
    Palette plainPalette = BasePalette;
    RandomSource random = seededRandomSource(1);
    TextRenderer fastRenderer(fast, AquariumView{fastGrid, fastPalette, random});
    TextRenderer plainRenderer(plain, AquariumView{plainGrid, plainPalette, random});
    fastRenderer.startRenderer(false);
    plainRenderer.startRenderer(false);
    if (fastRenderer.columns() != plainRenderer.columns() || fastRenderer.rows() != plainRenderer.rows() ||
        fastRenderer.columns() == 0) {
        std::printf("%dx%d: grids differ or are empty\n", width, height);
        return 1;
    }

    Frames maker(static_cast<uint32_t>(width * 7919 + height));
    std::vector<uint8_t> chars;
    std::vector<int32_t> colors;
    for (int frame = 0; frame < frames; ++frame) {
        maker.next(fastGrid, chars, colors);
        std::copy(chars.begin(), chars.end(), plainGrid.chars.begin());
        std::copy(colors.begin(), colors.end(), plainGrid.colors.begin());
        plainGrid.markAllWritten();
        plainRenderer.invalidate();
        fastRenderer.drawGridAndPresent();
        plainRenderer.drawGridAndPresent();
        fastRenderer.restoreBackgroundAndClear();
        plainRenderer.restoreBackgroundAndClear();
        GdiFlush();

        const std::vector<uint32_t> a = windowPixels(fastWindow, width, height);
        const std::vector<uint32_t> b = windowPixels(plainWindow, width, height);
        if (a.empty() || b.empty()) {
            std::printf("%dx%d: cannot read the windows\n", width, height);
            return 1;
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                if (a[i] != b[i]) {
                    std::printf("%dx%d frame %d: pixel %d,%d is %06x, a plain redraw gives %06x\n", width, height,
                                frame, x, y, static_cast<unsigned>(a[i]), static_cast<unsigned>(b[i]));
                    return 1;
                }
            }
        }
    }
    std::printf("%dx%d: %d frames equal (%d x %d cells of %d x %d px)\n", width, height, frames,
                fastRenderer.columns(), fastRenderer.rows(), fastRenderer.cellWidth(), fastRenderer.cellHeight());
    fastRenderer.stopRenderer();
    plainRenderer.stopRenderer();
    DestroyWindow(fastWindow);
    DestroyWindow(plainWindow);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 400;
    if (argc > 3) return check(frames, std::atoi(argv[2]), std::atoi(argv[3]));
    // Two sizes, so the fitted font and the cells' size differ.
    for (const auto& [width, height] : {std::pair{640, 400}, std::pair{400, 200}}) {
        if (check(frames, width, height) != 0) return 1;
    }
    std::printf("ALL EQUAL\n");
    return 0;
}
