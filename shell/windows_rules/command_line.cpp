/*
 * Turns a lower-cased command line into a switch letter with at most one window handle, then maps
 * the result to a launch mode. parseCommandLine leaves a handle at 0 when it cannot read one, and
 * launchModeOf relies on that 0 to choose full screen over a preview.
 */
#include "shell/windows_rules/command_line.h"

namespace bw::windows_rules {
namespace {

constexpr uint64_t kLargestHandle = 0xFFFFFFFFu;

// The white space that the C library's number readers skip.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

uint64_t readHandle(std::string_view text) {
    size_t i = 0;
    if (!text.empty() && text[0] == ':') ++i;
    while (i < text.size() && isBlank(text[i])) ++i;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // Checked after each digit, so value is at most 4294967295 before the next multiplication
        // and the 64-bit sum cannot wrap, however many digits follow.
        if (value > kLargestHandle) return 0;
    }
    return value;
}

}  // namespace

std::string lowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

LaunchRequest parseCommandLine(std::string_view lowered) {
    LaunchRequest request;
    const size_t mark = lowered.find_first_of("/-");
    if (mark == std::string_view::npos || mark + 1 >= lowered.size()) return request;
    request.switchLetter = lowered[mark + 1];
    // mark + 2 may equal the size, as in "/s"; substr then gives an empty view instead of
    // throwing.
    const std::string_view afterLetter = lowered.substr(mark + 2);
    if (request.switchLetter == 'p' && afterLetter.size() >= 2) request.previewParent = readHandle(afterLetter);
    if (request.switchLetter == 'c') request.configOwner = readHandle(afterLetter);
    return request;
}

LaunchMode launchModeOf(const LaunchRequest& request) {
    if (request.switchLetter == kNoSwitch) return LaunchMode::ConfigureWithoutOwner;
    if (request.switchLetter == 'c') return LaunchMode::ConfigureOwned;
    return request.previewParent != 0 ? LaunchMode::Preview : LaunchMode::FullScreen;
}

}  // namespace bw::windows_rules
