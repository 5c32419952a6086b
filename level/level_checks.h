// The checks a level passes before it is offered, against its scene files' real collision in
// the game's own collision world (Bullet, physics/physics_world.h) with the player's capsule
// (physics/capsule_sweep.h), and the assignment of lights, meshes, platforms and zones to the
// areas they touch, which the portal culling uses.
//
// The checks, each refusing the level with one line (docs/level-format.md):
// - the spawn: the capsule fits there and it stands in an area;
// - the zones: a floor puts a standing eye inside each, and each touches an area;
// - the route, walked from the spawn: every walk, drop and jump is a capsule sweep that meets no
//   solid and ends on the floor it names; every wait and ride names a platform of the file, a
//   ride starts on the platform and ends at its top; take and escape stand in their zones;
// - the views: every eye stands in an area;
// - the areas: boxes of two areas never overlap; every portal lies in the face where its two
//   areas meet and is not walled up; wherever two areas meet, the face is closed by collision or
//   is a portal; wherever an area meets no other, its face is closed by collision (0.3 units of
//   slack): no opening leads out of the areas;
// - the standing space: every floor where the capsule fits and that collision encloses above and
//   on four sides lies in an area, at the feet, the centre and the eye; so do the platforms' tops;
// - every light stands in an area; every mesh and platform touches one.
#pragma once

#include <iosfwd>
#include <optional>
#include <vector>

#include "level/level_description.h"
#include "level/level_geometry.h"

// Indices into LevelDescription::areas, ascending.
using AreaList = std::vector<int>;

struct LevelAreaAssignment {
    int spawnArea = -1;  // the area holding the spawn
    AreaList keyZone;    // areas the key zone touches
    AreaList doorZone;
    std::vector<int> lightArea;           // per LevelGeometry::lights: the area the light stands in
    std::vector<AreaList> lightReach;     // per light: areas within its culling radius (23)
    std::vector<AreaList> meshAreas;      // per LevelGeometry::meshes: areas its bounds touch
    std::vector<AreaList> platformAreas;  // per platform: areas its path with a rider touches
};

// Runs every check; the first that fails writes its line on `log` (levelRefusal) and gives
// nothing.
std::optional<LevelAreaAssignment> checkLevel(const LevelDescription& description,
                                              const LevelGeometry& geometry, std::ostream& log);
