// The level switch: shipped levels loaded on the frame thread, dungeons built beside it.
#include "app/level_switch.h"

#include <iostream>
#include <sstream>

#include "app/files/settings.h"
#include "app/game.h"
#include "app/play/ghost_race.h"
#include "app/play/records.h"
#include "level/dungeon_build.h"
#include "level/dungeon_cache.h"
#include "scene/model.h"

namespace {

constexpr const char* assetsRoot = "assets/";

// The choice a dungeon's records name it by ("dungeon_<seed>"), none for any other name.
std::optional<LevelChoice> choiceOfDungeonName(const std::string& name) {
    const std::string prefix = "dungeon_";
    if (name.rfind(prefix, 0) != 0) return std::nullopt;
    const std::optional<LevelChoice> seed = parseLevelChoice(name.substr(prefix.size()));
    if (!seed || seed->kind != LevelChoice::Kind::seed) return std::nullopt;
    return seed;
}

// The choice as the game plays it: a daily without its day gets today's (UTC).
LevelChoice resolvedChoice(const LevelChoice& choice) {
    if (choice.kind == LevelChoice::Kind::daily && choice.seed == 0) {
        return LevelChoice::daily(dailySeed(utcToday()));
    }
    return choice;
}

}  // namespace

LevelSwitch::LevelSwitch(std::string cacheHome) : cacheHome(std::move(cacheHome)) {}

LevelSwitch::~LevelSwitch() = default;

void LevelSwitch::request(const LevelChoice& choice) {
    const LevelChoice resolved = resolvedChoice(choice);
    build.reset();  // a dungeon on its way is given up, its thread stopped
    wanted.reset();
    shownLine.clear();
    if (resolved == current) return;
    wanted = resolved;
    lineShown = false;
    if (resolved.kind == LevelChoice::Kind::vault) {
        shownLine = "Loading " + levelTitle(resolved, utcToday()) + "...";
        return;
    }
    build = std::make_unique<DungeonBuild>(cacheHome, assetsRoot);
    build->start(resolved.seed);
    shownLine = build->poll().text;
}

void LevelSwitch::update(Game& game) {
    if (std::optional<LevelChoice> asked = game.menu.takeLevelRequest()) request(*asked);
    if (!wanted) return;
    if (build) {
        takeDungeon(game);
    } else if (lineShown) {
        loadShipped(game);
    } else {
        lineShown = true;  // drawn in this frame; loaded at the next
    }
}

void LevelSwitch::loadShipped(Game& game) {
    const LevelChoice choice = *wanted;
    wanted.reset();
    shownLine.clear();
    std::optional<Level> level = shippedLevel(vaultLevelName);
    if (!level) return;
    const ModelPlace place = levelPlace(assetsRoot, level->description);
    playLevel(game, std::move(*level), place, std::nullopt);
    played(game, choice);
}

void LevelSwitch::takeDungeon(Game& game) {
    const DungeonBuild::Status status = build->poll();
    if (!status.done) {
        shownLine = status.text;
        return;
    }
    const LevelChoice choice = *wanted;
    wanted.reset();
    shownLine.clear();
    std::optional<ProvenDungeon> dungeon = build->take();
    build.reset();
    if (!dungeon) {
        // The line says why; the level playing goes on.
        std::cout << status.text << std::endl;
        return;
    }
    std::cout << "Dungeon " << choice.seed << " is proven (" << dungeon->candidates
              << (dungeon->candidates == 1 ? " candidate" : " candidates") << " tried)."
              << std::endl;
    // The day's dungeon is named by its day, so a player can tell a friend which one to race.
    dungeon->level.description.title = levelTitle(choice, utcToday());
    const ModelPlace place = levelPlace(dungeonCacheRoot(cacheHome), dungeon->level.description);
    playLevel(game, std::move(dungeon->level), place, proofGhost(dungeon->proof));
    played(game, choice);
}

void LevelSwitch::played(Game& game, const LevelChoice& choice) {
    current = choice;
    game.menu.setPlaying(choice);
    std::vector<PlayedLevel> levels;
    for (const RecentLevel& recent : recentLevels(recordsPath())) {
        const std::optional<LevelChoice> seed = choiceOfDungeonName(recent.name);
        if (seed) levels.push_back({*seed, recent.title, recent.bestTime});
    }
    game.menu.setPlayedLevels(std::move(levels));
}
