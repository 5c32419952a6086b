// How the lines a level's checks and rules print write numbers and points: to the thousandth,
// without trailing zeros and never as "-0", so a line names a place the way a designer reads it.
#pragma once

#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>
#include <string>

inline std::string shown(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(std::round(v * 1000.0f) / 1000.0f) + 0.0);
    return text;
}

inline std::string shown(const glm::vec3& p) {
    return "(" + shown(p.x) + ", " + shown(p.y) + ", " + shown(p.z) + ")";
}
