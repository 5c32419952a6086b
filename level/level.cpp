// Loads a level: description, scene files, checks, in that order, each refusing with its line.
#include "level/level.h"

std::optional<Level> loadLevel(const std::string& descriptionPath, std::ostream& log) {
    std::optional<LevelDescription> description = readLevelDescription(descriptionPath, log);
    if (!description) return std::nullopt;
    std::optional<LevelGeometry> geometry = readLevelGeometry(*description, log);
    if (!geometry) return std::nullopt;
    std::optional<LevelAreaAssignment> areas = checkLevel(*description, *geometry, log);
    if (!areas) return std::nullopt;
    return Level{std::move(*description), std::move(*geometry), std::move(*areas)};
}
