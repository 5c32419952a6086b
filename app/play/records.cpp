// The best-time file: read at start-up, replaced whole when a run ends.
#include "app/play/records.h"

#include <INIReader.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "app/files/ini_file.h"
#include "app/files/replace_file.h"
#include "app/files/xdg_dirs.h"
#include "io/read_limits.h"

namespace {

void unreadable(const std::string& path, const std::string& why) {
    std::cout << "Could not read the best time from '" << path << "' (" << why
              << "); starting without one." << std::endl;
}

RecordOutcome unwritable(const std::string& path, const std::string& why) {
    std::cout << "Could not keep the best time in '" << path << "' (" << why << ")." << std::endl;
    return RecordOutcome::failed;
}

// The time in the file at `path`; nullopt with `why` empty when there is no file, with `why`
// saying what is wrong otherwise.
std::optional<std::int64_t> parseRecord(const std::string& path, std::string& why) {
    why.clear();
    ReadableFile::Refusal refusal = ReadableFile::Refusal::none;
    std::string reason;
    const std::optional<INIReader> read = readIniFile(path, readLimit::records, &refusal, &reason);
    if (!read) {
        switch (refusal) {
            case ReadableFile::Refusal::missing:
                return std::nullopt;
            case ReadableFile::Refusal::notRegular:
                why = "not a file";
                break;
            default:
                why = reason;
                break;
        }
        return std::nullopt;
    }
    const INIReader& reader = *read;
    if (reader.ParseError() > 0) {
        why = "malformed at line " + std::to_string(reader.ParseError());
        return std::nullopt;
    }
    if (!reader.HasValue("best", "time_ms")) {
        why = "no [best] time_ms";
        return std::nullopt;
    }
    const std::string text = reader.Get("best", "time_ms", "");
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || value < 0 || value > longestRecord) {
        why = "time_ms = " + text + " is not a whole number of milliseconds from 0 to " +
              std::to_string(longestRecord);
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string recordsPath() {
    const std::string base = xdgBaseDir("XDG_DATA_HOME", ".local/share");
    return base.empty() ? "" : base + "/umbravault/records.ini";
}

std::optional<std::int64_t> readBestTime(const std::string& path) {
    std::string why;
    const std::optional<std::int64_t> best = parseRecord(path, why);
    if (!why.empty()) unreadable(path, why);
    return best;
}

RecordOutcome writeBestRun(const std::string& path, std::int64_t milliseconds,
                           const std::string& ghostPath, const std::string& ghostBytes,
                           const std::function<void()>& beforeRename) {
    if (path.empty()) return unwritable(path, "no home folder");
    StagedFile record;
    const std::string failure = record.stage(
        path, "[best]\ntime_ms = " + std::to_string(milliseconds) + "\n", permissionsOf(path));
    if (!failure.empty()) return unwritable(path, failure);
    StagedFile ghost;
    const bool withGhost = !ghostPath.empty();
    const std::string ghostFailure =
        withGhost ? ghost.stage(ghostPath, ghostBytes, permissionsOf(ghostPath)) : "";
    if (!ghostFailure.empty()) {
        std::cout << "Could not keep the best run's ghost in '" << ghostPath << "' ("
                  << ghostFailure << ")." << std::endl;
    }
    if (beforeRename) beforeRename();

    // Another game may have kept a better time since this one read the file at its start.
    const FolderLock lock(folderOf(path));
    // Whoever holds it that long is no game taking its turn; the staged files go.
    if (lock.busy()) return unwritable(path, "another program holds its folder's lock");
    std::string why;
    const std::optional<std::int64_t> onDisk = parseRecord(path, why);
    if (onDisk && *onDisk <= milliseconds) {
        std::cout << "Kept the better time another game wrote to '" << path << "' (" << *onDisk
                  << " ms)." << std::endl;
        return RecordOutcome::betterKept;
    }
    // The ghost goes first: a game killed between the two renames leaves a ghost whose time is
    // not the record's, which the reader refuses, never a record whose ghost is another run's.
    if (withGhost && ghostFailure.empty()) {
        const std::string renameFailure = ghost.commit();
        if (!renameFailure.empty()) {
            std::cout << "Could not keep the best run's ghost in '" << ghostPath << "' ("
                      << renameFailure << ")." << std::endl;
        }
    }
    const std::string renameFailure = record.commit();
    if (!renameFailure.empty()) return unwritable(path, renameFailure);
    return RecordOutcome::written;
}

bool writeBestTime(const std::string& path, std::int64_t milliseconds,
                   const std::function<void()>& beforeRename) {
    return writeBestRun(path, milliseconds, "", "", beforeRename) != RecordOutcome::failed;
}
