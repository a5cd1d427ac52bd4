// Reading the settings file of the Linux program without letting it hang, flood or
// surprise the program: only a regular file of at most kMaxSettingsFileBytes is read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "shell/common/saver_settings.h"

namespace bw::posix {

inline constexpr size_t kMaxSettingsFileBytes = 64 * 1024;

// Reads the file at path: a missing file (or an empty path) gives the defaults silently.
// A path that is not a regular file (a FIFO, a folder, a device, a link to one), a file
// larger than the limit, or one that cannot be read gives the defaults and one warning.
common::SaverSettings loadSettingsFile(const std::string& path, std::vector<std::string>& warnings);

}  // namespace bw::posix
