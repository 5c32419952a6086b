// Loads a level: description, scene files, checks, rules, in that order, each refusing with its
// line.
#include "level/level.h"

#include "level/level_rules.h"

std::optional<Level> loadLevel(const std::string& descriptionPath, std::ostream& log) {
    std::optional<LevelDescription> description = readLevelDescription(descriptionPath, log);
    if (!description) return std::nullopt;
    std::optional<LevelGeometry> geometry = readLevelGeometry(*description, log);
    if (!geometry) return std::nullopt;
    std::optional<LevelAreaAssignment> areas = checkLevel(*description, *geometry, log);
    if (!areas || !keepsLevelRules(*description, *geometry, log)) return std::nullopt;
    return Level{std::move(*description), std::move(*geometry), std::move(*areas)};
}
