/*
 * Turns the page's query string into WebOptions, and those into the saver's settings. The query is
 * cut into pairs first and each name and value decoded afterwards; a parameter that is unknown or
 * has a bad value leaves the options as they were and adds a warning. Only the fish count and the
 * water switch go on into the settings; the rest is read from WebOptions directly.
 */
#include "shell/web/web_options.h"

#include <string>
#include <type_traits>

#include "shell/common/ini_settings.h"
#include "shell/common/number_range.h"

namespace bw::web {
namespace {

// Returns -1 for anything but a hex digit; 0 is a valid result, so callers must test for >= 0.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// As a browser's URLSearchParams decodes: '+' is a space, a '%' without two hex digits
// stays as it is.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, an 'A'; "%4" at the end of the text fails the length
            // test above and is copied as it stands.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Skips both digits, so nothing is decoded twice: "%2541" becomes "%41", not "A".
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// A switch is on when named alone or with a value that says yes.
std::optional<bool> parseSwitch(std::string_view text) {
    for (const std::string_view yes : {"", "1", "true", "yes", "on"}) {
        if (text == yes) return true;
    }
    for (const std::string_view no : {"0", "false", "no", "off"}) {
        if (text == no) return false;
    }
    // Neither yes nor no, which the caller must tell apart from false. The comparison is
    // case-sensitive, so "TRUE" ends here too.
    return std::nullopt;
}

}  // namespace

WebOptions parseWebQuery(std::string_view query) {
    WebOptions options;
    if (query.starts_with('?')) query.remove_prefix(1);
    const auto ignored = [&options](std::string message) {
        options.warnings.push_back("brinewhistle: " + std::move(message) + "; ignored");
    };

    while (!query.empty()) {
        // Split before decoding, so an encoded "%26" in a value is no separator.
        const size_t end = query.find_first_of("&;");
        const std::string_view pair = query.substr(0, end);
        // After the last pair end is npos, and npos + 1 wraps to 0: without this test the same
        // query would be read again forever.
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty()) continue;
        // Only the first '=' divides: "a=b=c" has the value "b=c".
        const size_t equals = pair.find('=');
        const std::string name = percentDecoded(pair.substr(0, equals));
        const std::string value = equals == std::string_view::npos ? std::string() : percentDecoded(pair.substr(equals + 1));

        // The same values, ranges and words as the command line's --fish, --seed and --ticks.
        const auto number = [&](const auto& range, auto& target) {
            // Parsed into a local of the optional's own type, so a failure leaves the target
            // alone: "fish=3&fish=x" keeps 3 and warns.
            typename std::remove_reference_t<decltype(target)>::value_type parsed{};
            if (range.parse(value, parsed)) {
                target = parsed;
            } else {
                ignored(name + " wants " + range.wants() + ", not " + common::quotedForMessage(value));
            }
        };
        if (name == "fish") {
            number(common::kFishRange, options.fish);
        } else if (name == "seed") {
            number(common::kSeedRange, options.seed);
        } else if (name == "ticks") {
            number(common::kTicksRange, options.ticks);
        } else if (name == "no-water" || name == "fullredraw") {
            const std::optional<bool> on = parseSwitch(value);
            // Tests whether there is an answer, not which: "no-water&no-water=0" ends with the
            // water shown.
            if (!on) {
                ignored(name + " wants nothing, 1 or 0 (true or false), not " + common::quotedForMessage(value));
            } else if (name == "no-water") {
                options.noWater = *on;
            } else {
                options.fullRedraw = *on;
            }
        } else {
            ignored("unknown parameter " + common::quotedForMessage(name));
        }
    }
    return options;
}

common::SaverSettings webSettings(const WebOptions& options) {
    common::SaverSettings settings;
    // Tests presence, not value; an absent parameter keeps the default of SaverSettings.
    if (options.fish) settings.nbpoisson = *options.fish;
    if (options.noWater) settings.sansEau = 1;
    return settings;
}

}  // namespace bw::web
