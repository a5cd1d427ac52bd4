// The screen-saver switches. Beyond not crashing, a plain reference reading agrees on the
// switch letter, the preview handle and the dialog's owner, the handles always fit 32 bits, the launch mode
// follows from them, and lower-casing changes only the letters A to Z.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "shell/windows_rules/command_line.h"

namespace {

using namespace bw::windows_rules;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The handle after the switch letter: an optional ':', then blanks are skipped and the
// decimal digits that follow are the handle, 0 when none or when the number is above
// 4294967295.
uint64_t referenceHandle(const std::string& lowered, size_t at) {
    if (at < lowered.size() && lowered[at] == ':') ++at;
    while (at < lowered.size() && blank(lowered[at])) ++at;
    std::string digits;
    for (; at < lowered.size() && lowered[at] >= '0' && lowered[at] <= '9'; ++at) digits += lowered[at];
    const size_t nonZero = digits.find_first_not_of('0');
    digits = nonZero == std::string::npos ? "" : digits.substr(nonZero);
    if (digits.empty() || digits.size() > 10) return 0;
    const uint64_t value = std::stoull(digits);
    return value > 0xFFFFFFFFu ? 0 : value;
}

// The reference: the first '/' or '-' with a character after it gives the letter; a 'p'
// with at least two more characters is followed by the preview handle, a 'c' by the
// configuration's owner.
LaunchRequest reference(const std::string& lowered) {
    LaunchRequest request;
    size_t mark = 0;
    while (mark < lowered.size() && lowered[mark] != '/' && lowered[mark] != '-') ++mark;
    if (mark + 1 >= lowered.size()) return request;
    request.switchLetter = lowered[mark + 1];
    if (request.switchLetter == 'p' && lowered.size() - (mark + 2) >= 2) {
        request.previewParent = referenceHandle(lowered, mark + 2);
    }
    if (request.switchLetter == 'c') request.configOwner = referenceHandle(lowered, mark + 2);
    return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string raw = input.ConsumeRemainingBytesAsString();
    const std::string lowered = lowerAscii(raw);
    BW_FUZZ_CHECK(lowered.size() == raw.size(), "lower-casing changed the length");
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        const char want = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        BW_FUZZ_CHECK(lowered[i] == want, "lower-casing changed byte " + std::to_string(i));
    }

    const LaunchRequest got = parseCommandLine(lowered);
    const LaunchRequest want = reference(lowered);
    BW_FUZZ_CHECK(got.switchLetter == want.switchLetter, "switch letter differs from the reference");
    BW_FUZZ_CHECK(got.previewParent == want.previewParent,
                  "handle " + std::to_string(got.previewParent) + ", reference " + std::to_string(want.previewParent));
    BW_FUZZ_CHECK(got.configOwner == want.configOwner,
                  "owner " + std::to_string(got.configOwner) + ", reference " + std::to_string(want.configOwner));

    const LaunchMode mode = launchModeOf(got);
    const LaunchMode expected = got.switchLetter == kNoSwitch ? LaunchMode::ConfigureWithoutOwner
                                : got.switchLetter == 'c'     ? LaunchMode::ConfigureOwned
                                : got.previewParent != 0      ? LaunchMode::Preview
                                                              : LaunchMode::FullScreen;
    BW_FUZZ_CHECK(mode == expected, "launch mode does not follow from the request");
    BW_FUZZ_CHECK(mode != LaunchMode::Preview || got.switchLetter == 'p', "preview without the p switch");
    return 0;
}
