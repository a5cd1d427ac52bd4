/*
 * Turns the bytes of a settings file into a settings record plus a list of one-line warnings, and
 * works out where that file lives. Parsing converts the bytes to UTF-8 once, walks the text line
 * by line collecting views of raw values and unknown names, and only after the last line converts
 * values to numbers. The views point into the converted text, so it has to outlive them. Problems
 * in the file never stop the parse: they become warnings, with text taken from the file escaped,
 * and the affected setting keeps its default. Nothing is shared between calls.
 */
#include "shell/common/ini_settings.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace bw::common {
namespace {

// The result is a view into the caller's storage, not a copy. Text that is empty or all white
// space gives an empty view.
std::string_view trim(std::string_view text) {
    const char* space = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

// Folds only the ASCII letters, so the result does not depend on the locale; any other byte must
// match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A comment after a value starts with ';' or '#' that follows white space.
std::string_view withoutTrailingComment(std::string_view value) {
    // The scan stops at the first marker that has a blank before it: "12 ; few" becomes "12",
    // while "12;few" stays whole and later fails as a number.
    for (size_t i = 1; i < value.size(); ++i) {
        if ((value[i] == ';' || value[i] == '#') && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
            return trim(value.substr(0, i));
        }
    }
    return value;
}

// value is written only on success, so the caller's number survives a bad text.
bool parseInt32(std::string_view text, int32_t& value) {
    // from_chars refuses a leading '+', which people do write.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // With the plus gone, from_chars would accept the rest of "+-5" as -5, so a second sign is
        // refused here.
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    int32_t parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Both tests are needed: the error code catches 2147483648, which does not fit, and the end
    // pointer catches "12abc", where from_chars stops happily after 12.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

}  // namespace

std::string settingsFilePath(const char* xdgConfigHome, const char* home) {
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME, which itself only has to be
    // non-empty.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
        return std::string(xdgConfigHome) + "/brinewhistle/settings.ini";
    }
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/brinewhistle/settings.ini";
    return {};
}

std::string escapeForMessage(std::string_view text, size_t limit) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // The limit counts input bytes before escaping, and one byte can grow to four characters, so
    // the output may reach four times the limit plus the size note.
    const std::string_view shown = text.substr(0, limit);
    out.reserve(shown.size() + 16);
    for (const char c : shown) {
        // Unsigned, because a plain char may be negative for bytes from 0x80 up, which would break
        // the range test and the index into kHex. A line feed comes out as \x0a.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    if (text.size() > shown.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// Appended piece by piece: GCC 12 mistakes the chained operator+ for an overlapping copy.
std::string quotedForMessage(std::string_view text, size_t limit) {
    std::string result = "'";
    result += escapeForMessage(text, limit);
    result += '\'';
    return result;
}

std::string settingsTextAsUtf8(std::string_view bytes) {
    // substr clamps to the text's length, so inputs shorter than a byte-order mark compare unequal
    // rather than reading past the end.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    const bool little = bytes.substr(0, 2) == "\xFF\xFE";
    const bool big = bytes.substr(0, 2) == "\xFE\xFF";
    if (!little && !big) return std::string(bytes);

    // Reads the 16-bit unit at byte i in the file's byte order; the caller must make sure that i +
    // 1 is inside the text. Bytes 70 00 give 0x70 when little-endian.
    const auto unitAt = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<uint32_t>(little ? a | b << 8 : a << 8 | b);
    };
    // Writes one code point as one to four UTF-8 bytes, six bits in each continuation byte. For
    // example 0xE9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
    const auto append = [](std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    };
    constexpr uint32_t kReplacement = 0xFFFD;
    std::string out;
    out.reserve(bytes.size() / 2);
    size_t i = 2;
    for (; i + 1 < bytes.size(); i += 2) {
        const uint32_t unit = unitAt(i);
        // A high surrogate is joined with its partner only if the partner's two bytes are both
        // present, hence the i + 3 bound.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const uint32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half carries ten bits: D83D DC1F gives 0x10000 + 0xF400 + 0x1F = 0x1F41F.
                // The extra step of 2 passes over the low half, which the loop would otherwise
                // read again as a stray.
                append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A surrogate without a partner has no valid UTF-8 form and is replaced; the unit after it
        // is still read on its own.
        append(out, unit >= 0xD800 && unit < 0xE000 ? kReplacement : unit);
    }
    if (i < bytes.size()) append(out, kReplacement);  // half a code unit at the end
    return out;
}

// Warnings are appended, so whatever the caller already has in the list stays.
SaverSettings parseSettingsText(std::string_view bytes, std::string_view fileName, std::vector<std::string>& warnings) {
    struct Key {
        const char* name;
        int32_t SaverSettings::*field;
    };
    // The index in this table is also the index into values below, which ties each raw value to
    // its name and its member of SaverSettings.
    static constexpr std::array<Key, 3> kKeys = {{
        {kKeyFishCount, &SaverSettings::nbpoisson},
        {kKeyHideWater, &SaverSettings::sansEau},
        {kKeyExitOnlyOnEsc, &SaverSettings::exitOnlyOnESC},
    }};
    const std::string file = escapeForMessage(fileName, 4096);
    // text, values and unknown all hold views into this string, so it must stay alive and
    // unchanged until the warnings are built.
    const std::string decoded = settingsTextAsUtf8(bytes);
    std::string_view text = decoded;

    // The last value of each key counts; only that one is judged.
    std::array<std::optional<std::string_view>, kKeys.size()> values;
    std::vector<std::string_view> unknown;
    size_t unknownCount = 0;
    bool sectionSeen = false;
    bool settingOutside = false;
    bool inSection = false;
    while (!text.empty()) {
        // LF, CRLF or a lone CR (old Mac editors) ends a line; CRLF's empty line is skipped.
        const size_t end = text.find_first_of("\r\n");
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // Every header decides afresh, so another section switches reading off and a second
            // [param] switches it on again. For "[param]" close is 6 and substr(1, 5) is the name;
            // blanks inside the brackets and text after them do not matter, but a header without
            // its bracket matches nothing.
            inSection = close != std::string_view::npos && equalsIgnoringCase(trim(line.substr(1, close - 1)), kSettingsSection);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        const size_t equals = line.find('=');
        if (!inSection) {
            settingOutside = true;
            continue;
        }
        if (equals == std::string_view::npos) continue;

        const std::string_view name = trim(line.substr(0, equals));
        // An empty value is still stored as present, so "nbpoisson =" replaces an earlier value
        // and then draws the not-a-number warning.
        const std::string_view value = withoutTrailingComment(trim(line.substr(equals + 1)));
        bool known = false;
        for (size_t k = 0; k < kKeys.size(); ++k) {
            if (equalsIgnoringCase(name, kKeys[k].name)) {
                values[k] = value;
                known = true;
            }
        }
        if (!known) {
            ++unknownCount;
            // Only the first three names are kept, to bound the warning's length, while the count
            // goes on, repeats included. Five unknown keys are shown as three names "and 2 more".
            if (unknown.size() < 3) unknown.push_back(name);
        }
    }

    // Starts out with the defaults, so a key that is absent or unreadable needs no further
    // handling.
    SaverSettings settings;
    const SaverSettings defaults;
    for (size_t k = 0; k < kKeys.size(); ++k) {
        if (!values[k]) continue;
        int32_t parsed = 0;
        if (parseInt32(*values[k], parsed)) {
            settings.*kKeys[k].field = parsed;
        } else {
            warnings.push_back("brinewhistle: " + file + ": " + kKeys[k].name + " = \"" + escapeForMessage(*values[k]) +
                               "\" is not a whole number from -2147483648 to 2147483647; using " +
                               std::to_string(defaults.*kKeys[k].field));
        }
    }
    const std::string knownKeys =
        std::string(kKeyFishCount) + ", " + kKeyHideWater + " and " + kKeyExitOnlyOnEsc;
    if (!sectionSeen && settingOutside) {
        warnings.push_back("brinewhistle: " + file + ": no [" + kSettingsSection + "] section, so nothing in it is used (" +
                           knownKeys + " go under [" + kSettingsSection + "]); using the default settings");
    }
    if (unknownCount > 0) {
        std::string names;
        for (const std::string_view name : unknown) {
            names += names.empty() ? "\"" : ", \"";
            names += escapeForMessage(name) + "\"";
        }
        if (unknownCount > unknown.size()) names += " and " + std::to_string(unknownCount - unknown.size()) + " more";
        warnings.push_back("brinewhistle: " + file + ": unknown " + (unknownCount == 1 ? "key " : "keys ") + names +
                           " in [" + kSettingsSection + "] ignored; the keys are " + knownKeys);
    }
    return settings;
}

}  // namespace bw::common
