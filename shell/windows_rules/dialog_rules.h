// The configuration dialog's own rules, apart from any window system: the
// minimum size while dragging, the fish-count validation and the key-code echo.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bw::windows_rules {

struct DialogRect {
    int32_t left, top, right, bottom;
};

// The dragged edge, numbered as the window system numbers it (WMSZ_*).
enum class SizingEdge : int32_t {
    Left = 1, Right = 2, Top = 3, TopLeft = 4, TopRight = 5, Bottom = 6, BottomLeft = 7, BottomRight = 8
};

// Keeps the rectangle at least minWidth x minHeight by moving only the dragged edge.
void clampToMinimumSize(SizingEdge edge, DialogRect& rect, int32_t minWidth, int32_t minHeight);

inline constexpr int32_t kFishCountMin = 0;
inline constexpr int32_t kFishCountMax = 999;
inline constexpr std::string_view kEnterIntegerMessage = "Enter an integer.";
inline constexpr std::string_view kEnterIntegerRangeMessage = "Enter an integer between %1 and %2.";

struct IntegerCheck {
    std::optional<int32_t> value;  // set when the text is an integer within range
    std::string message;           // the message to show otherwise
};

// Reads the text of an integer field: optional blanks, an optional sign, digits, blanks.
IntegerCheck checkIntegerField(std::string_view text, int32_t minimum, int32_t maximum);
// "%1" and "%2" replaced by the bounds.
std::string formatRangeMessage(int32_t minimum, int32_t maximum);

// Echoes the codes of the keys pressed in one edit control: " 41 42 31".
class KeyCodeEcho {
public:
    static constexpr int kLimit = 20;
    static constexpr int64_t kPauseSeconds = 5;

    // A key went down; nowSeconds is the calendar clock. Returns the new text of the
    // echo control, or nothing when the text stays as it is.
    std::optional<std::string> onKeyDown(bool echoHasFocus, uint32_t virtualKey, int64_t nowSeconds);
    int count() const { return count_; }

private:
    std::array<int32_t, kLimit> codes_{};
    int count_ = 0;
    int64_t lastKeyTime_ = 0;
};

}  // namespace bw::windows_rules
