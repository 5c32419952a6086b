// A proven dungeon from a seed: generated (dungeon_generator.h), written as a level folder,
// loaded back through the game's own loaders and checks (level.h), held to the level's rules
// (level_rules.h) and played to the end by the game's own player (dungeon_proof.h). A candidate
// that fails its checks, a rule or its proof is
// replaced by the next candidate drawn from the same seed, so the dungeon a seed gives never
// depends on anything but the seed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "level/dungeon_proof.h"
#include "level/level.h"

struct ProvenDungeon {
    Level level;         // as the game loads it from the folder
    int candidates = 0;  // candidates tried, this one included
    ProofRun proof;      // the proof's run: its time, its steps for the first ghost
};

// Writes the dungeon of `seed` into the folder `assetsRoot + folder` (assetsRoot ends in '/',
// folder is the level folder's path below that assets tree, which also holds the textures
// folder the description names: "textures/dungeon"), each file under a temporary name then
// renamed, and proves it; at most `maxCandidates` candidates. Each candidate that fails writes
// one line on `log` ("Dungeon <seed>: candidate <k> ... : <reason>"); a folder that cannot be
// written or a seed without a provable candidate gives one line and nothing.
std::optional<ProvenDungeon> buildDungeon(std::uint64_t seed, const std::string& assetsRoot,
                                          const std::string& folder, std::ostream& log,
                                          int maxCandidates = 16);

// Where a dungeon's folder goes and how its build is watched. The folder is `scenesRoot +
// folder`; the description names its files below `scenesRoot` and its textures below
// `texturesRoot` (both end in '/'). `progress`, when set, hears each stage ("proving the
// route..."); `cancel`, when set and true, stops the build between stages with nothing.
struct DungeonBuildPlace {
    std::string scenesRoot;
    std::string folder;
    std::string texturesRoot;
    std::function<void(const std::string&)> progress;
    const std::atomic<bool>* cancel = nullptr;
};
std::optional<ProvenDungeon> buildDungeon(std::uint64_t seed, const DungeonBuildPlace& place,
                                          std::ostream& log, int maxCandidates = 16);

// The folder of `place` as it lies, loaded, checked and proven as candidate `candidate` (from
// 1) of `seed`, nothing written; a failure writes its line on `log` and gives nothing.
std::optional<ProvenDungeon> reuseDungeonFolder(std::uint64_t seed, const DungeonBuildPlace& place,
                                                int candidate, std::ostream& log);

// Writes `bytes` to `path` through a temporary file beside it, renamed into place. False when
// either step fails (the temporary file is removed).
bool writeFileAtomically(const std::string& path, const std::string& bytes);
