// Pictures of the aquarium in pixels, written as PNG files with libpng.
#pragma once

#include <string>

#include "display/raster_backend.h"
#include "shell/posix_options.h"
#include "shell/saver_settings.h"

namespace bw::posix {

// Writes the image as an 8-bit RGB PNG, byte for byte the same for the same pixels. On
// failure removes what it wrote and sets error to one line naming the file.
bool writePng(const std::string& path, const PixelImage& image, std::string& error);

// Renders the aquarium after options.ticks ticks into options.pngFile at the options'
// geometry. Returns the exit status.
int runPng(const PosixOptions& options, const SaverSettings& settings);

}  // namespace bw::posix
