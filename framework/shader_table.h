// A table of small named GLSL programs (vertex and fragment text) kept in the framework, stored
// base64-encoded and decoded during static initialisation. The game itself draws with the
// programs under "assets/shader/"; nothing reads this table at run time.
#pragma once

#include <map>
#include <string>

struct ShaderSourcePair {
    std::string vertex;
    std::string fragment;
};

// "color", "cookTorrance", "environmentMap", "phongGouraud", "phongGouraudBonus", "phongPhong",
// "phongPhongBonus", "specularMap", "texture", "textureBonus".
extern const std::map<std::string, ShaderSourcePair> shaderTable;
