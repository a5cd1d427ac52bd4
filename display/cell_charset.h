// What character a cell's byte stands for: Windows-1252, the code page the Windows saver's
// single-character DrawTextA reads it in, so every backend shows the same character (the
// drawings themselves are ASCII). The Linux raster backend and the text laid over the
// cells (the lock's password prompt with its bullets) both go through this one table.
#pragma once

#include <cstdint>
#include <optional>

namespace bw {

// The Unicode code point of a cell byte; the five bytes Windows-1252 leaves undefined
// stand for themselves.
char32_t codePointOfCell(uint8_t byte);
// The cell byte of a code point, when Windows-1252 has it.
std::optional<uint8_t> cellOfCodePoint(char32_t codePoint);

// Cell bytes the text above the aquarium uses.
inline constexpr uint8_t kCellBullet = 0x95;    // U+2022
inline constexpr uint8_t kCellEllipsis = 0x85;  // U+2026

}  // namespace bw
