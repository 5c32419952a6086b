// The camera route of the frame harness and the picture tests: eye and look-at points along the
// player's way through the shipped level (spawn hall, tower floor, the climb, the key ledge, the
// balcony and corridor, the door room), flown straight from one to the next.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <glm/glm.hpp>

struct Waypoint {
    glm::vec3 eye;
    glm::vec3 target;
};

inline const std::array<Waypoint, 7> frameRoute = {{
    {{0.0f, 7.3f, 30.0f}, {0.0f, 5.0f, 4.0f}},
    {{0.0f, 7.0f, 10.0f}, {0.0f, 9.0f, -20.0f}},
    {{5.0f, 6.0f, -20.0f}, {-15.0f, 10.0f, -28.0f}},
    {{-10.0f, 24.0f, -20.0f}, {-12.0f, 21.0f, -45.0f}},
    {{18.0f, 47.0f, -25.0f}, {17.0f, 46.0f, -46.0f}},
    {{19.0f, 47.0f, 0.0f}, {19.0f, 46.0f, 30.0f}},
    {{0.0f, 47.0f, 38.0f}, {0.0f, 46.0f, 48.0f}},
}};

// The point of the route at t in 0 … 1 (clamped), waypoints evenly spaced in t.
inline Waypoint frameRouteAt(float t) {
    const float position = std::clamp(t, 0.0f, 1.0f) * float(frameRoute.size() - 1);
    const std::size_t i = std::min(std::size_t(position), frameRoute.size() - 2);
    const float f = position - float(i);
    return {glm::mix(frameRoute[i].eye, frameRoute[i + 1].eye, f),
            glm::mix(frameRoute[i].target, frameRoute[i + 1].target, f)};
}
