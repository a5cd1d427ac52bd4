// One pixel frame of the aquarium at 1920x1080 through the raster backend: stepScene
// (draw the previous grid's cells into the 32-bit buffer with FreeType glyphs blended in
// their colours, present the changed rectangles, restore the background, then move and
// render the next grid). The target keeps the pixels in memory, so the figure is the
// program's own work without the X server. Also: one glyph blended into a cell.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <sys/stat.h>

#include "aquarium/aquarium.h"
#include "display/raster/raster_backend.h"
#include "display/text_renderer.h"
#include "engine/random.h"
#include "engine/scene.h"

namespace {

using namespace bw;

// The default font on Debian, named by its file so the figure does not depend on
// fontconfig's choice on this machine.
std::unique_ptr<RasterFont> benchFont() {
    const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    struct stat info {};
    std::string error;
    auto font = RasterFont::open(::stat(file, &info) == 0 ? std::string(file) : std::string(kDefaultFontPattern), error);
    return font;
}

// Counts what a frame shows.
class CountingTarget : public MemoryTarget {
public:
    using MemoryTarget::MemoryTarget;
    void show(std::span<const PixelRect> rects) override {
        MemoryTarget::show(rects);
        for (const PixelRect& r : rects) shownPixels += static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top);
        ++frames;
    }
    int64_t shownPixels = 0;
    int64_t frames = 0;
};

void BM_PixelFrame(benchmark::State& state) {
    const std::unique_ptr<RasterFont> font = benchFont();
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    Aquarium aquarium(seededRandomSource(2024));
    CountingTarget target(1920, 1080);
    RasterBackend backend(*font, target);
    TextRenderer presenter(backend, aquarium.view());
    Scene& scene = aquarium.scene();
    aquarium.start(presenter,
               StartOptions{.snapshotParent = false, .baseIntervalMs = 100, .configuredFishCount = 12,
                            .hideWater = false, .density = -1.0});
    // Past the start, with fish and seaweed grown.
    for (int i = 0; i < 100; ++i) aquarium.step();
    target.shownPixels = 0;
    target.frames = 0;
    for (auto _ : state) {
        aquarium.step();
        benchmark::ClobberMemory();
    }
    state.counters["cells"] = static_cast<double>(presenter.columns()) * presenter.rows();
    state.counters["shown px/frame"] =
        target.frames ? static_cast<double>(target.shownPixels) / static_cast<double>(target.frames) : 0;
    state.counters["live sprites"] = scene.liveCount;
    aquarium.stop();
}
BENCHMARK(BM_PixelFrame)->Unit(benchmark::kMicrosecond);

void BM_GlyphBlend(benchmark::State& state) {
    const std::unique_ptr<RasterFont> font = benchFont();
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    MemoryTarget target(240, 32);
    RasterBackend backend(*font, target);
    backend.makeFontAndMeasure(16);
    backend.createBuffers(240, 32);
    backend.fillBackground(BackgroundColor);
    backend.copyBackgroundToDrawing();
    backend.setTextColor(rgbColor(0x18, 0xB4, 0xB4));
    uint8_t character = '!';
    for (auto _ : state) {
        const int32_t left = (character % 20) * 12;
        backend.drawCell(character, PixelRect{left, 8, left + 12, 24});
        character = character == '~' ? '!' : static_cast<uint8_t>(character + 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlyphBlend);

}  // namespace

BENCHMARK_MAIN();
