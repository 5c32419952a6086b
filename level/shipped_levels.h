// The levels that ship with the game: every folder below the assets tree's "scenes/" that holds a
// level description ("level.ini"), each offered by the name its description gives.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "level/level_description.h"

// The descriptions below `assetsRoot` ("assets/" for the game: a folder path ending in '/'), as
// paths starting with it, in name order of their folders.
std::vector<std::string> shippedLevelDescriptions(const std::string& assetsRoot);

// The shipped levels' descriptions that can be read, in the same order; each one refused writes
// its line on `log` and is left out.
std::vector<LevelDescription> readShippedLevels(const std::string& assetsRoot, std::ostream& log);

// The path of the shipped description named `name`; a name no readable description gives writes
//   ERROR: No level named '<name>' ships with the game.
// after the lines of the descriptions refused on the way.
std::optional<std::string> findShippedLevel(const std::string& assetsRoot, const std::string& name,
                                            std::ostream& log);
