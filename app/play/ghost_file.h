// The best run's ghost: where the player was at every simulation step of the fastest finished
// run of a level, kept beside the best-times file (app/play/records.h) in
// $XDG_DATA_HOME/umbravault/best-run.ghost for the vault and best-run-<hash>.ghost for another
// level, and replaced in the same step as the record, the ghost first.
//
// Why two files and the ghost first: the record stays the small text file players and older
// versions read, and the ghost carries the record's time in its header. A game killed between
// the two renames leaves a new ghost beside the old record; their times differ, so the reader
// refuses that ghost and the next best replaces both. The other order could leave a new record
// beside an old ghost with the same refusal, but the ghost first means the record, the one file
// that matters more, is never ahead of a ghost written after it.
//
// The format (docs/ghost.md): little-endian fixed-size fields, readable on any machine.
//   offset  size  field
//        0     4  magic "UVGH"
//        4     4  format version (u32), 1
//        8     4  game version (u32): major << 16 | minor << 8 | patch; informative only
//       12     8  level hash (u64): FNV-1a over the level's scene files (levelHash)
//       20     8  step length in seconds (f64)
//       28     8  the run's time in milliseconds (i64), as the best-times file holds it
//       36     4  sample count n (u32), at most one hour of steps
//       40  24 n  samples: eye x, y, z, yaw, pitch (f32 each), flags (u32: bit 0 key carried)
//  40+24n     4  steps taken when the key was taken (u32)
//  44+24n     4  steps taken when the door opened (u32), n
//  48+24n     8  checksum (u64): FNV-1a over every byte before it
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/play/records.h"

// The player after one simulation step.
struct GhostSample {
    glm::vec3 eye{0.0f};
    float yaw = 0.0f;
    float pitch = 0.0f;
    bool keyCarried = false;
    bool operator==(const GhostSample& other) const {
        return eye == other.eye && yaw == other.yaw && pitch == other.pitch &&
               keyCarried == other.keyCarried;
    }
};

// One recorded run: a sample after each of its steps, and its two splits in steps.
struct GhostRun {
    double stepLength = 1.0 / 60.0;
    std::int64_t timeMs = 0;  // the run clock's time, as the best-times file keeps it
    std::vector<GhostSample> samples;
    std::uint32_t keyStep = 0;   // steps taken when the key was taken
    std::uint32_t doorStep = 0;  // steps taken when the door opened: the run's last
};

inline constexpr std::uint32_t ghostFormatVersion = 1;
// A run longer than an hour is not recorded.
inline constexpr std::uint32_t longestGhostSamples = 60 * 60 * 60;
inline constexpr std::size_t ghostHeaderBytes = 40;
inline constexpr std::size_t ghostSampleBytes = 24;
inline constexpr std::size_t ghostTrailerBytes = 16;  // the splits and the checksum
inline constexpr std::size_t largestGhostBytes =
    ghostHeaderBytes + ghostSampleBytes * longestGhostSamples + ghostTrailerBytes;

// The game's version as the file stores it, from the version the build was given.
std::uint32_t gameVersionNumber();

// FNV-1a (64 bits) of `size` bytes, going on from `hash`.
std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t hash = 0xcbf29ce484222325ull);
// The level's hash: FNV-1a over each file's name and bytes, in order (a missing file counts by
// its name alone).
std::uint64_t levelHash(const std::vector<std::string>& files);

// The run in the file format.
std::string encodeGhost(const GhostRun& run, std::uint64_t level);

// The hashes a level's ghosts may carry: its files' hash now, with which new ghosts are written,
// and the hashes of earlier encodings of the same level, whose ghosts stay its own. A bare hash
// is a level known by that one.
struct LevelIdentity {
    LevelIdentity(std::uint64_t hash, std::vector<std::uint64_t> earlier = {})
        : hash(hash), earlier(std::move(earlier)) {}
    std::uint64_t hash;
    std::vector<std::uint64_t> earlier;
    bool accepts(std::uint64_t fileLevel) const;
};

// A decoded ghost, or why there is none.
struct GhostDecode {
    std::optional<GhostRun> run;
    std::string why;
};
// The run in `bytes` when they are a whole, sound ghost of the level `level` at `stepLength`.
GhostDecode decodeGhost(const std::string& bytes, const LevelIdentity& level, double stepLength);

// The vault's ghost file of this account; empty when neither variable gives a place.
std::string ghostPath();
// The ghost file of `level`: the vault's is ghostPath(), as it was before levels had their own;
// another level's lies beside it as best-run-<the level's hash, 16 hex digits>.ghost, named from
// the hash alone. Empty when neither variable gives a place.
std::string ghostPathFor(const LevelRecordKey& level);
// Whether `name` is the name of a ghost file ghostPathFor gives (the start-up's clean-up of
// temporary files left by a killed game looks for theirs).
bool isGhostFileName(const std::string& name);

// The ghost at `path` for this level and step length, recorded with the best time `bestTime`.
// A missing file is no ghost and prints nothing; anything else that gives no ghost prints
//   Could not use the ghost in '<path>' (<why>); racing without one.
// and leaves the file as it is.
std::optional<GhostRun> readGhost(const std::string& path, const LevelIdentity& level,
                                  double stepLength, std::optional<std::int64_t> bestTime);
