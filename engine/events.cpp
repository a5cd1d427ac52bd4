/*
 * Chooses which visitor appears and when. buildEventTable filters the rows and sums their weights,
 * and pickEvent needs that same total to draw fairly. maybeRunEvent keeps its schedule in the
 * aquarium's state, in ticks.
 */
#include "engine/events.h"

#include "engine/aquarium_state.h"
#include "engine/random.h"
#include "engine/scene.h"

namespace bw {

EventTable buildEventTable(std::span<const SpawnEntry> fullTable, bool hideWater, int32_t& total) {
    EventTable table;
    total = 0;
    for (const SpawnEntry& entry : fullTable) {
        if (hideWater && entry.surfaceOnly) continue;
        table.push_back(entry);
        total += entry.weight;
    }
    return table;
}

VisitorSpawner pickEvent(const EventTable& table, int32_t total, VisitorSpawner fallback, RandomSource& random) {
    const int32_t r = randomInRange(random, 0, total - 1);
    int64_t running = 0;
    // With weights 3 and 5, a draw of 2 takes the first entry and 3 the second.
    for (const SpawnEntry& entry : table) {
        running += entry.weight;
        if (r < running) return entry.spawner;
    }
    return fallback;
}

void maybeRunEvent(const EventTable& table, int32_t total, Scene& scene, VisitorSpawner fallback) {
    AquariumState& state = scene.state;
    if (state.firstEventPending) {
        const int32_t delay = randomInRange(state.random, 2000, 5000);
        state.firstEventPending = false;
        state.nextEventTick = ticksOf(state, delay) + scene.tick;
    }
    // The visitor comes on the first tick after the due one, not on it.
    if (scene.tick <= state.nextEventTick) return;
    const int32_t delay = randomInRange(state.random, 15000, 45000);
    // Rescheduled before spawning, so the wait restarts even when there is no spawner.
    state.nextEventTick = ticksOf(state, delay) + scene.tick;
    VisitorSpawner spawner = pickEvent(table, total, fallback, state.random);
    if (spawner) spawner(&scene, kSurfaceRow);
}

}  // namespace bw
