// What the checks of a level need from its scene files, read without a GL context: the static
// collision triangles in world space, the triangles and bounds of every visible mesh, the lights
// and the moving platforms with their key frames. The files are imported the way the game's loaders
// import them (framework/scene_import.h, the same post-processing, the same naming rules: a
// material named exactly "Collision" is physics only, a light node named with "glow" lights the
// ambient pass only), so what is checked is what the game plays.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "level/level_description.h"

// A visible mesh of a static file (main, side, key), in the order the game's model lists it.
struct LevelMesh {
    std::string file;  // the scene file below the assets tree
    std::string name;  // the sub-mesh's name
    LevelBox bounds;   // world space
    // Its triangles in world space, three indices a triangle, for the rules of its surface.
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;
};

struct LevelLight {
    std::string name;  // the node's name
    glm::vec3 position{0.0f};
    bool glow = false;  // ambient only, no shadows
};

// A moving platform: a node with translation keys and a "Collision" box centred on its own
// origin, as the game's platform loader makes it.
struct LevelPlatform {
    std::string name;                  // the node's name, as the route names it
    glm::vec3 halfExtents{0.0f};       // of the collision box
    std::vector<float> times;          // key times, rising
    std::vector<glm::vec3> positions;  // world position of the box's centre at each key
    LevelBox swept;                    // the collision box and the visible mesh over the whole path
    // The box's centre at the clock `time`: straight between the keys around it, held before
    // the first and after the last.
    glm::vec3 centreAt(float time) const;
};

struct LevelGeometry {
    // Static "Collision" sub-meshes of main and side, joined: world positions, three indices a
    // triangle.
    std::vector<glm::vec3> collisionPositions;
    std::vector<std::uint32_t> collisionIndices;
    std::vector<LevelMesh> meshes;   // visible meshes of main, side and key, in that order
    std::vector<LevelLight> lights;  // point lights in file order
    std::vector<LevelPlatform> platforms;
};

// Reads the scene files and checks the textures folder of `description`, all below "assets/"
// of the working directory. A file or folder that is missing, a scene that does not import, a
// static pair without collision writes one line on `log` (levelRefusal) and gives nothing; the
// importer's own line for a broken file goes to standard error as for every scene.
std::optional<LevelGeometry> readLevelGeometry(const LevelDescription& description,
                                               std::ostream& log);
// The same below the assets tree `assetsRoot` (a folder path ending in '/').
std::optional<LevelGeometry> readLevelGeometryBelow(const std::string& assetsRoot,
                                                    const LevelDescription& description,
                                                    std::ostream& log);
// The same with the scene files below `scenesRoot` and the textures folder below `texturesRoot`
// (both ending in '/'): a generated level's files live in the cache, its textures in the game's
// assets.
std::optional<LevelGeometry> readLevelGeometryBelow(const std::string& scenesRoot,
                                                    const std::string& texturesRoot,
                                                    const LevelDescription& description,
                                                    std::ostream& log);
