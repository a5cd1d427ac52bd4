// The three saver settings from an INI file, section [param], for the Linux program:
// $XDG_CONFIG_HOME/brinewhistle/settings.ini, or ~/.config/brinewhistle/settings.ini.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/saver_settings.h"

namespace bw {

// The settings file for these environment values (either may be null). XDG_CONFIG_HOME
// counts only when it is an absolute path; with neither usable, the result is empty.
std::string settingsFilePath(const char* xdgConfigHome, const char* home);

// Reads the keys of section [param] from the file's text. A missing key keeps its
// default; a value that is not a 32-bit decimal integer keeps the default and adds one
// line to warnings naming the file, the key and the value. Values are taken as stored
// (5000 or -3 included): the scene decides what a count means. Section and key names
// match without regard to case, as the Windows profile does; the last of repeated keys wins.
SaverSettings parseSettingsText(std::string_view text, std::string_view fileName, std::vector<std::string>& warnings);

// Reads the file at path: a missing file (or an empty path) gives the defaults
// silently; a file that exists but cannot be read gives the defaults and a warning.
SaverSettings loadSettingsFile(const std::string& path, std::vector<std::string>& warnings);

}  // namespace bw
