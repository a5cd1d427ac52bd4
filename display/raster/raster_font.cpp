#include "display/raster/raster_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "display/cell_charset.h"

namespace bw {
namespace {

// A pattern or path as the messages quote it: a long one is cut, so a line stays a line.
std::string quoted(std::string_view text) {
    constexpr size_t kShown = 64;
    std::string result;
    result += '\'';
    result.append(text.substr(0, kShown));
    if (text.size() > kShown) result += "... (" + std::to_string(text.size()) + " bytes)";
    result += '\'';
    return result;
}

// Families that name a kind of font rather than one font; fontconfig resolves them
// through its configuration, so whatever it picks is what was asked for.
bool isGenericFamily(const FcChar8* family) {
    static constexpr const char* kGeneric[] = {"sans-serif", "sans", "serif", "monospace", "mono",
                                               "cursive", "fantasy", "system-ui", "emoji", "math"};
    for (const char* generic : kGeneric) {
        if (FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(generic)) == 0) return true;
    }
    return false;
}

// Family names compare as fontconfig compares them: case and blanks do not count.
bool sameFamily(const char* a, const char* b) {
    const auto next = [](const char*& p) {
        while (*p == ' ') ++p;
        return *p ? static_cast<char>(std::tolower(static_cast<unsigned char>(*p++))) : '\0';
    };
    for (;;) {
        const char x = next(a);
        const char y = next(b);
        if (x != y) return false;
        if (x == '\0') return true;
    }
}

// A path, absolute or relative ("../fonts/a.ttf", "./a.ttf"): a '/' before anything that
// makes a fontconfig pattern (':' for properties, '=' in "file=/x"); or a bare file name
// with a font file's extension ("a.ttf"), which no family is called.
bool namesFontFile(const std::string& text) {
    const size_t slash = text.find('/');
    if (slash != std::string::npos) return text.find_first_of(":=") > slash;
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos || text.find_first_of(":=") != std::string::npos) return false;
    std::string extension = text.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known : {"ttf", "otf", "ttc", "otc", "pfb", "pfa", "woff", "woff2"}) {
        if (extension == known) return true;
    }
    return false;
}

struct PatternOwner {
    FcPattern* pattern;
    ~PatternOwner() {
        if (pattern) FcPatternDestroy(pattern);
    }
};

// A configuration of our own, destroyed after the look-up, so fontconfig's tables and
// caches do not stay in memory for the life of a screen saver.
struct ConfigOwner {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ~ConfigOwner() {
        if (config) FcConfigDestroy(config);
    }
};

}  // namespace

std::optional<FontLocation> locateFont(std::string_view pattern, std::string& error) {
    const std::string text(pattern);
    if (namesFontFile(text)) {
        struct stat info {};
        if (::stat(text.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            error = "brinewhistle: --font " + quoted(text) + ": no such font file";
            return std::nullopt;
        }
        return FontLocation{text, 0, {}};
    }

    PatternOwner wanted{FcNameParse(reinterpret_cast<const FcChar8*>(text.c_str()))};
    if (!wanted.pattern || text.empty()) {
        error = "brinewhistle: --font " + quoted(text) + " is not a fontconfig pattern (for example 'monospace:bold')";
        return std::nullopt;
    }
    // The families asked for, before the configuration adds its fallbacks.
    std::vector<std::string> families;
    bool generic = false;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(wanted.pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        families.emplace_back(reinterpret_cast<const char*>(family));
        generic = generic || isGenericFamily(family);
    }

    ConfigOwner config;
    if (!config.config) {
        error = "brinewhistle: fontconfig could not load its configuration";
        return std::nullopt;
    }
    FcConfigSubstitute(config.config, wanted.pattern, FcMatchPattern);
    FcDefaultSubstitute(wanted.pattern);
    FcResult result = FcResultNoMatch;
    PatternOwner match{FcFontMatch(config.config, wanted.pattern, &result)};
    FcChar8* file = nullptr;
    if (!match.pattern || FcPatternGetString(match.pattern, FC_FILE, 0, &file) != FcResultMatch) {
        error = "brinewhistle: no font matches --font " + quoted(text);
        return std::nullopt;
    }
    FontLocation location;
    location.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match.pattern, FC_INDEX, 0, &index) == FcResultMatch) location.index = index;

    // fontconfig always offers some font; a named family that is not installed is an error
    // rather than a silent stand-in.
    bool familyFound = families.empty() || generic;
    FcChar8* offered = nullptr;
    for (int i = 0; FcPatternGetString(match.pattern, FC_FAMILY, i, &offered) == FcResultMatch; ++i) {
        if (i == 0) location.family = reinterpret_cast<const char*>(offered);
        for (const std::string& name : families) {
            familyFound = familyFound || sameFamily(reinterpret_cast<const char*>(offered), name.c_str());
        }
    }
    if (!familyFound) {
        error = "brinewhistle: no installed font matches --font " + quoted(text) + " (the closest is " +
                quoted(location.family) + "; see fc-list)";
        return std::nullopt;
    }
    return location;
}

