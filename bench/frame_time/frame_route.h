// The camera route of the frame harness and the picture tests: the views a level's description
// gives (eye and look-at points along the player's way through that level), flown straight from
// one to the next.
#pragma once

#include <algorithm>
#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

#include "level/level_description.h"

using Waypoint = LevelView;

// The point of `route` (at least two views) at t in 0 … 1 (clamped), its views evenly spaced in t.
inline Waypoint routePointAt(const std::vector<Waypoint>& route, float t) {
    const float position = std::clamp(t, 0.0f, 1.0f) * float(route.size() - 1);
    const std::size_t i = std::min(std::size_t(position), route.size() - 2);
    const float f = position - float(i);
    return {glm::mix(route[i].eye, route[i + 1].eye, f),
            glm::mix(route[i].target, route[i + 1].target, f)};
}
