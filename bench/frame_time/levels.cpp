/*
 * Swaps the level under the harness's running game and keeps the files that game writes in a
 * temporary folder. Loading and playing both run while standard output is captured, and the
 * captured text reaches standard error only when no level results. The scratch home has to exist
 * before a dungeon is asked for, because its cache path is handed to the build.
 */
#include "bench/frame_time/levels.h"

#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <utility>

#include "app/game.h"
#include "app/play/ghost_race.h"
#include "app/render/game_level.h"
#include "app/render/game_scene.h"
#include "bench/frame_time/harness.h"
#include "level/dungeon_cache.h"
#include "level/level.h"
#include "level/shipped_levels.h"
#include "scene/model.h"

namespace {

// Standard output goes into `lines` while it lives: the loaders print a line per mesh.
class QuietLoaders {
public:
    // `lines` is declared before `standardOutput` and is therefore constructed first, so its
    // buffer exists when std::cout receives it. Output through printf is not captured.
    QuietLoaders() : standardOutput(std::cout.rdbuf(lines.rdbuf())) {}
    // The destructor body runs before the members go, so std::cout has its own buffer back before
    // `lines` is destroyed.
    ~QuietLoaders() { std::cout.rdbuf(standardOutput); }
    QuietLoaders(const QuietLoaders&) = delete;
    QuietLoaders& operator=(const QuietLoaders&) = delete;
    std::ostringstream lines;

private:
    std::streambuf* standardOutput;
};

}  // namespace

ScratchHome::ScratchHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "umbra-frame-time-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        std::cerr << "ERROR: No scratch folder for the harness's records and dungeons.\n";
        return;
    }
    // mkdtemp has filled in the X's in place, so `pattern` is now the real path. After a failure
    // `folder` stays empty, which tells the destructor to leave the environment alone.
    folder = pattern;
    cache = folder + "/cache";
    // Copied, since the setenv below may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("XDG_DATA_HOME")) previousData = old;
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
}

ScratchHome::~ScratchHome() {
    if (folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (previousData) {
        setenv("XDG_DATA_HOME", previousData->c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

bool playShippedLevel(const std::string& name) {
    QuietLoaders quiet;
    const std::optional<std::string> path = findShippedLevel("assets/", name, quiet.lines);
    std::optional<Level> level = path ? loadLevel(*path, quiet.lines) : std::nullopt;
    if (!level) {
        std::cerr << quiet.lines.str() << std::flush;
        return false;
    }
    // Read before the level is moved from in the next statement.
    const std::string textures = "assets/" + level->description.textures + "/";
    playLevel(benchGame(), std::move(*level), ModelPlace{"assets/", textures}, std::nullopt);
    return true;
}

std::optional<PlayedDungeon> playDungeon(std::uint64_t seed, const std::string& cacheHome) {
    QuietLoaders quiet;
    const auto start = Clock::now();
    std::optional<ProvenDungeon> dungeon = cachedDungeon(seed, cacheHome, "assets/", quiet.lines);
    if (!dungeon) {
        std::cerr << quiet.lines.str() << std::flush;
        return std::nullopt;
    }
    PlayedDungeon played;
    played.seed = seed;
    played.rooms = int(dungeon->level.description.areas.size());
    played.candidates = dungeon->candidates;
    // Taken before playLevel, so it covers the cache lookup or build but not the loading into the
    // game.
    played.buildSeconds = msSince(start) / 1000.0;
    const std::string textures = "assets/" + dungeon->level.description.textures + "/";
    playLevel(benchGame(), std::move(dungeon->level),
              ModelPlace{dungeonCacheRoot(cacheHome), textures}, proofGhost(dungeon->proof));
    return played;
}

std::string playedLevelName() {
    const LevelDescription& level = benchGame().scene->level->description();
    return level.name + " (" + level.title + ", " + std::to_string(level.areas.size()) +
           " areas, " + std::to_string(level.views.size()) + " views)";
}
