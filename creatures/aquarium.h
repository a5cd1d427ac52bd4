// Plugs the scenery, creature and visitor routines into every scene's start and tick.
#pragma once

namespace bw {

// Idempotent; call once before the first startScene.
void installAquariumRoutines();

}  // namespace bw
