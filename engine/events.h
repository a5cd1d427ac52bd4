// The weighted table of random visitors and its aquarium's event schedule.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/random.h"

namespace bw {

struct Scene;

using VisitorSpawner = void (*)(Scene* scene, int32_t surfaceRow);

struct SpawnEntry {
    VisitorSpawner spawner = nullptr;
    int32_t weight = 0;
    bool surfaceOnly = false;
};

using EventTable = std::vector<SpawnEntry>;

constexpr int32_t kSurfaceRow = 6;

// Rows of the full table allowed for this start, with their weight total.
EventTable buildEventTable(std::span<const SpawnEntry> fullTable, bool hideWater, int32_t& total);
// fallback is returned for an empty table.
VisitorSpawner pickEvent(const EventTable& table, int32_t total, VisitorSpawner fallback, RandomSource& random);
void maybeRunEvent(const EventTable& table, int32_t total, Scene& scene, VisitorSpawner fallback);

}  // namespace bw
