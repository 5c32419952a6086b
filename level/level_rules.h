// The rules every level keeps, the shipped vault and every generated dungeon alike, on what its
// scene files hold as the game imports them (level_geometry.h) and on its description. They run
// as the first of the level's checks (checkLevel, level_checks.h), so loading a level and
// offering a generated dungeon pass the same gate; the fault list is also there on its own, for
// the tests and the tools that want every fault at once.
//
// The rules, each fault one line (docs/level-format.md):
// - surfaces: every visible mesh is closed as the shadow volumes' adjacency needs it (every edge
//   between exactly two triangles), each edge is used once each way (wound evenly, no edge shared
//   by two solids of one mesh), and each solid of it is wound outwards;
// - floors: the spawn is over a floor; each zone's floor, the one that puts a standing eye inside
//   it, spans the zone's corners;
// - lights: at least 8 shadow-casting torches, names unique, a glow light stands on a brazier
//   (a mesh named "braziers" right under its flame) and every light over one glows, no flame
//   inside a solid;
// - platforms: keys from 0 to 170 with the key at 170 equal to the key at 0; every stop holds at
//   least 2 s beside a ledge, its top 0 to 0.1 above the ledge's, the gap at most 0.35; the path
//   and 5.2 units above it keep 0.2 from every solid, the path keeps 0.2 from the standing space
//   (5.2 units) above every floor, and two platforms' paths keep 0.2 apart;
// - jumps: every jump of the route climbs at most 5, has 13 units clear above its take-off, and
//   the game's own player (dungeon_proof.h: the real controller at 1/60 s steps) jumping there
//   with a full charge lands with its feet at the height the step names.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "level/level_description.h"
#include "level/level_geometry.h"

// Every rule the level breaks, one line each, in the order above; empty when it keeps them all.
std::vector<std::string> levelRuleFaults(const LevelDescription& description,
                                         const LevelGeometry& geometry);

// The rules' gate: the first fault writes its line on `log` (levelRefusal) and gives false.
bool keepsLevelRules(const LevelDescription& description, const LevelGeometry& geometry,
                     std::ostream& log);
