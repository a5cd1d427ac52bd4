// Pictures instead of a live aquarium: one picture as plain text or PNG after a number of
// ticks, and the gallery of drawings. Each returns the exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "display/raster/raster_font.h"
#include "display/terminal/terminal_encoder.h"
#include "engine/random.h"
#include "shell/common/saver_settings.h"

namespace bw::pictures {

// The moment a picture shows: the aquarium with these settings after `ticks` ticks of
// 100 ms of a clock that moves only with them, its random draws from the seed when there
// is one (the same picture every time), else from the secure generator.
struct Still {
    common::SaverSettings settings;
    std::optional<uint64_t> seed;
    int32_t ticks = 0;
};
inline RandomSource randomFor(const Still& still) {
    return still.seed ? seededRandomSource(*still.seed) : secureRandomSource();
}

struct PrintConfig {
    Still still;
    int32_t columns = 80;
    int32_t rows = 25;
    bool colors = false;  // a second block with each cell's colour index
};
// Prints the grid of the last render pass to standard output.
int runPrint(const PrintConfig& config);

struct PngConfig {
    Still still;
    std::string file;  // "-" for standard output
    int32_t width = 1920;
    int32_t height = 1080;
    std::string font = std::string(kDefaultFontPattern);
    int32_t dpi = 96;
};
// Renders the picture into config.file: 0 when it is written (or its reader went away),
// 2 when the file cannot be written or the font cannot be had.
int runPng(const PngConfig& config);

struct GalleryConfig {
    ColorMode colors = ColorMode::Cube256;
    std::optional<uint64_t> seed;  // the colours the templates draw
};
// Prints every catalogue template, frame by frame, in its colours.
int runGallery(const GalleryConfig& config);

}  // namespace bw::pictures
