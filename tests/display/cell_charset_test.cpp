/*
 * Checks the mapping between cell bytes and Unicode code points, going through all 256 byte values
 * in both directions.
 */
#include "display/cell_charset.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(CellCharset, ReadsBytesAsWindows1252BothWays) {
    EXPECT_EQ(codePointOfCell('~'), U'~');
    EXPECT_EQ(codePointOfCell(kCellBullet), U'\u2022');
    EXPECT_EQ(codePointOfCell(kCellEllipsis), U'\u2026');
    EXPECT_EQ(codePointOfCell(0x80), U'\u20AC');
    EXPECT_EQ(codePointOfCell(0x81), U'\u0081');  // undefined: stands for itself
    EXPECT_EQ(codePointOfCell(0xE9), U'\u00E9');
    int mapped = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t point = codePointOfCell(static_cast<uint8_t>(byte));
        const std::optional<uint8_t> back = cellOfCodePoint(point);
        if (byte >= 0x80 && byte < 0xA0 && point == static_cast<char32_t>(byte)) {
            // The mapping is deliberately one-way here: such a byte reads as its own value, but
            // that code point has no cell.
            EXPECT_FALSE(back) << byte;  // the undefined five are no character to write
            continue;
        }
        ASSERT_TRUE(back) << byte;
        EXPECT_EQ(*back, byte);
        ++mapped;
    }
    // 256 bytes less the five undefined ones.
    EXPECT_EQ(mapped, 251);
    EXPECT_FALSE(cellOfCodePoint(U'\u65E5'));
}

}  // namespace
}  // namespace bw
