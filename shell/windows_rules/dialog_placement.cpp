#include "shell/windows_rules/dialog_placement.h"

namespace bw::windows_rules {
namespace {

// The start of a span of `size` moved inside [low, high); the low end wins when it cannot fit.
int32_t keptInside(int32_t start, int32_t size, int32_t low, int32_t high) {
    if (start + size > high) start = high - size;
    if (start < low) start = low;
    return start;
}

}  // namespace

ScreenRect centredDialog(const ScreenRect& dialog, const ScreenRect& reference, const ScreenRect& workArea) {
    const int32_t width = dialog.width();
    const int32_t height = dialog.height();
    // 64-bit sums: far-off monitor coordinates must not overflow.
    int32_t left = static_cast<int32_t>((static_cast<int64_t>(reference.left) + reference.right - width) / 2);
    int32_t top = static_cast<int32_t>((static_cast<int64_t>(reference.top) + reference.bottom - height) / 2);
    left = keptInside(left, width, workArea.left, workArea.right);
    top = keptInside(top, height, workArea.top, workArea.bottom);
    return {left, top, left + width, top + height};
}

}  // namespace bw::windows_rules