struct RasterFont::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Library() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

std::unique_ptr<RasterFont> RasterFont::open(std::string_view pattern, std::string& error) {
    const std::optional<FontLocation> location = locateFont(pattern, error);
    if (!location) return nullptr;

    std::unique_ptr<RasterFont> font(new RasterFont);
    font->library_ = std::make_unique<Library>();
    Library& lib = *font->library_;
    const std::string unusable = "brinewhistle: --font " + quoted(pattern) + " leads to " + quoted(location->file);
    if (FT_Init_FreeType(&lib.library) != 0) {
        error = "brinewhistle: FreeType could not start";
        return nullptr;
    }
    if (FT_New_Face(lib.library, location->file.c_str(), location->index, &lib.face) != 0) {
        error = unusable + ", which FreeType cannot read";
        return nullptr;
    }
    // Cells are sized by scaling the outline; a bitmap-only face has fixed sizes.
    if (!FT_IS_SCALABLE(lib.face) || FT_Select_Charmap(lib.face, FT_ENCODING_UNICODE) != 0 ||
        FT_Get_Char_Index(lib.face, 'O') == 0) {
        error = unusable + ", which is not a scalable font with Latin letters";
        return nullptr;
    }
    font->file_ = location->file;
    font->family_ = location->family.empty() && lib.face->family_name ? lib.face->family_name : location->family;
    return font;
}

RasterFont::~RasterFont() = default;

bool RasterFont::useSize(int64_t charSize26d6) {
    if (charSize26d6 == activeSize_) return true;
    if (FT_Set_Char_Size(library_->face, 0, static_cast<FT_F26Dot6>(charSize26d6), 72, 72) != 0) return false;
    activeSize_ = charSize26d6;
    return true;
}

std::unique_ptr<SizedFont> RasterFont::sized(int32_t height) {
    height = std::max(height, 1);
    const FT_Face face = library_->face;
    // A Windows font of positive height h is scaled so that its ascent plus descent (the
    // OS/2 "win" metrics of a TrueType font) is h pixels.
    double ascender = face->ascender;
    double descender = -static_cast<double>(face->descender);
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascender = os2->usWinAscent;
        descender = os2->usWinDescent;
    }
    const double line = std::max(ascender + descender, 1.0);
    const double emPixels = height * static_cast<double>(face->units_per_EM) / line;
    const int64_t size26d6 = std::max<int64_t>(std::llround(emPixels * 64.0), 1);
    const int32_t ascent = static_cast<int32_t>(std::lround(height * ascender / line));
    return std::unique_ptr<SizedFont>(new SizedFont(*this, height, size26d6, ascent));
}

SizedFont::SizedFont(RasterFont& font, int32_t height, int64_t charSize26d6, int32_t ascent)
    : font_(font), height_(height), charSize26d6_(charSize26d6), ascent_(ascent) {}

int32_t SizedFont::advance(uint8_t character) { return entry(character).advance; }

const GlyphImage& SizedFont::glyph(uint8_t character) { return entry(character).image; }

SizedFont::Entry& SizedFont::entry(uint8_t character) {
    Entry& slot = entries_[character];
    if (slot.ready) return slot;
    slot.ready = true;
    if (!font_.useSize(charSize26d6_)) return slot;
    const FT_Face face = font_.library_->face;
    // Light hinting keeps the outlines' proportions and anti-aliases them.
    if (FT_Load_Char(face, codePointOfCell(character), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return slot;
    const FT_GlyphSlot glyph = face->glyph;
    slot.advance = static_cast<int32_t>((glyph->advance.x + 32) >> 6);
    const FT_Bitmap& bitmap = glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return slot;
    GlyphImage& image = slot.image;
    image.width = static_cast<int32_t>(bitmap.width);
    image.rows = static_cast<int32_t>(bitmap.rows);
    image.left = glyph->bitmap_left;
    image.top = glyph->bitmap_top;
    image.coverage.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.rows));
    for (int32_t row = 0; row < image.rows; ++row) {
        const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        std::memcpy(image.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(image.width), source,
                    static_cast<size_t>(image.width));
    }
    return slot;
}

}  // namespace bw
