// The player's best times, one per level, and the levels played last: kept in
// $XDG_DATA_HOME/umbravault/records.ini ($HOME/.local/share/umbravault/records.ini when
// XDG_DATA_HOME is unset, empty or not absolute) as
//   [best]
//   time_ms = <whole milliseconds>
//
//   [level <the level's hash, 16 hex digits>]
//   name = <what the settings call it>
//   title = <what the menu and the end screen show>
//   time_ms = <whole milliseconds>
//   played = <its place in the order of play: the last level played has the highest>
// The shipped dungeon (the level named "vault") keeps its best time in [best], as every version
// before levels had their own did, so an older file stays the vault's record and an older game
// still reads it; every other level has a section of its own, found by the hash of its scene
// files (app/play/ghost_file.h). A section without time_ms is a level played and never finished.
//
// The file is written only off the frame (app/files/file_jobs.h), always by replacing it whole
// (app/files/replace_file.h), so a crash or a kill at any moment leaves either the old file or
// the new, never a torn one. Two games may run at once: just before the rename the file is read
// again under the folder's lock, and what another game wrote there meanwhile stays: a better time
// of the same level, and every other level's entry, which the new file is made from again. The
// best run's ghost (app/play/ghost_file.h) is replaced in the same step, before the record.
// Nothing about this file stops the game: a file that cannot be read or makes no sense is
// reported with one line naming it and counts as no records; a folder that cannot be made or
// written costs one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The name of the shipped dungeon, whose best time is [best].
inline constexpr const char* vaultLevelName = "vault";

// A level as its records know it: found by `hash`, with its name and title kept beside its time
// for the lists that show it. Text that would not read back as it was written (a line break, a
// control character, spaces at its ends, an inline comment) is not stored.
struct LevelRecordKey {
    std::uint64_t hash = 0;  // levelHash of its scene files; not used for the vault
    std::string name = vaultLevelName;
    std::string title;
    bool isVault() const { return name == vaultLevelName; }
};

// The records file of this account; empty when neither variable gives a place.
std::string recordsPath();

// The best time of `level` in `path`, in milliseconds; nullopt when there is none. A missing
// file is no record and prints nothing; a file that gives no usable records, or a time of this
// level that makes no sense, prints
//   Could not read the best time from '<path>' (<why>); starting without one.
std::optional<std::int64_t> readBestTime(const std::string& path, const LevelRecordKey& level);
// The vault's: readBestTime with the vault's key.
std::optional<std::int64_t> readBestTime(const std::string& path);

enum class RecordOutcome {
    written,     // the file holds the new time (and the ghost its run)
    betterKept,  // the file held an equal or better time, written by another game: both stay
    failed,      // the record could not be written: its line was printed
};

// Replaces the file at `path` with one that keeps `milliseconds` as the best time of `level`
// and every other level's entry as the file holds it at the rename, making its folder first when
// it is missing (0700), unless the file holds an equal or better time of `level` by now; with a
// `ghostPath`, the file there gets `ghostBytes` in the same step, renamed into place just before
// the record. A ghost that cannot be written costs the line
//   Could not keep the best run's ghost in '<ghostPath>' (<why>).
// and the record is kept all the same. `beforeRename` runs after the temporary files are on the
// disk and before the lock and the renames (tests stop the process there, or write as another
// game). A better time on the disk prints
//   Kept the better time another game wrote to '<path>' (<ms> ms).
// A record that cannot be written prints
//   Could not keep the best time in '<path>' (<why>).
// and so does a folder whose lock another process holds for longer than folderLockWait
// (app/files/replace_file.h), with "another program holds its folder's lock": the write is given
// up and both files stay as they were. Each file keeps its permissions; a new one gets 0666 less
// the umask. A level's first entry is also its latest play (notePlayed).
RecordOutcome writeBestRun(const std::string& path, const LevelRecordKey& level,
                           std::int64_t milliseconds, const std::string& ghostPath,
                           const std::string& ghostBytes,
                           const std::function<void()>& beforeRename = {});
// The vault's: writeBestRun with the vault's key.
RecordOutcome writeBestRun(const std::string& path, std::int64_t milliseconds,
                           const std::string& ghostPath, const std::string& ghostBytes,
                           const std::function<void()>& beforeRename = {});
// writeBestRun without a ghost; false when it failed.
bool writeBestTime(const std::string& path, const LevelRecordKey& level, std::int64_t milliseconds,
                   const std::function<void()>& beforeRename = {});
bool writeBestTime(const std::string& path, std::int64_t milliseconds,
                   const std::function<void()>& beforeRename = {});

// How many of the levels played last the records keep and list.
inline constexpr std::size_t recentLevelCount = 10;

// Notes `level` as the one played last, in the same way as writeBestRun writes (under the lock,
// every other entry kept), with its name and title as given now. Levels never finished that fall
// out of the last recentLevelCount played are forgotten; a best time is never. The vault is not
// noted: nothing is written. A file that cannot be written prints
//   Could not keep the levels played in '<path>' (<why>).
// and gives false.
bool notePlayed(const std::string& path, const LevelRecordKey& level,
                const std::function<void()>& beforeRename = {});

// A level of the list of the levels played last.
struct RecentLevel {
    std::uint64_t hash = 0;
    std::string name;
    std::string title;  // the name when none was stored
    std::optional<std::int64_t> bestTime;
};
// The levels other than the vault played last, the latest first, at most `count`; only levels
// with a name, which is what the settings choose a level by. Prints nothing: a file that cannot
// be read lists none.
std::vector<RecentLevel> recentLevels(const std::string& path,
                                      std::size_t count = recentLevelCount);

// The longest time a record may hold: about 31 years.
inline constexpr std::int64_t longestRecord = 1'000'000'000'000;
