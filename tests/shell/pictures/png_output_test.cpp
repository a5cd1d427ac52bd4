/*
 * Tests PNG pictures from the rendering down to the file that holds them. The PngOutput tests run
 * runPng and then decode the result with libpng, compare its raw bytes or check its exit code and
 * message. The PngDestinationTest tests work below that, on writePng and on PngDestination, where
 * opening a path and writing the picture are separate steps that can fail separately. PngOutput
 * cleans up through a list of file names, PngDestinationTest through a private folder, whose
 * listing also shows whether a temporary file stayed behind.
 */
#include "shell/pictures/png_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aquarium/aquarium.h"
#include "display/palette.h"
#include "display/raster/raster_font.h"
#include "engine/random.h"
#include "shell/pictures/pictures.h"

namespace bw::pictures {
namespace {

// Installed by fonts-dejavu-core; its "O" at height 16 is 12 x 16 pixels.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A decoded picture: three bytes per pixel, row after row from the top, without padding. A width
// and height of 0 mean that reading failed.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
    // Whole rows are counted first: at width 960, pixel (2, 1) starts at byte (960 + 2) * 3 =
    // 2886. The range is not checked, so x and y must lie inside the picture.
    ColorValue at(int32_t x, int32_t y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return rgbColor(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
};

// Reads in the two steps of libpng's simplified API. If either fails the Picture comes back empty,
// so a test has to assert the size before it calls at().
Picture readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    // The format has to be set between the two steps: PNG_IMAGE_SIZE computes the buffer size from
    // it, and the second step converts the file's pixels to it.
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // The row stride of 0 asks for tightly packed rows, which the index in at() relies on. On
    // failure a new Picture is returned, because this one already has a sized buffer.
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return Picture{};
    picture.width = static_cast<int32_t>(image.width);
    picture.height = static_cast<int32_t>(image.height);
    return picture;
}

// A file that cannot be opened reads as an empty string, so two missing files would compare equal.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PngOutput : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& file : files) std::remove(file.c_str());
    }
    // Renders one picture to a temporary file and returns its path. The process id keeps test
    // processes running side by side apart; within a test the names must differ, or a later
    // picture replaces an earlier one.
    std::string render(uint64_t seed, int32_t ticks, const char* name) {
        PngConfig config;
        config.file = testing::TempDir() + "bw_png_" + std::to_string(::getpid()) + "_" + name;
        config.width = 960;
        config.height = 540;
        config.still.ticks = ticks;
        config.still.seed = seed;
        config.font = kFontFile;
        // Listed before rendering, so that TearDown also removes what a failed run may have left.
        files.push_back(config.file);
        // Each picture is an aquarium of its own, as from a fresh process.
        EXPECT_EQ(runPng(config), 0);
        // The path is returned even after a failed run, since gtest's ASSERT macros cannot be used
        // in a function that returns a value. The caller's own checks then fail on the missing
        // picture.
        return config.file;
    }
    std::vector<std::string> files;
};

TEST_F(PngOutput, ShowsTheWaterLinesInTheirPaletteColourOnTheirTextRows) {
    const Picture picture = readPng(render(5, 20, "water.png"));
    ASSERT_EQ(picture.width, 960);
    ASSERT_EQ(picture.height, 540);
    // The expected colour is looked up after the contrast adjustment against the background,
    // because the adjustment can change the entry in BasePalette.
    Palette palette = BasePalette;
    adjustPaletteContrast(palette, BackgroundColor);
    Aquarium aquarium;
    const ColorValue water = palette[static_cast<size_t>(aquarium.catalogue().water.color)];

    // 12 x 16 cells: the four water lines are text rows 6 to 9.
    const int32_t cellHeight = 16;
    // Counts the pixels of one text row that match the water colour exactly, over the full width:
    // row 6 covers pixel rows 96 to 111. An exact match is possible because PNG loses nothing.
    const auto waterPixels = [&](int32_t row) {
        int32_t count = 0;
        for (int32_t y = row * cellHeight; y < (row + 1) * cellHeight; ++y) {
            for (int32_t x = 0; x < picture.width; ++x) count += picture.at(x, y) == water;
        }
        return count;
    };
    for (int32_t row = kSurfaceRow; row < kSurfaceRow + 4; ++row) {
        // A text row holds 960 * 16 = 15360 pixels, so a few stray matches are not enough to pass.
        EXPECT_GT(waterPixels(row), 60) << "water line on text row " << row;
    }
    EXPECT_EQ(waterPixels(kSurfaceRow - 2), 0) << "nothing drawn in water colour above the surface";
}

