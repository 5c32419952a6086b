// Dungeons from a seed. The generator lays the route first, a chain of rooms that climbs from the
// spawn to the key, each room's way up chosen and sized before a wall stands: a lift that carries
// the player from the floor to the ledge of the next doorway, or a block to jump onto and the
// ledge above it, each jump a full charge towards a wall that stops it over the block it lands
// on, the climb within the controller's reach (at most 5 up with the wall at most 2 away), or a
// flat corridor. The rooms are then built around that route: floors, walls with doorways, ceilings
// high enough for every jump (13 clear) and every lift (5.2 clear), the lifts' pits, wall
// torches and braziers, the key on a pedestal on the last ledge and the heavy door beside it.
//
// Everything comes from one 64-bit seed through a random generator written out here
// (SplitMix64), with every coordinate on a grid of quarter units, so the same seed gives the
// same files on every machine: no floating-point function whose result depends on the library,
// no iteration over unordered containers, numbers written in a fixed format.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <utility>
#include <vector>

// The generator's own random numbers: SplitMix64 (Steele, Lea and Flood), fixed for good.
class SeedRandom {
public:
    explicit SeedRandom(std::uint64_t seed) : state(seed) {}
    std::uint64_t next();
    // A whole number in [low, high].
    int range(int low, int high);
    // True with probability percent / 100.
    bool chance(int percent) { return range(0, 99) < percent; }

private:
    std::uint64_t state;
};

// A closed solid: positions and polygons counter-clockwise seen from outside.
struct LevelSolid {
    std::vector<glm::dvec3> positions;
    std::vector<std::vector<int>> polygons;
};

// An axis-aligned box between two corners, as a closed solid.
LevelSolid boxSolid(const glm::dvec3& lo, const glm::dvec3& hi);

struct GeneratedMaterial {
    std::string name;
    std::string texture;  // bare file name in the textures folder
    double tile = 4.0;    // world units per texture repeat
    double shininess = 8.0;
    bool shadow = true;  // false: the mesh is named with no_shadow
    std::vector<LevelSolid> solids;
    std::string meshName() const { return shadow ? name : name + "_no_shadow"; }
};

struct GeneratedSceneFile {
    std::vector<GeneratedMaterial> materials;
    std::vector<LevelSolid> collision;  // one "Collision" mesh of the file
};

struct GeneratedPlatform {
    std::string name;
    glm::dvec3 size{4.0, 0.5, 4.0};
    std::vector<std::pair<double, glm::dvec3>> keys;  // (time 0..170, centre)
};

struct GeneratedLight {
    std::string name;  // "glow" in it: ambient only
    glm::dvec3 position{0.0};
    glm::dvec3 colour{0.0};
};

// One generated dungeon in memory, before it is written.
struct GeneratedDungeon {
    std::uint64_t seed = 0;
    int candidate = 0;  // which candidate of the seed this is, from 0
    int rooms = 0;
    // Each room's kind along the route: "corridor", "lift", "ledges", "shaft", "ferry" or "turn".
    std::vector<std::string> plan;
    GeneratedSceneFile main, side;
    std::vector<GeneratedPlatform> platforms;
    std::vector<GeneratedLight> lights;
    std::vector<LevelSolid> keyParts;
    // The level description's text without its [files] section's folder (see describe()).
    glm::dvec3 spawn{0.0};
    double yaw = 0.0;
    glm::dvec3 keyZone[2], doorZone[2];
    std::vector<std::string> route;  // step lines of the [route] section
    std::vector<std::pair<glm::dvec3, glm::dvec3>> views;
    struct Area {
        std::string name;
        std::vector<std::pair<glm::dvec3, glm::dvec3>> boxes;
    };
    std::vector<Area> areas;
    struct Portal {
        std::string name, first, second;
        glm::dvec3 lo, hi;
    };
    std::vector<Portal> portals;
};

// Changes whenever the same seed would give other bytes: a cached folder of another generator is
// made again.
inline constexpr int dungeonGeneratorVersion = 5;

// The key's shape: the boxes it is made of, lying flat 0.1 thick, as (x, z) corners from its
// bow's middle; the generator lays it on its pedestal, and so do tests that build levels.
const std::vector<std::pair<glm::dvec2, glm::dvec2>>& keyShape();

// The dungeon of `seed`, candidate `candidate` (a candidate whose proof fails is replaced by the
// next one of the same seed).
GeneratedDungeon generateDungeon(std::uint64_t seed, int candidate);

// The scene file names of a level folder, and the description's.
inline const char* const dungeonFileNames[5] = {"main.fbx", "side.fbx", "platforms.fbx",
                                                "lights.fbx", "key.fbx"};
inline constexpr const char* dungeonDescriptionName = "level.ini";

// The files of the dungeon as bytes, in the order of dungeonFileNames, then level.ini whose
// [files] name them below `folder` (the level folder's path below the assets tree).
std::vector<std::string> dungeonFiles(const GeneratedDungeon& dungeon, const std::string& folder);

// A number in the description's fixed format: rounded to four decimals, no trailing zeros, '.'
// whatever the locale.
std::string levelNumber(double value);
