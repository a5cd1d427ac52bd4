// The three per-user settings, named after their profile keys.
#pragma once

#include <cstdint>

namespace bw::common {

struct SaverSettings {
    int32_t nbpoisson = 6;      // fish count
    int32_t sansEau = 0;        // non-zero: no water surface and no surface visitors
    int32_t exitOnlyOnESC = 0;  // non-zero: only Escape ends the saver
};

inline constexpr const char* kSettingsSection = "param";
inline constexpr const char* kKeyFishCount = "nbpoisson";
inline constexpr const char* kKeyHideWater = "sansEau";
inline constexpr const char* kKeyExitOnlyOnEsc = "exitOnlyOnESC";

}  // namespace bw::common
