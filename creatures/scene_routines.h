// Plugs the scenery, creature and visitor routines into an aquarium's scenes.
#pragma once

namespace bw {

struct AquariumState;
class Templates;

// The routines every start and tick of a scene with this state call, and the templates
// they rewrite; the templates must outlive the state's scenes.
void plugCreatureRoutines(AquariumState& state, Templates& templates);

}  // namespace bw
