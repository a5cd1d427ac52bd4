/*
 * Runs the PNG mode in process and checks the picture it leaves: its size, the water colour on the
 * expected text rows, and that its bytes depend on the seed. Each test renders through the
 * fixture, which resets the shared schedules and catalogue first and puts the random source and
 * clock back at the end. One test calls posix::writePng directly to check the error for a path
 * that cannot be written.
 */
#include "shell/posix/png_output.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "creatures/catalogue.h"
#include "display/palette.h"
#include "display/raster_font.h"
#include "engine/events.h"
#include "engine/process_state.h"
#include "engine/random.h"

namespace bw {
namespace {

// Installed by fonts-dejavu-core; its "O" at height 16 is 12 x 16 pixels.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// An empty Picture with size 0 x 0 stands for a failed read. Tests must check the size before they
// use at(), which indexes rgb unchecked.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
    ColorValue at(int32_t x, int32_t y) const {
        // Each pixel takes three bytes, and the operands are widened before multiplying. At width
        // 960, x 0 on row 2 starts at byte 5,760.
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return rgbColor(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
};

Picture readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    // The buffer can be sized only after the format is set, because the macro multiplies the
    // header's width and height by that format's channels.
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return Picture{};
    picture.width = static_cast<int32_t>(image.width);
    picture.height = static_cast<int32_t>(image.height);
    return picture;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PngOutput : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& file : files) std::remove(file.c_str());
        setRandomSource(nullptr);
        processState().clock = steadyClock();
    }
    std::string render(uint64_t seed, int32_t ticks, const char* name) {
        PosixOptions options;
        options.mode = RunMode::Png;
        options.pngFile = testing::TempDir() + "bw_png_" + std::to_string(::getpid()) + "_" + name;
        options.width = 960;
        options.height = 540;
        options.ticks = ticks;
        options.seed = seed;
        options.font = kFontFile;
        // Listed before the run, so cleanup covers a picture even when the run reports an error.
        files.push_back(options.pngFile);
        // Each picture as from a fresh process: the schedules and the catalogue's
        // templates (which spawners adjust as they go) are process-wide.
        resetSchedules();
        resetCatalogue();
        EXPECT_EQ(posix::runPng(options, SaverSettings{}), 0);
        return options.pngFile;
    }
    std::vector<std::string> files;
};

TEST_F(PngOutput, ShowsTheWaterLinesInTheirPaletteColourOnTheirTextRows) {
    const Picture picture = readPng(render(5, 20, "water.png"));
    ASSERT_EQ(picture.width, 960);
    ASSERT_EQ(picture.height, 540);
    resetPalette();
    // This must follow resetPalette(), so the expected colour does not build on what the render
    // left in the shared palette.
    adjustPaletteContrast(BackgroundColor);
    const ColorValue water = palette()[static_cast<size_t>(catalogue().water.color)];

    // 12 x 16 cells: the four water lines are text rows 6 to 9.
    const int32_t cellHeight = 16;
    const auto waterPixels = [&](int32_t row) {
        int32_t count = 0;
        for (int32_t y = row * cellHeight; y < (row + 1) * cellHeight; ++y) {
            // Each comparison adds 0 or 1, so the sum is the number of matching pixels.
            for (int32_t x = 0; x < picture.width; ++x) count += picture.at(x, y) == water;
        }
        return count;
    };
    for (int32_t row = kSurfaceRow; row < kSurfaceRow + 4; ++row) {
        EXPECT_GT(waterPixels(row), 60) << "water line on text row " << row;
    }
    EXPECT_EQ(waterPixels(kSurfaceRow - 2), 0) << "nothing drawn in water colour above the surface";
}

TEST_F(PngOutput, TheSameSeedGivesTheSameBytes) {
    const std::string first = bytesOf(render(42, 60, "a.png"));
    const std::string again = bytesOf(render(42, 60, "b.png"));
    const std::string other = bytesOf(render(43, 60, "c.png"));
    // Without this stop, unreadable files would give empty strings that pass as equal.
    ASSERT_GT(first.size(), 1000u);
    EXPECT_EQ(first.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == other);
}

TEST_F(PngOutput, AFileThatCannotBeWrittenIsOneClearLine) {
    std::vector<uint32_t> pixels(4, 0);
    std::string error;
    EXPECT_FALSE(posix::writePng("/nonexistent-folder/x.png", PixelImage{pixels.data(), 2, 2, 2}, error));
    // The match is tried at position 0 only, so the message has to begin with this text; what
    // follows it may vary.
    EXPECT_EQ(error.rfind("brinewhistle: cannot write '/nonexistent-folder/x.png': ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace bw
