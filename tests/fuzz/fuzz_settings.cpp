// The settings file's text parser. Beyond not crashing:
// - a value alone on its key's line is read exactly as a base-10 strtoll reads a whole
//   32-bit number (a leading '+' allowed), and anything else keeps the default with a warning;
// - whatever the text, [param] lines appended after it decide all three settings;
// - key and section case, and CRLF line ends, change nothing;
// - the settings written back out read back the same, without warnings.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "shell/common/ini_settings.h"

namespace {

using bw::common::SaverSettings;

constexpr const char* kFileName = "fuzz.ini";

bool same(const SaverSettings& a, const SaverSettings& b) {
    return a.nbpoisson == b.nbpoisson && a.sansEau == b.sansEau && a.exitOnlyOnESC == b.exitOnlyOnESC;
}

std::string show(const SaverSettings& s) {
    return std::to_string(s.nbpoisson) + "/" + std::to_string(s.sansEau) + "/" + std::to_string(s.exitOnlyOnESC);
}

std::string written(const SaverSettings& s) {
    return "[param]\nnbpoisson = " + std::to_string(s.nbpoisson) + "\nsansEau = " + std::to_string(s.sansEau) +
           "\nexitOnlyOnESC = " + std::to_string(s.exitOnlyOnESC) + "\n";
}

SaverSettings parse(const std::string& text, std::vector<std::string>& warnings) {
    return bw::common::parseSettingsText(text, kFileName, warnings);
}

// The reference reading of one value that has no blanks, comment marks or line ends in it.
bool referenceValue(const std::string& token, int32_t& value) {
    if (token.empty()) return false;
    const char* start = token.c_str();
    // strtoll would skip leading white space itself; the token has none. It also takes a
    // '+' or a '-', but not both.
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(start, &end, 10);
    if (end == start || *end != '\0' || errno == ERANGE) return false;
    if (parsed < INT32_MIN || parsed > INT32_MAX) return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

void checkOneValue(const std::string& raw) {
    std::string token;
    for (const char c : raw) {
        if (c != '\0' && c != '\n' && c != '\r' && c != ' ' && c != '\t' && c != '\f' && c != '\v' && c != ';' &&
            c != '#') {
            token += c;
        }
    }
    std::vector<std::string> warnings;
    const SaverSettings got = parse("[param]\nnbpoisson = " + token + "\n", warnings);
    int32_t expected = SaverSettings{}.nbpoisson;
    const bool valid = referenceValue(token, expected);
    BW_FUZZ_CHECK(got.nbpoisson == expected, "value '" + token + "' read as " + std::to_string(got.nbpoisson));
    BW_FUZZ_CHECK(warnings.size() == (valid ? 0u : 1u), "value '" + token + "' gave the wrong number of warnings");
}

void checkWholeText(const std::string& text, const SaverSettings& last) {
    // The variants below change bytes one at a time; in a UTF-16 text (byte-order mark first)
    // that breaks its code units, so they are for 8-bit texts only.
    const bool utf16 = text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0;

    std::vector<std::string> warnings;
    const SaverSettings got = parse(text, warnings);
    for (const std::string& warning : warnings) {
        BW_FUZZ_CHECK(warning.rfind(std::string("brinewhistle: ") + kFileName + ": ", 0) == 0,
                      "warning without the file name: " + warning);
    }

    std::vector<std::string> again;
    const SaverSettings roundTrip = parse(written(got), again);
    BW_FUZZ_CHECK(same(roundTrip, got) && again.empty(), "written back " + show(got) + ", read " + show(roundTrip));

    if (utf16) return;
    std::vector<std::string> ignored;
    const SaverSettings overridden = parse(text + "\n" + written(last), ignored);
    BW_FUZZ_CHECK(same(overridden, last), "appended " + show(last) + ", read " + show(overridden));

    std::vector<std::pair<const char*, std::string>> variants = {{"upper case", text}, {"CRLF", ""}};
    for (char& c : variants[0].second) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // Saved as Notepad saves it, UTF-16 with a byte-order mark, an ASCII text reads the same.
    std::string notepad = "\xFF\xFE";
    bool ascii = true;
    for (const char c : text) {
        if (c == '\n') variants[1].second += '\r';
        variants[1].second += c;
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        notepad += c;
        notepad += '\0';
    }
    if (ascii) variants.emplace_back("UTF-16", notepad);
    for (const auto& [name, variant] : variants) {
        std::vector<std::string> variantWarnings;
        const SaverSettings read = parse(variant, variantWarnings);
        BW_FUZZ_CHECK(same(read, got) && variantWarnings.size() == warnings.size(),
                      std::string(name) + " read " + show(read) + ", not " + show(got));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool oneValue = input.ConsumeBool();
    if (oneValue) {
        checkOneValue(input.ConsumeRemainingBytesAsString());
        return 0;
    }
    const SaverSettings last{input.ConsumeIntegral<int32_t>(), input.ConsumeIntegral<int32_t>(),
                             input.ConsumeIntegral<int32_t>()};
    checkWholeText(input.ConsumeRemainingBytesAsString(), last);
    return 0;
}
