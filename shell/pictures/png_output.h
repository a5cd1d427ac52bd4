// Pictures of the aquarium in pixels, written as PNG files with libpng.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>

#include "display/raster/raster_backend.h"

namespace bw::pictures {

// Where a picture goes, opened before anything is rendered so a path that cannot be
// written costs nothing. A regular file (new or existing, also through a symlink) is
// written to a temporary file beside it and renamed over it only when the picture is
// complete and on disk; anything else (a FIFO, a device, "-" for standard output) is
// written directly and never removed.
class PngDestination {
public:
    // Null on failure, with error set to one line naming the path and the system's reason.
    static std::unique_ptr<PngDestination> open(const std::string& path, std::string& error);
    // Removes the temporary file unless the picture was committed.
    ~PngDestination();
    PngDestination(const PngDestination&) = delete;
    PngDestination& operator=(const PngDestination&) = delete;

    // Writes the image as an 8-bit RGB PNG, byte for byte the same for the same pixels, and
    // puts it in place. Call once.
    bool write(const PixelImage& image, std::string& error);
    // The last write failed because the reader of a pipe or FIFO went away: a reader that
    // stops early (| head) is not an error.
    bool readerGone() const { return readerGone_; }

private:
    PngDestination() = default;
    std::string failure(const char* reason) const;
    // Beside the target, with its permissions; null with errno set on failure.
    FILE* createTemporary();

    std::string path_;       // as given, for messages
    std::string target_;     // the regular file the temporary file replaces; empty when writing directly
    std::string temporary_;  // while it exists
    mode_t mode_ = 0644;
    FILE* file_ = nullptr;
    bool readerGone_ = false;
};

// open and write in one.
bool writePng(const std::string& path, const PixelImage& image, std::string& error);

}  // namespace bw::pictures
