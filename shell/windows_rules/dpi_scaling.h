// Pixel measures laid out for one DPI, brought to another: what the configuration dialog
// does to its controls, margins and smallest size when it moves to a monitor of another DPI.
#pragma once

#include <cstdint>

#include "shell/windows_rules/dialog_rules.h"

namespace bw::windows_rules {

// value x toDpi / fromDpi, rounded to the nearest pixel (halves away from zero). A DPI of
// 0 (unknown) leaves the value as it is.
int32_t scaleForDpi(int32_t value, uint32_t fromDpi, uint32_t toDpi);

// Each edge scaled on its own, so controls that touched still touch, and a rectangle
// scaled up and back down comes back where it was.
DialogRect scaleForDpi(const DialogRect& rect, uint32_t fromDpi, uint32_t toDpi);

}  // namespace bw::windows_rules
