// How a saver starts its aquarium: at its timer's period, with the stored (or overridden)
// settings. Every Linux front end and the page tick as the saver window does.
#pragma once

#include <cstdint>

#include "engine/scene.h"
#include "shell/common/saver_settings.h"

namespace bw::common {

// The saver window's timer period in milliseconds.
inline constexpr int32_t kSaverTickMs = 100;

inline StartOptions saverStart(const SaverSettings& settings, int32_t periodMs = kSaverTickMs) {
    return StartOptions{
        .snapshotParent = false,
        .baseIntervalMs = periodMs,
        .configuredFishCount = settings.nbpoisson,
        .hideWater = settings.sansEau != 0,
        .density = -1.0,
    };
}

}  // namespace bw::common
