/*
 * Finds, reads and parses the INI file that holds the saver settings. loadSettingsFile takes a
 * path, such as the one settingsFilePath builds, reads the file whole and hands the text to
 * parseSettingsText, which goes through it line by line. Problems do not stop the program: they
 * add a text to the caller's warnings, and defaults stand in for what could not be used.
 */
#include "shell/ini_settings.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace bw {
namespace {

std::string_view trim(std::string_view text) {
    const char* space = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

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
    // The scan begins at the second character because each mark is judged by the one before it: "1
    // # yes" is cut to "1", "1#yes" is not.
    for (size_t i = 1; i < value.size(); ++i) {
        if ((value[i] == ';' || value[i] == '#') && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
            return trim(value.substr(0, i));
        }
    }
    return value;
}

bool parseInt32(std::string_view text, int32_t& value) {
    // from_chars refuses a leading '+', which people do write.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // A sign may appear only once: "+5" is read as 5, but "+-5" is refused.
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    int32_t parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The number must fill the whole text, so "6 fish" and "6.5" fail, as does a value outside 32
    // bits.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

}  // namespace

std::string settingsFilePath(const char* xdgConfigHome, const char* home) {
    // An unset, empty or relative value fails this test and the choice falls to HOME.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
        return std::string(xdgConfigHome) + "/brinewhistle/settings.ini";
    }
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/brinewhistle/settings.ini";
    return {};
}

SaverSettings parseSettingsText(std::string_view text, std::string_view fileName, std::vector<std::string>& warnings) {
    SaverSettings settings;
    struct Key {
        const char* name;
        int32_t SaverSettings::*field;
    };
    const Key keys[] = {
        {kKeyFishCount, &SaverSettings::nbpoisson},
        {kKeyHideWater, &SaverSettings::sansEau},
        {kKeyExitOnlyOnEsc, &SaverSettings::exitOnlyOnESC},
    };

    // A byte-order mark from a Windows editor is not part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    bool inSection = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Lines are split at LF only; trim also removes the CR that a CRLF file leaves at the end.
        // On the last line end is npos, and substr then takes all that remains.
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // Any other heading switches the section off, and a later [param] switches it on
            // again, so its keys may be spread over several blocks.
            inSection = close != std::string_view::npos && equalsIgnoringCase(trim(line.substr(1, close - 1)), kSettingsSection);
            continue;
        }
        const size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos) continue;

        const std::string_view name = trim(line.substr(0, equals));
        const std::string_view value = withoutTrailingComment(trim(line.substr(equals + 1)));
        for (const Key& key : keys) {
            if (!equalsIgnoringCase(name, key.name)) continue;
            int32_t parsed = 0;
            if (parseInt32(value, parsed)) {
                settings.*key.field = parsed;
            } else {
                const SaverSettings defaults;
                // Going back to the default makes the last line count even when it is bad: 8
                // followed by "x" gives 6 and a warning. In the reverse order the result is 8, and
                // the warning remains.
                settings.*key.field = defaults.*key.field;
                std::ostringstream message;
                message << "brinewhistle: " << fileName << ": " << key.name << " = \"" << value
                        << "\" is not a whole number from -2147483648 to 2147483647; using " << defaults.*key.field;
                warnings.push_back(message.str());
            }
        }
    }
    return settings;
}

SaverSettings loadSettingsFile(const std::string& path, std::vector<std::string>& warnings) {
    // An empty path is what settingsFilePath returns when it finds no usable folder; like a file
    // that does not exist, it means defaults without a warning.
    if (path.empty()) return {};
    std::error_code error;
    // The error_code overload does not throw for a failed lookup. Failures other than a missing
    // file go on to the open below, which reports the cause.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (status.type() == std::filesystem::file_type::directory) {
        warnings.push_back("brinewhistle: cannot read " + path + ": it is a folder; using the default settings");
        return {};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // errno is saved at once, since building the message makes further calls that may change
        // it.
        const int cause = errno;
        warnings.push_back("brinewhistle: cannot read " + path + ": " + std::strerror(cause) +
                           "; using the default settings");
        return {};
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    if (file.bad()) {
        warnings.push_back("brinewhistle: cannot read " + path + "; using the default settings");
        return {};
    }
    // The temporary string lives until the call returns, and the result holds only numbers, so no
    // view into it is left behind.
    return parseSettingsText(contents.str(), path, warnings);
}

}  // namespace bw
