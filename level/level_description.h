// The level description: the file `level.ini` beside a level's scene files, which says
// everything the game knows of one level (docs/level-format.md). Its name and title, the scene
// files and the textures folder (paths below the assets tree), the spawn and the facing, the key
// and door zones, the route the scripted playthrough walks and the views the frame harness
// flies, and the areas (unions of boxes) joined by portals (rectangles in the boxes' faces).
//
// The reader refuses the description at the first value that cannot work, with one line naming
// the file, the key and the rule it breaks; a refused description is not offered. It reads the
// text only: the checks against the scene files are level_checks.h.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// An axis-aligned box, min below max on every axis. Zones test points strictly inside, as the
// game's interaction zones do; areas test closed boxes.
struct LevelBox {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool containsStrictly(const glm::vec3& p) const {
        return p.x > min.x && p.x < max.x && p.y > min.y && p.y < max.y && p.z > min.z &&
               p.z < max.z;
    }
    bool containsClosed(const glm::vec3& p, float margin = 0.0f) const {
        return p.x >= min.x - margin && p.x <= max.x + margin && p.y >= min.y - margin &&
               p.y <= max.y + margin && p.z >= min.z - margin && p.z <= max.z + margin;
    }
};

// One step of the route, as the playthrough plays it from the spawn (docs/level-format.md):
//   land FOOT                 fall with nothing held until standing, feet at height FOOT
//   walk X Z [FOOT]           walk to (X, Z) on the floor, feet at FOOT (default: where they are)
//   drop X Z FOOT             walk to (X, Z) over an edge and fall to the floor at FOOT
//   board X Z                 walk onto a waiting platform, its centre at (X, Z)
//   wait PLATFORM FROM TO     stand until the platform clock is within [FROM, TO]
//   ride PLATFORM FROM TO FOOT  stand on the platform until its clock is within [FROM, TO];
//                             its top is then at FOOT
//   jump X Z FOOT             a full-charge jump towards (X, Z), landing there with feet at FOOT
//   take                      E in the key zone
//   escape                    E in the door zone
struct RouteStep {
    enum class Kind { land, walk, drop, board, wait, ride, jump, take, escape };
    Kind kind = Kind::walk;
    glm::vec2 point{0.0f};         // (x, z) of walk, drop, board and jump
    std::optional<float> foot;     // floor height the step ends on
    std::string platform;          // node name of wait and ride
    float from = 0.0f, to = 0.0f;  // platform clock window of wait and ride (key time units)
    std::string text;              // the step as written, for the checks' lines
};

// A view of the frame harness: the eye and the point it looks at.
struct LevelView {
    glm::vec3 eye{0.0f};
    glm::vec3 target{0.0f};
};

struct LevelArea {
    std::string name;
    std::vector<LevelBox> boxes;
};

// An opening between two areas: an axis-aligned rectangle, flat along `axis` (0 x, 1 y, 2 z),
// stored as a box whose min and max agree on that axis.
struct LevelPortal {
    std::string name;
    int areas[2] = {0, 0};  // indices into LevelDescription::areas
    LevelBox rectangle;
    int axis = 0;
};

// The scene files, below the assets tree.
struct LevelFiles {
    std::string main;       // static level geometry and collision
    std::string side;       // the second static file
    std::string platforms;  // the moving platforms (one group node)
    std::string lights;     // the torches and braziers
    std::string key;        // the key, modelled at its world position
};

struct LevelDescription {
    std::string path;      // the description file as it was given
    std::string name;      // what the settings and the records call the level
    std::string title;     // what the menu and the end screen show
    std::string textures;  // folder of the scene materials' textures, below the assets tree
    LevelFiles files;
    glm::vec3 spawn{0.0f};  // the capsule's centre at the start
    float yaw = 0.0f;       // radians about y; 0 looks along -z
    float pitch = 0.0f;     // radians, within -1.5 and 1.5
    LevelBox keyZone;       // the eye position where E takes the key
    LevelBox doorZone;      // the eye position where E escapes
    std::vector<RouteStep> route;
    std::vector<LevelView> views;
    std::vector<LevelArea> areas;
    std::vector<LevelPortal> portals;
};

// Reads the description at `path`. A file that cannot be read, does not parse, lacks a key, has
// a key it does not know or a value that cannot work writes one line on `log` ("ERROR: Level
// '<path>' is not offered: <reason>.") and gives nothing.
std::optional<LevelDescription> readLevelDescription(const std::string& path, std::ostream& log);

// The line that refuses the level at `path` for `reason`.
std::string levelRefusal(const std::string& path, const std::string& reason);

// Whether `path` is a name below a tree that stays there: not empty, not absolute, no "." or ".."
// component, no empty component, no backslash and no control character.
bool isContainedPath(const std::string& path);
