// The player's best time: the fastest finished run, kept in milliseconds in
// $XDG_DATA_HOME/umbravault/records.ini ($HOME/.local/share/umbravault/records.ini when
// XDG_DATA_HOME is unset, empty or not absolute) as
//   [best]
//   time_ms = <whole milliseconds>
// It is read once at start-up and written only when a run ends, always by replacing the file
// whole: the new content goes to a temporary file in the same folder, is flushed to the disk,
// and is then renamed over the old file, so a crash or a kill at any moment leaves either the
// old record or the new one, never a torn file. Nothing about this file stops the game: a record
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

// Replaces the file at `path` with a record of `milliseconds`, making its folder first when it is
// missing. `beforeRename` runs after the temporary file is on the disk and before the rename
// (tests stop the process there). Returns false after printing
//   Could not keep the best time in '<path>' (<why>).
bool writeBestTime(const std::string& path, std::int64_t milliseconds,
                   const std::function<void()>& beforeRename = {});

// The longest time a record may hold: about 31 years.
inline constexpr std::int64_t longestRecord = 1'000'000'000'000;
