/*
 * Translates cell bytes to code points and back through one 32-entry table. Values below 0x80 and
 * from 0xA0 to 0xFF pass unchanged both ways.
 */
#include "display/cell_charset.h"

#include <array>

namespace bw {
namespace {

// 0x80 to 0x9F; 0 where Windows-1252 defines nothing.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

char32_t codePointOfCell(uint8_t byte) {
    if (byte < 0x80 || byte >= 0xA0) return byte;
    const char32_t mapped = kHighControls[byte - 0x80];
    // Byte 0x81 has no entry and gives U+0081.
    return mapped != 0 ? mapped : byte;
}

std::optional<uint8_t> cellOfCodePoint(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<uint8_t>(codePoint);
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        // The index gives the byte: U+2022 sits at 21, so it returns 0x95. U+0081 matches no entry
        // and returns nothing.
        if (kHighControls[i] != 0 && kHighControls[i] == codePoint) return static_cast<uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace bw
