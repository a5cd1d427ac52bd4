// Where a dialog opens: centred on its owner's window, or on the screen's work area when
// it has none, and kept inside that work area so no part starts off screen.
#pragma once

#include <cstdint>

namespace bw::windows_rules {

struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

// The dialog's rectangle moved to the centre of `reference` (the owner's window, or the
// work area), then shifted into `workArea`; a dialog larger than the work area keeps its
// top-left corner at the work area's, so its caption stays reachable.
ScreenRect centredDialog(const ScreenRect& dialog, const ScreenRect& reference, const ScreenRect& workArea);

}  // namespace bw::windows_rules
