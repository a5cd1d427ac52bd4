// The three saver settings from an INI file, section [param], for the Linux program:
// $XDG_CONFIG_HOME/brinewhistle/settings.ini, or ~/.config/brinewhistle/settings.ini.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/common/saver_settings.h"

namespace bw::common {

// The settings file for these environment values (either may be null). XDG_CONFIG_HOME
// counts only when it is an absolute path; with neither usable, the result is empty.
std::string settingsFilePath(const char* xdgConfigHome, const char* home);

// Reads the keys of section [param] from the file's bytes: UTF-8 (with or without a
// byte-order mark) or UTF-16 with a byte-order mark, as Windows Notepad saves it. A
// missing key keeps its default; a value that is not a 32-bit decimal integer keeps the
// default and adds one warning naming the file, the key and the value. Values are taken as
// stored (5000 or -3 included): the scene decides what a count means. Section and key
// names match without regard to case, as the Windows profile does; the last of repeated
// keys wins. One more warning each when the file has settings but no [param] section, and
// when [param] names keys the program does not know. Every warning is one line, with the
// file's text in it escaped and cut short (escapeForMessage).
SaverSettings parseSettingsText(std::string_view bytes, std::string_view fileName, std::vector<std::string>& warnings);

// Text from a file or the environment, made safe for a one-line message: control bytes,
// bytes beyond ASCII and the backslash are written as escapes (\x1b, \\), and what
// lies beyond limit bytes of the input is replaced by "..." and the full size.
std::string escapeForMessage(std::string_view text, size_t limit = 40);

// A value that a command line or an address gave, escaped as above and in single quotes,
// as the option messages show it.
std::string quotedForMessage(std::string_view text, size_t limit = 64);

// The bytes of a settings file as UTF-8 text: a UTF-8 byte-order mark is dropped, UTF-16
// with a byte-order mark (either order) is converted; anything else is returned as it is.
std::string settingsTextAsUtf8(std::string_view bytes);

}  // namespace bw::common
