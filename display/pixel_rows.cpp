#include "display/pixel_rows.h"

namespace bw {

// Kept out of line and out of the compiler's reach: it would turn the loops back into
// calls of memcpy and memset.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((noinline, optimize("no-tree-loop-distribute-patterns")))
#endif
void copyPixelRow(uint32_t* to, const uint32_t* from, int32_t count) {
    for (int32_t i = 0; i < count; ++i) to[i] = from[i];
}

#if defined(__GNUC__) && !defined(__clang__)
__attribute__((noinline, optimize("no-tree-loop-distribute-patterns")))
#endif
void fillPixelRow(uint32_t* to, uint32_t value, int32_t count) {
    for (int32_t i = 0; i < count; ++i) to[i] = value;
}

}  // namespace bw
