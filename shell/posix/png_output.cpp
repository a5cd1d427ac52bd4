/*
 * Renders the aquarium without a screen and stores the result as a PNG. runPng opens the font,
 * lets a presenter draw into memory and hands the finished image to writePng, which owns the file
 * and calls encode for the libpng work. A libpng error travels through a PngFailure and a long
 * jump back into encode, then as a false return and a one-line message up to runPng, which prints
 * it and returns status 2.
 */
#include "shell/posix/png_output.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "display/raster_presenter.h"
#include "shell/posix/headless.h"

namespace bw::posix {
namespace {

struct PngFailure {
    char message[200];
};

// libpng requires that an error handler does not return. The message is cut to 199 characters plus
// the terminator, then control resumes at the setjmp in encode.
void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Only plain values live in this frame: libpng leaves it by longjmp on an error.
bool encode(FILE* file, const PixelImage& image, png_byte* rowBytes, PngFailure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    if (!png) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // The jump target must be set before the first call that can fail. A jump arrives here as a
    // non-zero setjmp, so both structs are released on this one path.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y) {
        const RasterPixel* source = image.row(y);
        for (int32_t x = 0; x < image.width; ++x) {
            // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x123456
            // gives the bytes 12, 34, 56 in hexadecimal.
            rowBytes[3 * x] = static_cast<png_byte>(source[x] >> 16);
            rowBytes[3 * x + 1] = static_cast<png_byte>(source[x] >> 8);
            rowBytes[3 * x + 2] = static_cast<png_byte>(source[x]);
        }
        png_write_row(png, rowBytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

bool writePng(const std::string& path, const PixelImage& image, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "brinewhistle: cannot write " + quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    // The row buffer belongs to this frame, not to encode, so a long jump cannot skip its
    // destructor.
    std::vector<png_byte> row(static_cast<size_t>(image.width) * 3);
    PngFailure failure{};
    bool written = encode(file, image, row.data(), failure);
    // Buffered bytes may meet a full disk only here, so a flush error counts as a failed write.
    if (written && std::fflush(file) != 0) {
        std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
        written = false;
    }
    // The close comes first in the condition, so it happens after a failure too, while the earlier
    // message is kept.
    if (std::fclose(file) != 0 && written) {
        std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
        written = false;
    }
    if (!written) {
        std::remove(path.c_str());
        error = "brinewhistle: cannot write " + quoted(path) + ": " + failure.message;
    }
    return written;
}

int runPng(const PosixOptions& options, const SaverSettings& settings) {
    std::string error;
    const std::unique_ptr<RasterFont> font = RasterFont::open(options.font.value_or(std::string(kDefaultFontPattern)), error);
    if (!font) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    MemoryTarget target(options.width, options.height);
    RasterPresenter presenter(*font, target);
    // A picture has no screen to measure: 96 dpi unless told.
    presenter.renderer().setStartFontHeight(startFontHeightForDpi(options.dpi.value_or(96)));
    bool written = false;
    runHeadless(presenter, options, settings, [&] {
        // The grid of the last render pass, drawn as the next tick would show it.
        presenter.drawGridAndPresent();
        written = writePng(options.pngFile, presenter.backend().drawing(), error);
    });
    if (!written) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    return 0;
}

}  // namespace bw::posix
