// The cache of generated dungeons: one folder per seed below the user's cache folder,
// `<cache home>/umbravault/levels/<seed>/`, holding the scene files and the description, and a
// manifest written after them: the generator's version, the seed, the candidate offered and the
// FNV-1a digest of every file. A folder whose manifest holds for every file is reused (loaded,
// checked and proven again, never regenerated); a folder with a missing file, changed bytes, a
// missing or foreign manifest is made again. The folders are made owner-only, as the game's
// other folders are.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "level/dungeon.h"

// The levels folder of the cache, "<cacheHome>/umbravault/levels/" (cacheHome is the XDG cache
// folder, $XDG_CACHE_HOME or ~/.cache, as the game finds it); empty when cacheHome is empty. The
// dungeons' descriptions name their files below it.
std::string dungeonCacheRoot(const std::string& cacheHome);
// The folder of `seed`'s dungeon: dungeonCacheRoot(cacheHome) + "<seed>/"; empty when cacheHome
// is empty.
std::string dungeonFolder(std::uint64_t seed, const std::string& cacheHome);

inline constexpr const char* dungeonManifestName = "manifest.ini";

// FNV-1a, 64 bits, of `bytes`.
std::uint64_t fnv1a64(const std::string& bytes);

// Whether the folder of `seed` below `cacheHome` holds every file its manifest names with the
// digest it names, from this generator; the candidate the manifest names when it does.
std::optional<int> cachedDungeonCandidate(std::uint64_t seed, const std::string& cacheHome);

// The dungeon of `seed` from the cache below `cacheHome`, its textures below `assetsRoot`
// (ending in '/', the game's assets tree): reused when its folder holds, else built (buildDungeon)
// into it and its manifest written last. A cache that cannot be made or written gives one line
// on `log` and nothing; so does a seed without a provable candidate. `progress` and `cancel` as
// for buildDungeon.
std::optional<ProvenDungeon> cachedDungeon(std::uint64_t seed, const std::string& cacheHome,
                                           const std::string& assetsRoot, std::ostream& log,
                                           int maxCandidates = 16,
                                           std::function<void(const std::string&)> progress = {},
                                           const std::atomic<bool>* cancel = nullptr);
