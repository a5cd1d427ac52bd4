#include "shell/pictures/png_output.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "aquarium/aquarium.h"
#include "aquarium/still_picture.h"
#include "display/raster/raster_backend.h"
#include "display/text_renderer.h"
#include "shell/common/ini_settings.h"
#include "shell/common/saver_start.h"
#include "shell/pictures/pictures.h"
#include "shell/posix/font.h"

namespace bw::pictures {
namespace {

struct PngFailure {
    char message[200];
    int writeErrno = 0;  // the system's reason when a write failed
};

void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Our own writes, so a failure reports errno (no space, a broken pipe) rather than
// libpng's "Write Error".
void writeBytes(png_structp png, png_bytep data, size_t length) {
    auto* file = static_cast<FILE*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, file) == length) return;
    static_cast<PngFailure*>(png_get_error_ptr(png))->writeErrno = errno ? errno : EIO;
    png_error(png, "write failed");
}

void flushBytes(png_structp png) {
    if (std::fflush(static_cast<FILE*>(png_get_io_ptr(png))) == 0) return;
    static_cast<PngFailure*>(png_get_error_ptr(png))->writeErrno = errno ? errno : EIO;
    png_error(png, "write failed");
}

// Only plain values live in this frame: libpng leaves it by longjmp on an error.
bool encode(FILE* file, const PixelImage& image, png_byte* rowBytes, PngFailure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    if (!png) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, file, writeBytes, flushBytes);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y) {
        const RasterPixel* source = image.row(y);
        for (int32_t x = 0; x < image.width; ++x) {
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

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What a new file gets from open(O_CREAT, 0666): mkstemp makes it 0600.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string PngDestination::failure(const char* reason) const {
    return "brinewhistle: cannot write '" + common::escapeForMessage(path_, 200) + "': " + reason;
}

std::unique_ptr<PngDestination> PngDestination::open(const std::string& path, std::string& error) {
    std::unique_ptr<PngDestination> destination(new PngDestination);
    destination->path_ = path;
    const auto fail = [&](int code) {
        error = destination->failure(std::strerror(code));
        return nullptr;
    };
    if (path == "-") {
        const int fd = ::dup(STDOUT_FILENO);
        if (fd < 0 || !(destination->file_ = ::fdopen(fd, "wb"))) {
            const int code = errno;
            if (fd >= 0) ::close(fd);
            return fail(code);
        }
        return destination;
    }
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return fail(errno);
    if (exists && !S_ISREG(info.st_mode)) {
        // A FIFO, a device, a terminal: nothing to replace, and never ours to remove.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return fail(errno);
        if (!(destination->file_ = ::fdopen(fd, "wb"))) {
            const int code = errno;
            ::close(fd);
            return fail(code);
        }
        return destination;
    }
    // Through a symlink, the file it names is replaced, and the link stays.
    std::string target = path;
    if (exists) {
        // The rename would replace a file that may not be written: refuse it as open would.
        if (::access(path.c_str(), W_OK) != 0) return fail(errno);
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    destination->target_ = target;
    destination->mode_ = exists ? (info.st_mode & 07777) : newFileMode();
    // A trial temporary file proves the folder takes one; the real one is made only when
    // the picture is ready, so a run interrupted while it renders leaves nothing behind.
    FILE* trial = destination->createTemporary();
    if (!trial) return fail(errno);
    std::fclose(trial);
    ::unlink(destination->temporary_.c_str());
    destination->temporary_.clear();
    return destination;
}

FILE* PngDestination::createTemporary() {
    std::string name = folderOf(target_) + "/.brinewhistle-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return nullptr;
    temporary_ = name;
    ::fchmod(fd, mode_);
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int code = errno;
        ::close(fd);
        ::unlink(temporary_.c_str());
        temporary_.clear();
        errno = code;
    }
    return file;
}

PngDestination::~PngDestination() {
    if (file_) std::fclose(file_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool PngDestination::write(const PixelImage& image, std::string& error) {
    if (!target_.empty() && !file_ && temporary_.empty()) file_ = createTemporary();
    if (!file_) {
        error = failure(std::strerror(errno));
        return false;
    }
    std::vector<png_byte> row(static_cast<size_t>(image.width) * 3);
    PngFailure failure{};
    bool written = encode(file_, image, row.data(), failure);
    int code = failure.writeErrno;
    if (written && std::fflush(file_) != 0) {
        code = errno;
        written = false;
    }
    // On disk before it replaces the old picture, so a crash leaves one or the other.
    if (written && !temporary_.empty() && ::fsync(::fileno(file_)) != 0) {
        code = errno;
        written = false;
    }
    if (std::fclose(file_) != 0 && written) {
        code = errno;
        written = false;
    }
    file_ = nullptr;
    if (written && !temporary_.empty()) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            code = errno;
            written = false;
        } else {
            temporary_.clear();
        }
    }
    readerGone_ = !written && code == EPIPE;
    if (!written) error = this->failure(code ? std::strerror(code) : failure.message);
    return written;
}

bool writePng(const std::string& path, const PixelImage& image, std::string& error) {
    const std::unique_ptr<PngDestination> destination = PngDestination::open(path, error);
    return destination && destination->write(image, error);
}

int runPng(const PngConfig& config) {
    std::string error;
    // Before the font and the rendering: a path that cannot be written fails at once.
    const std::unique_ptr<PngDestination> destination = PngDestination::open(config.file, error);
    if (!destination) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const std::unique_ptr<RasterFont> font = posix::openFont(config.font);
    if (!font) return 2;
    HandClock clock;
    Aquarium aquarium(randomFor(config.still), clock.monotonic());
    MemoryTarget target(config.width, config.height);
    RasterBackend backend(*font, target);
    TextRenderer renderer(backend, aquarium.view());
    renderer.setStartFontHeight(startFontHeightForDpi(config.dpi));
    runStill(aquarium, clock, renderer, common::saverStart(config.still.settings), config.still.ticks);
    // The grid of the last render pass, drawn as the next tick would show it.
    renderer.drawGridAndPresent();
    const bool written = destination->write(backend.drawing(), error);
    aquarium.stop();
    if (!written && !destination->readerGone()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    return 0;
}

}  // namespace bw::pictures
