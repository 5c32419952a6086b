// A level as the game will play it: its description, what its scene files hold, and which areas
// its lights, meshes, platforms and zones touch. Loading reads the description, the scene files
// and runs every check; a level that fails any of them is not offered, with one line.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "level/level_checks.h"
#include "level/level_description.h"
#include "level/level_geometry.h"

struct Level {
    LevelDescription description;
    LevelGeometry geometry;
    LevelAreaAssignment areas;
};

// Reads the description at `descriptionPath` and the files it names below "assets/" of the
// working directory, and checks the level. The first fault writes its line on `log`
// ("ERROR: Level '<path>' is not offered: <reason>.") and gives nothing.
std::optional<Level> loadLevel(const std::string& descriptionPath, std::ostream& log);
