// The levels the harness times: the vault the game starts with, another shipped level by name,
// or generated dungeons by seed, built into a cache of the harness's own. The whole run keeps
// the player's files out of it: the records, ghosts and the dungeon cache go to a scratch folder
// removed at the end, so timing twenty dungeons neither reads a player's best runs into the
// frames nor lists the dungeons among the ones the player played last.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// While it lives, XDG_DATA_HOME and the dungeon cache point into a fresh temporary folder; at its
// end the folder is gone and XDG_DATA_HOME is as it was. Made before the game starts, ended
// after it has shut down (its file worker finished).
class ScratchHome {
public:
    ScratchHome();
    ~ScratchHome();
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;
    // The cache folder for cachedDungeon; empty when no temporary folder could be made.
    const std::string& cacheHome() const { return cache; }

private:
    std::string folder, cache;
    std::optional<std::string> previousData;
};

// Plays the shipped level `name` in the harness's game (playLevel), the loaders' lines kept out
// of the report. False, after the refusal's line on standard error, when no such level loads.
bool playShippedLevel(const std::string& name);

// A generated dungeon played in the harness's game.
struct PlayedDungeon {
    std::uint64_t seed = 0;
    int rooms = 0;       // the description's areas, one a room
    int candidates = 0;  // tried before one was proven
    double buildSeconds = 0.0;
};

// Builds the dungeon of `seed` into the cache below `cacheHome` (or reuses it there), proven as
// the game proves it, and plays it; nothing, after its lines on standard error, when no
// candidate of the seed could be proven.
std::optional<PlayedDungeon> playDungeon(std::uint64_t seed, const std::string& cacheHome);

// The level played, for the report's headings: "vault (The Vault, 4 areas, 7 views)".
std::string playedLevelName();
