// How every Linux front end starts the aquarium: as the full-screen saver does, a
// 100 ms timer and the stored (or overridden) settings.
#pragma once

#include "engine/scene.h"
#include "shell/common/saver_settings.h"

namespace bw::posix {

inline StartOptions fullScreenStart(const SaverSettings& settings) {
    return StartOptions{
        .snapshotParent = false,
        .baseIntervalMs = 100,
        .configuredFishCount = settings.nbpoisson,
        .hideWater = settings.sansEau != 0,
        .density = -1.0,
    };
}

}  // namespace bw::posix
