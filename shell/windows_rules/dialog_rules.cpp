/*
 * Holds dialog arithmetic and text checks that need no window calls: a dragged rectangle is
 * corrected in place, a field's text becomes either a number or the message to show, and key
 * presses become a row of hex codes. The first two keep no state. KeyCodeEcho carries its codes,
 * count and last key time from call to call, so it must be told of keys in the order they were
 * pressed.
 */
#include "shell/windows_rules/dialog_rules.h"

#include <algorithm>
#include <cstdio>

#include "engine/saturate.h"

namespace bw::windows_rules {

void clampToMinimumSize(SizingEdge edge, DialogRect& rect, int32_t minWidth, int32_t minHeight) {
    // An edge pushed past the 32-bit range stops at its end rather than wrapping round.
    if (int64_t{rect.right} - rect.left < minWidth) {
        // Width and height are corrected apart, so a corner drag can fix both; a Top or Bottom
        // drag lands in default here and leaves a narrow width alone.
        switch (edge) {
            case SizingEdge::Left: case SizingEdge::TopLeft: case SizingEdge::BottomLeft:
                rect.left = saturate32(int64_t{rect.right} - minWidth);
                break;
            case SizingEdge::Right: case SizingEdge::TopRight: case SizingEdge::BottomRight:
                rect.right = saturate32(int64_t{rect.left} + minWidth);
                break;
            default:
                break;
        }
    }
    if (int64_t{rect.bottom} - rect.top < minHeight) {
        switch (edge) {
            case SizingEdge::Top: case SizingEdge::TopLeft: case SizingEdge::TopRight:
                rect.top = saturate32(int64_t{rect.bottom} - minHeight);
                break;
            case SizingEdge::Bottom: case SizingEdge::BottomLeft: case SizingEdge::BottomRight:
                rect.bottom = saturate32(int64_t{rect.top} + minHeight);
                break;
            default:
                break;
        }
    }
}

std::string formatRangeMessage(int32_t minimum, int32_t maximum) {
    std::string message(kEnterIntegerRangeMessage);
    const auto replace = [&message](std::string_view marker, int32_t value) {
        const size_t at = message.find(marker);
        if (at != std::string::npos) message.replace(at, marker.size(), std::to_string(value));
    };
    replace("%1", minimum);
    replace("%2", maximum);
    return message;
}

IntegerCheck checkIntegerField(std::string_view text, int32_t minimum, int32_t maximum) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t at = 0;
    while (at < text.size() && isBlank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const size_t digitsStart = at;
    int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Capped well past the 32-bit range: long digit strings stay out of range, not wrapped.
        magnitude = std::min<int64_t>(magnitude * 10 + (text[at] - '0'), 10'000'000'000);
    }
    const bool hasDigits = at > digitsStart;
    while (at < text.size() && isBlank(text[at])) ++at;
    // The scan must have used up the whole text: "12a" stops at the 'a' and "-" has no digits, so
    // both get the plain message, while "1000" against 0 to 999 gets the range one.
    if (!hasDigits || at != text.size()) return {std::nullopt, std::string(kEnterIntegerMessage)};
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < minimum || value > maximum) return {std::nullopt, formatRangeMessage(minimum, maximum)};
    return {static_cast<int32_t>(value), {}};
}

std::optional<std::string> KeyCodeEcho::onKeyDown(bool echoHasFocus, uint32_t virtualKey, int64_t nowSeconds) {
    if (!echoHasFocus) {
        count_ = 0;
        return std::nullopt;
    }
    if (nowSeconds - lastKeyTime_ > kPauseSeconds) count_ = 0;
    // Stored before the limit test, so keys beyond the twentieth still postpone the restart: a
    // full row starts over only after a gap of more than 5 seconds or a key without focus.
    lastKeyTime_ = nowSeconds;
    if (count_ >= kLimit) return std::nullopt;
    int32_t code = static_cast<int32_t>(virtualKey & 0xFF);
    if (code >= 0x60 && code <= 0x69) code -= 0x30;  // keypad digits echo as the digit keys
    codes_[static_cast<size_t>(count_++)] = code;
    std::string text;
    // Room for a space, two hex digits and the terminator; the 0xFF mask keeps every code to two
    // digits.
    char hex[4];
    for (int i = 0; i < count_; ++i) {
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned>(codes_[static_cast<size_t>(i)]));
        text += hex;
    }
    return text;
}

}  // namespace bw::windows_rules
