// The player's best time: the fastest finished run, kept in milliseconds in
// $XDG_DATA_HOME/umbravault/records.ini ($HOME/.local/share/umbravault/records.ini when
// XDG_DATA_HOME is unset, empty or not absolute) as
//   [best]
//   time_ms = <whole milliseconds>
// It is read once at start-up and written only when a run ends, always by replacing the file
// whole (app/files/replace_file.h), so a crash or a kill at any moment leaves either the old
// record or the new one, never a torn file. Two games may run at once: just before the rename
// the file is read again under the folder's lock, and a better time another game kept there
// stays. The best run's ghost (app/play/ghost_file.h) is replaced in the same step, before the
// record. Nothing about this file stops the game: a record
// that cannot be read or makes no sense is reported with one line naming the file and counts as
// none; a folder that cannot be made or written costs one line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The records file of this account; empty when neither variable gives a place.
std::string recordsPath();

// The best time in `path`, in milliseconds; nullopt when there is none. A missing file is no
// record and prints nothing; anything else that gives no usable time prints
//   Could not read the best time from '<path>' (<why>); starting without one.
std::optional<std::int64_t> readBestTime(const std::string& path);

enum class RecordOutcome {
    written,     // the file holds the new time (and the ghost its run)
    betterKept,  // the file held an equal or better time, written by another game: both stay
    failed,      // the record could not be written: its line was printed
};

// Replaces the file at `path` with a record of `milliseconds`, making its folder first when it is
// missing (0700), unless the file holds an equal or better time by now; with a `ghostPath`, the
// file there gets `ghostBytes` in the same step, renamed into place just before the record. A ghost
// that cannot be written costs the line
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
// the umask.
RecordOutcome writeBestRun(const std::string& path, std::int64_t milliseconds,
                           const std::string& ghostPath, const std::string& ghostBytes,
                           const std::function<void()>& beforeRename = {});
// writeBestRun without a ghost; false when it failed.
bool writeBestTime(const std::string& path, std::int64_t milliseconds,
                   const std::function<void()>& beforeRename = {});

// The longest time a record may hold: about 31 years.
inline constexpr std::int64_t longestRecord = 1'000'000'000'000;