TEST_F(PngOutput, TheSameSeedGivesTheSameBytes) {
    const std::string first = bytesOf(render(42, 60, "a.png"));
    const std::string again = bytesOf(render(42, 60, "b.png"));
    const std::string other = bytesOf(render(43, 60, "c.png"));
    // Stops the test if the picture is missing or tiny; otherwise two empty strings would pass as
    // the same bytes.
    ASSERT_GT(first.size(), 1000u);
    EXPECT_EQ(first.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Compared inside EXPECT_TRUE, so that a failure does not print the binary contents of both
    // files.
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == other);
}

TEST_F(PngOutput, AFileThatCannotBeWrittenIsOneClearLine) {
    std::vector<uint32_t> pixels(4, 0);
    std::string error;
    EXPECT_FALSE(writePng("/nonexistent-folder/x.png", PixelImage{pixels.data(), 2, 2, 2}, error));
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // prefix and leaves the system's reason after it open.
    EXPECT_EQ(error.rfind("brinewhistle: cannot write '/nonexistent-folder/x.png': ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

// A folder of its own per test, emptied and removed afterwards.
class PngDestinationTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::TempDir() + "bw_png_dest_XXXXXX";
        // mkdtemp replaces the six X characters in the string itself, so from here on folder holds
        // the real name.
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        // A reader that goes away makes a write fail with EPIPE, not end the test.
        previousPipe = ::signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override {
        ::signal(SIGPIPE, previousPipe);
        // names() has finished its listing before the first removal. A symlink is removed itself,
        // not its target, and rmdir needs the folder to be empty.
        for (const std::string& name : names()) std::remove((folder + "/" + name).c_str());
        ::rmdir(folder.c_str());
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") found.push_back(name);
            }
            ::closedir(dir);
        }
        // readdir gives no particular order; sorting lets the tests compare against a fixed list.
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string path(const char* name) const { return folder + "/" + name; }
    // The temporary stream is closed at the end of the statement, so the text is in the file when
    // this returns.
    void writeText(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    // Noise, so the picture compresses to more than a few bytes.
    PixelImage noise(int32_t side) {
        pixels.resize(static_cast<size_t>(side) * static_cast<size_t>(side));
        uint32_t state = 12345;
        // The state wraps at 32 bits and the shift leaves a 24-bit value; the first pixel is
        // 342300. The fixed start gives the same noise on each run.
        for (uint32_t& pixel : pixels) pixel = (state = state * 1664525u + 1013904223u) >> 8;
        // The image only points into the pixels member, so it is good until the next call of
        // noise(), which may move or overwrite them.
        return PixelImage{pixels.data(), side, side, side};
    }

    std::string folder;
    std::vector<uint32_t> pixels;
    // Starts as the default action because TearDown restores it even when SetUp stopped before the
    // signal call.
    void (*previousPipe)(int) = SIG_DFL;
};

TEST_F(PngDestinationTest, ANewOrExistingFileIsReplacedWholeAndNothingElseStays) {
    const std::string fresh = path("fresh.png");
    const std::string existing = path("existing.png");
    writeText(existing, "the old picture");
    // A mode that a newly created file would not get under the usual umask of 022, which gives
    // 0644 at most. A replacement that forgot to copy the mode would show.
    ASSERT_EQ(::chmod(existing.c_str(), 0640), 0);
    std::string error;
    {
        // Opened, not yet written (as while the picture renders): nothing new in the folder.
        const std::unique_ptr<PngDestination> opened = PngDestination::open(fresh, error);
        ASSERT_TRUE(opened) << error;
        EXPECT_EQ(names(), std::vector<std::string>{"existing.png"});
    }
    EXPECT_EQ(names(), std::vector<std::string>{"existing.png"}) << "a destination never written leaves nothing";
    for (const std::string& file : {fresh, existing}) {
        EXPECT_TRUE(writePng(file, noise(16), error)) << error;
        EXPECT_EQ(bytesOf(file).substr(0, 8), "\x89PNG\r\n\x1a\n") << file;
    }
    struct stat info {};
    ASSERT_EQ(::stat(existing.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions to compare.
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "an existing file keeps its permissions";
    // The list stands in its own parentheses because the macro would otherwise split its arguments
    // at the comma inside the braces.
    EXPECT_EQ(names(), (std::vector<std::string>{"existing.png", "fresh.png"})) << "no temporary file is left";
}

TEST_F(PngDestinationTest, ThroughASymlinkTheFileIsReplacedAndTheLinkStays) {
    writeText(path("real.png"), "old");
    // The relative target is resolved from the link's folder, not from the working directory.
    ASSERT_EQ(::symlink("real.png", path("link.png").c_str()), 0);
    std::string error;
    EXPECT_TRUE(writePng(path("link.png"), noise(8), error)) << error;
    struct stat info {};
    // lstat looks at the link itself. Had the new picture been moved over the link's own name,
    // this would find a regular file and real.png would still say "old".
    ASSERT_EQ(::lstat(path("link.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(bytesOf(path("real.png")).substr(0, 4), "\x89PNG");
    EXPECT_EQ(names(), (std::vector<std::string>{"link.png", "real.png"}));
}

TEST_F(PngDestinationTest, AFailedWriteLeavesTheOldFileAndRemovesOnlyTheTemporaryOne) {
    const std::string existing = path("keep.png");
    writeText(existing, "the old picture");
    // A file size limit makes the write fail half way, as a full disk does.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process; ignored, it lets the write return EFBIG
    // instead.
    void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the saved one can be put back. The noise of 64 * 64 =
    // 4096 pixels cannot fit in 200 bytes.
    small.rlim_cur = 200;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // The result is kept and checked after the limit and the signal are restored, so that they do
    // not affect gtest's own output.
    const bool written = writePng(existing, noise(64), error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(error, "brinewhistle: cannot write '" + existing + "': " + std::strerror(EFBIG));
    EXPECT_EQ(bytesOf(existing), "the old picture");
    EXPECT_EQ(names(), std::vector<std::string>{"keep.png"});
}

TEST_F(PngDestinationTest, AFifoOrADeviceIsWrittenDirectlyAndNeverRemoved) {
    // A FIFO whose reader goes away after the open: the write fails with EPIPE.
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer. The reader has to exist before the
    // destination is opened, since opening a FIFO for writing needs one.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string error;
    const std::unique_ptr<PngDestination> destination = PngDestination::open(fifo, error);
    ASSERT_TRUE(destination) << error;
    ::close(reader);
    EXPECT_FALSE(destination->write(noise(64), error));
    EXPECT_EQ(error, "brinewhistle: cannot write '" + fifo + "': " + std::strerror(EPIPE));
    EXPECT_TRUE(destination->readerGone()) << "a reader that went is no failure of the program's";
    struct stat info {};
    ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(names(), std::vector<std::string>{"pipe"}) << "nothing was made beside it";

    // /dev/full is only ever written to: it fails for want of space, and stays.
    const std::unique_ptr<PngDestination> full = PngDestination::open("/dev/full", error);
    ASSERT_TRUE(full) << error;
    EXPECT_FALSE(full->write(noise(64), error));
    // Lack of space is an ordinary failure; only a reader that left sets readerGone().
    EXPECT_FALSE(full->readerGone());
    EXPECT_EQ(error, std::string("brinewhistle: cannot write '/dev/full': ") + std::strerror(ENOSPC));
    // Checks that the device node was not replaced by a regular file, which a rename over it could
    // do when run as root.
    ASSERT_EQ(::stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(PngDestinationTest, APathThatCannotBeWrittenFailsAtOpenWithTheReason) {
    writeText(path("file"), "x");
    // Three ways a path can be bad: its folder is missing, a regular file stands where a folder
    // should be, or the path is itself a folder.
    const struct {
        std::string path;
        int reason;
    } cases[] = {
        {path("missing/x.png"), ENOENT},
        {path("file/x.png"), ENOTDIR},
        {folder, EISDIR},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(PngDestination::open(c.path, error)) << c.path;
        EXPECT_EQ(error, "brinewhistle: cannot write '" + c.path + "': " + std::strerror(c.reason));
    }
    // Control bytes in the name stay out of the terminal.
    std::string error;
    EXPECT_FALSE(PngDestination::open(path("missing/\x1b[31mred"), error));
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
    // None of the failed opens made a file or a folder.
    EXPECT_EQ(names(), std::vector<std::string>{"file"});
}

TEST_F(PngOutput, AnUnwritablePathFailsBeforeAnyRendering) {
    PngConfig config;
    config.file = "/nonexistent-folder/x.png";
    // A font that cannot exist: the path is judged first, so its error is the one seen.
    config.font = "/nonexistent-font.ttf";
    testing::internal::CaptureStderr();
    EXPECT_EQ(runPng(config), 2);
    // The whole of stderr is compared, so a second message, such as one about the font, would fail
    // the test too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("brinewhistle: cannot write '/nonexistent-folder/x.png': ") + std::strerror(ENOENT) + "\n");
}

}  // namespace
}  // namespace bw::pictures
