// The configuration dialog's rules apart from any window.
// - The integer field check agrees with a reference built on strtoll: blanks (space, tab,
//   CR, LF), one optional sign, digits, blanks; in range gives the value, out of range the
//   range message, anything else "Enter an integer.".
// - The sizing rule keeps the minimum size by moving only the dragged edges, and leaves a
//   rectangle that is already large enough alone.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_check.h"
#include "shell/windows_rules/dialog_rules.h"

namespace {

using namespace bw::windows_rules;

bool fieldBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

IntegerCheck referenceCheck(const std::string& text, int32_t minimum, int32_t maximum) {
    const IntegerCheck notInteger{std::nullopt, std::string(kEnterIntegerMessage)};
    size_t at = 0;
    while (at < text.size() && fieldBlank(text[at])) ++at;
    // strtoll skips more kinds of white space than the field allows, and no '\0' may hide
    // the rest of the text from it.
    if (at < text.size() && (text[at] == '\v' || text[at] == '\f')) return notInteger;
    if (text.find('\0') != std::string::npos) return notInteger;
    const char* start = text.c_str() + at;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(start, &end, 10);
    if (end == start) return notInteger;
    const bool overflow = errno == ERANGE;
    while (*end != '\0' && fieldBlank(*end)) ++end;
    if (*end != '\0') return notInteger;
    if (overflow || value < minimum || value > maximum) return {std::nullopt, formatRangeMessage(minimum, maximum)};
    return {static_cast<int32_t>(value), {}};
}

void checkIntegerField(FuzzedDataProvider& input) {
    int32_t minimum = kFishCountMin, maximum = kFishCountMax;
    if (input.ConsumeBool()) {
        minimum = input.ConsumeIntegral<int32_t>();
        maximum = input.ConsumeIntegral<int32_t>();
    }
    const std::string text = input.ConsumeRandomLengthString(40);
    const IntegerCheck got = bw::windows_rules::checkIntegerField(text, minimum, maximum);
    const IntegerCheck want = referenceCheck(text, minimum, maximum);
    BW_FUZZ_CHECK(got.value == want.value && got.message == want.message,
                  "'" + text + "' in " + std::to_string(minimum) + ".." + std::to_string(maximum) + ": got '" +
                      got.message + "' " + (got.value ? std::to_string(*got.value) : "-") + ", reference '" +
                      want.message + "' " + (want.value ? std::to_string(*want.value) : "-"));
    BW_FUZZ_CHECK(got.value.has_value() == got.message.empty(), "a value and a message at once, or neither");
}

std::string show(const DialogRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

void checkSizing(FuzzedDataProvider& input) {
    const int32_t edgeNumber = input.ConsumeIntegralInRange<int32_t>(0, 9);
    DialogRect rect{};
    rect.left = input.ConsumeIntegral<int32_t>();
    rect.top = input.ConsumeIntegral<int32_t>();
    rect.right = input.ConsumeIntegral<int32_t>();
    rect.bottom = input.ConsumeIntegral<int32_t>();
    const int32_t minWidth = input.ConsumeIntegral<int32_t>();
    const int32_t minHeight = input.ConsumeIntegral<int32_t>();
    const DialogRect before = rect;
    clampToMinimumSize(static_cast<SizingEdge>(edgeNumber), rect, minWidth, minHeight);

    const bool left = edgeNumber == 1 || edgeNumber == 4 || edgeNumber == 7;
    const bool right = edgeNumber == 2 || edgeNumber == 5 || edgeNumber == 8;
    const bool top = edgeNumber >= 3 && edgeNumber <= 5;
    const bool bottom = edgeNumber >= 6 && edgeNumber <= 8;
    const bool narrow = int64_t{before.right} - before.left < minWidth;
    const bool low = int64_t{before.bottom} - before.top < minHeight;
    const std::string context =
        "edge " + std::to_string(edgeNumber) + " " + show(before) + " -> " + show(rect) + " min " +
        std::to_string(minWidth) + "x" + std::to_string(minHeight);

    // Only the dragged edges move, and only when the rectangle was too small that way.
    BW_FUZZ_CHECK(rect.left == before.left || (left && narrow), "left edge moved: " + context);
    BW_FUZZ_CHECK(rect.right == before.right || (right && narrow), "right edge moved: " + context);
    BW_FUZZ_CHECK(rect.top == before.top || (top && low), "top edge moved: " + context);
    BW_FUZZ_CHECK(rect.bottom == before.bottom || (bottom && low), "bottom edge moved: " + context);
    // A dragged edge of a rectangle too small that way lands at exactly the minimum, or
    // as far as a coordinate goes.
    const auto atLimit = [](int32_t v) { return v == INT32_MIN || v == INT32_MAX; };
    if (narrow && (left || right)) {
        BW_FUZZ_CHECK(int64_t{rect.right} - rect.left == minWidth || atLimit(left ? rect.left : rect.right),
                      "width: " + context);
    }
    if (low && (top || bottom)) {
        BW_FUZZ_CHECK(int64_t{rect.bottom} - rect.top == minHeight || atLimit(top ? rect.top : rect.bottom),
                      "height: " + context);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        checkSizing(input);
    } else {
        checkIntegerField(input);
    }
    return 0;
}
