// The raster backend's font: a face that fontconfig picks for a pattern, opened with
// FreeType, sized as a Windows font of the same cell height would be, with each glyph's
// anti-aliased coverage rendered once per size.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// The font the renderer asks for when the user names none. Monospace, so that '_', '-'
// and '=' fill their cells and the drawings' lines join up instead of reading as dashes.
inline constexpr std::string_view kDefaultFontPattern = "monospace:bold";

// One glyph's coverage (0 = none, 255 = full) and where it sits relative to the pen
// position on the baseline.
struct GlyphImage {
    int32_t width = 0;
    int32_t rows = 0;
    int32_t left = 0;  // pixels right of the pen
    int32_t top = 0;   // pixels above the baseline to the first row
    std::vector<uint8_t> coverage;  // rows x width
};

class RasterFont;

// The font at one cell height, with its glyph cache.
class SizedFont {
public:
    int32_t height() const { return height_; }
    // Pixels from the top of the text line to the baseline.
    int32_t ascent() const { return ascent_; }
    // Advance of one byte of text; bytes are read as Latin-1.
    int32_t advance(uint8_t character);
    // Rendered on first use and kept for the life of this size.
    const GlyphImage& glyph(uint8_t character);

private:
    friend class RasterFont;
    struct Entry {
        bool ready = false;
        int32_t advance = 0;
        GlyphImage image;
    };
    SizedFont(RasterFont& font, int32_t height, int64_t charSize26d6, int32_t ascent);
    Entry& entry(uint8_t character);

    RasterFont& font_;
    int32_t height_;
    int64_t charSize26d6_;
    int32_t ascent_;
    std::array<Entry, 256> entries_;
};

class RasterFont {
public:
    // Opens the font a fontconfig pattern names ("monospace:bold", "DejaVu Sans:bold"), or
    // the font file at a path (absolute or relative; a '/' before any ':'). On failure returns null and
    // sets error to one line that names the pattern.
    static std::unique_ptr<RasterFont> open(std::string_view pattern, std::string& error);
    ~RasterFont();
    RasterFont(const RasterFont&) = delete;
    RasterFont& operator=(const RasterFont&) = delete;

    // The file and the family the pattern led to.
    const std::string& file() const { return file_; }
    const std::string& family() const { return family_; }

    // The font whose line (ascent + descent) is height pixels, as a Windows font created
    // with that positive height.
    std::unique_ptr<SizedFont> sized(int32_t height);

private:
    friend class SizedFont;
    struct Library;
    RasterFont() = default;
    bool useSize(int64_t charSize26d6);

    std::unique_ptr<Library> library_;
    std::string file_;
    std::string family_;
    int64_t activeSize_ = -1;
};

// Where fontconfig finds the font for a pattern: its file and face index, or an error
// line. Exposed for the option check before any window is opened.
struct FontLocation {
    std::string file;
    int32_t index = 0;
    std::string family;
};
std::optional<FontLocation> locateFont(std::string_view pattern, std::string& error);

}  // namespace bw
