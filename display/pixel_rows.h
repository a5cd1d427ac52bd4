// Copies and fills of short rows of 32-bit pixels. A frame moves thousands of cell rows,
// and under Wine the C runtime's memcpy costs more per call than such a row itself.
#pragma once

#include <cstdint>

namespace bw {

void copyPixelRow(uint32_t* to, const uint32_t* from, int32_t count);
void fillPixelRow(uint32_t* to, uint32_t value, int32_t count);

}  // namespace bw
