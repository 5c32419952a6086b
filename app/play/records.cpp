// The best-times file: read when a level starts, replaced whole when a run ends or a level is
// played, keeping every level's entry.
#include "app/play/records.h"

#include <INIReader.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>

#include "app/files/ini_file.h"
#include "app/files/replace_file.h"
#include "app/files/xdg_dirs.h"
#include "io/read_limits.h"
#include "io/readable_file.h"

namespace {

constexpr const char* vaultSection = "best";
constexpr const char* levelSectionPrefix = "level ";

// Reads and writes the one number kept as the best time, and prints a line when that fails.
// readBestTime checks the file's kind, its syntax, the entry and its value in turn, and each
// failure ends in nullopt. writeBestTime builds the whole text and hands it to replaceFileWhole,
// passing any reason it returns to the printed line.
void unreadable(const std::string& path, const std::string& why) {
    std::cout << "Could not read the best time from '" << path << "' (" << why
              << "); starting without one." << std::endl;
}

RecordOutcome unwritable(const std::string& path, const std::string& why) {
    std::cout << "Could not keep the best time in '" << path << "' (" << why << ")." << std::endl;
    return RecordOutcome::failed;
}

std::string hexOf(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The hash of a section "level <16 hex digits>" (in any case, as inih keys sections).
std::optional<std::uint64_t> levelOfSection(const std::string& section) {
    const std::size_t prefix = std::char_traits<char>::length(levelSectionPrefix);
    if (section.size() != prefix + 16) return std::nullopt;
    for (std::size_t i = 0; i < prefix; ++i) {
        if (std::tolower(static_cast<unsigned char>(section[i])) != levelSectionPrefix[i]) {
            return std::nullopt;
        }
    }
    std::uint64_t hash = 0;
    for (std::size_t i = prefix; i < section.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(section[i])));
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return std::nullopt;
        hash = hash << 4 | std::uint64_t(digit);
    }
    return hash;
}

// `text` as a value of the file when it reads back as itself, else empty.
std::string storable(const std::string& text) {
    if (text.empty() || text.size() > 200) return "";
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) return "";
    }
    const INIReader back = iniFromBytes("[s]\nv = " + text + "\n");
    return back.ParseError() == 0 && back.Get("s", "v", "") == text ? text : "";
}

// A time of the file, or why it is none.
std::optional<std::int64_t> timeOf(const std::string& text, std::string& why) {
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

struct LevelEntry {
    std::uint64_t hash = 0;
    std::string name;
    std::string title;
    std::optional<std::int64_t> time;
    std::uint64_t played = 0;  // 0: never noted
    std::string fault;         // why its time is none
};

// What a records file holds, in the order it holds it.
struct Records {
    std::optional<std::int64_t> vault;
    std::string vaultFault;
    std::vector<LevelEntry> levels;

    LevelEntry* find(std::uint64_t hash) {
        for (LevelEntry& entry : levels) {
            if (entry.hash == hash) return &entry;
        }
        return nullptr;
    }
    std::uint64_t latestPlayed() const {
        std::uint64_t latest = 0;
        for (const LevelEntry& entry : levels) latest = std::max(latest, entry.played);
        return latest;
    }
};

// The file's bytes as they are now; nullopt when there is no file, with `why` empty, or when it
// cannot be read, with `why` saying so.
std::optional<std::string> bytesOf(const std::string& path, std::string& why) {
    why.clear();
    ReadableFile file = ReadableFile::open(path, readLimit::records);
    std::optional<std::string> bytes = file.readAll();
    if (bytes) return bytes;
    switch (file.refusal()) {
        case ReadableFile::Refusal::missing:
            break;
        case ReadableFile::Refusal::notRegular:
            why = "not a file";
            break;
        default:
            why = file.reason();
            break;
    }
    return std::nullopt;
}

// The records in `bytes`; nothing, with `why`, when they give none at all.
std::optional<Records> parseRecords(const std::string& bytes, std::string& why) {
    std::vector<IniEntry> entries;
    const int error = iniEntries(bytes, entries);
    if (error > 0) {
        why = "malformed at line " + std::to_string(error);
        return std::nullopt;
    }
    // A key given twice, or continued on the next line, reads as its values joined by line
    // breaks, as INIReader reads it: never a number.
    std::optional<std::string> vaultTime;
    struct Values {
        std::uint64_t hash;
        std::map<std::string, std::string> keys;
    };
    std::vector<Values> levels;
    const auto add = [](std::optional<std::string>& to, const std::string& value) {
        to = to ? *to + "\n" + value : value;
    };
    for (const IniEntry& e : entries) {
        std::string key = e.key;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        std::string section = e.section;
        std::transform(section.begin(), section.end(), section.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (section == vaultSection) {
            if (key == "time_ms") add(vaultTime, e.value);
            continue;
        }
        const std::optional<std::uint64_t> hash = levelOfSection(section);
        if (!hash) continue;  // nothing of this game's
        auto at = std::find_if(levels.begin(), levels.end(),
                               [&](const Values& v) { return v.hash == *hash; });
        if (at == levels.end()) at = levels.insert(levels.end(), Values{*hash, {}});
        auto value = at->keys.find(key);
        if (value == at->keys.end()) {
            at->keys.emplace(key, e.value);
        } else {
            value->second += "\n" + e.value;
        }
    }
    if (!vaultTime && levels.empty()) {
        why = "no [best] time_ms";
        return std::nullopt;
    }
    Records records;
    if (vaultTime) records.vault = timeOf(*vaultTime, records.vaultFault);
    for (const Values& v : levels) {
        LevelEntry entry;
        entry.hash = v.hash;
        const auto get = [&v](const char* key) {
            const auto at = v.keys.find(key);
            return at != v.keys.end() ? at->second : std::string();
        };
        entry.name = storable(get("name"));
        entry.title = storable(get("title"));
        if (v.keys.count("time_ms") != 0) {
            std::string fault;
            entry.time = timeOf(get("time_ms"), fault);
            if (!fault.empty()) entry.fault = "[level " + hexOf(v.hash) + "] " + fault;
        }
        const std::string played = get("played");
        char* end = nullptr;
        errno = 0;
        const unsigned long long order = std::strtoull(played.c_str(), &end, 10);
        if (!played.empty() && *end == '\0' && errno == 0 && played[0] != '-') entry.played = order;
        records.levels.push_back(std::move(entry));
    }
    return records;
}

// The records at `path` as the next write builds on them: none from a file that gives none, as
// the old file's own writer replaced it.
Records recordsToKeep(const std::optional<std::string>& bytes) {
    std::string why;
    return bytes ? parseRecords(*bytes, why).value_or(Records()) : Records();
}

std::string textOf(const Records& records) {
    std::string text;
    if (records.vault) text += "[best]\ntime_ms = " + std::to_string(*records.vault) + "\n";
    for (const LevelEntry& entry : records.levels) {
        if (!text.empty()) text += "\n";
        text += "[level " + hexOf(entry.hash) + "]\n";
        if (!entry.name.empty()) text += "name = " + entry.name + "\n";
        if (!entry.title.empty()) text += "title = " + entry.title + "\n";
        if (entry.time) text += "time_ms = " + std::to_string(*entry.time) + "\n";
        if (entry.played != 0) text += "played = " + std::to_string(entry.played) + "\n";
    }
    return text;
}

// The entry of `level` in `records`, made when there is none, its text as the game gives it now.
LevelEntry& entryOf(Records& records, const LevelRecordKey& level) {
    LevelEntry* entry = records.find(level.hash);
    if (entry == nullptr) {
        LevelEntry made;
        made.hash = level.hash;
        made.played = records.latestPlayed() + 1;
        records.levels.push_back(made);
        entry = &records.levels.back();
    }
    const std::string name = storable(level.name);
    const std::string title = storable(level.title);
    if (!name.empty()) entry->name = name;
    if (!title.empty()) entry->title = title;
    return *entry;
}

// One change to the records, made on what the file holds: false when it is not to be written
// (`kept` then holds the better time on the disk).
using Change = std::function<bool(Records& records, std::optional<std::int64_t>& kept)>;

// Replaces the records file with `change` made on what it holds at the rename (and the ghost
// before it, when there is one); `failed` words the line of a failure.
RecordOutcome replaceRecords(const std::string& path, const Change& change,
                             const std::string& ghostPath, const std::string& ghostBytes,
                             const std::function<void()>& beforeRename,
                             const std::function<RecordOutcome(const std::string&)>& failed) {
    if (path.empty()) return failed("no home folder");
    std::string why;
    const std::optional<std::string> before = bytesOf(path, why);
    Records records = recordsToKeep(before);
    std::optional<std::int64_t> kept;
    bool wanted = change(records, kept);
    StagedFile record;
    std::string failure = record.stage(path, textOf(records), permissionsOf(path));
    if (!failure.empty()) return failed(failure);
    StagedFile ghost;
    const bool withGhost = !ghostPath.empty();
    const std::string ghostFailure =
        withGhost ? ghost.stage(ghostPath, ghostBytes, permissionsOf(ghostPath)) : "";
    if (!ghostFailure.empty()) {
        std::cout << "Could not keep the best run's ghost in '" << ghostPath << "' ("
                  << ghostFailure << ")." << std::endl;
    }
    if (beforeRename) beforeRename();

    // Another game may have written the file since it was read above.
    const FolderLock lock(folderOf(path));
    // Whoever holds it that long is no game taking its turn; the staged files go.
    if (lock.busy()) return failed("another program holds its folder's lock");
    const std::optional<std::string> now = bytesOf(path, why);
    if (now != before) {
        records = recordsToKeep(now);
        kept.reset();
        wanted = change(records, kept);
        if (wanted) {
            StagedFile again;
            failure = again.stage(path, textOf(records), permissionsOf(path));
            if (!failure.empty()) return failed(failure);
            record = std::move(again);
        }
    }
    if (!wanted) {
        if (kept) {
            std::cout << "Kept the better time another game wrote to '" << path << "' (" << *kept
                      << " ms)." << std::endl;
        }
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
    if (!renameFailure.empty()) return failed(renameFailure);
    return RecordOutcome::written;
}

}  // namespace

std::string recordsPath() {
    const std::string base = xdgBaseDir("XDG_DATA_HOME", ".local/share");
    return base.empty() ? "" : base + "/umbravault/records.ini";
}

std::optional<std::int64_t> readBestTime(const std::string& path, const LevelRecordKey& level) {
    std::string why;
    const std::optional<std::string> bytes = bytesOf(path, why);
    if (!bytes) {
        if (!why.empty()) unreadable(path, why);
        return std::nullopt;
    }
    std::optional<Records> records = parseRecords(*bytes, why);
    if (!records) {
        unreadable(path, why);
        return std::nullopt;
    }
    if (level.isVault()) {
        if (!records->vaultFault.empty()) unreadable(path, records->vaultFault);
        return records->vault;
    }
    const LevelEntry* entry = records->find(level.hash);
    if (entry == nullptr) return std::nullopt;
    if (!entry->fault.empty()) unreadable(path, entry->fault);
    return entry->time;
}

std::optional<std::int64_t> readBestTime(const std::string& path) {
    return readBestTime(path, LevelRecordKey());
}

RecordOutcome writeBestRun(const std::string& path, const LevelRecordKey& level,
                           std::int64_t milliseconds, const std::string& ghostPath,
                           const std::string& ghostBytes,
                           const std::function<void()>& beforeRename) {
    const Change better = [&](Records& records, std::optional<std::int64_t>& kept) {
        std::optional<std::int64_t>& time =
            level.isVault() ? records.vault : entryOf(records, level).time;
        if (time && *time <= milliseconds) {
            kept = time;
            return false;
        }
        time = milliseconds;
        return true;
    };
    return replaceRecords(path, better, ghostPath, ghostBytes, beforeRename,
                          [&path](const std::string& why) { return unwritable(path, why); });
}

RecordOutcome writeBestRun(const std::string& path, std::int64_t milliseconds,
                           const std::string& ghostPath, const std::string& ghostBytes,
                           const std::function<void()>& beforeRename) {
    return writeBestRun(path, LevelRecordKey(), milliseconds, ghostPath, ghostBytes, beforeRename);
}

bool writeBestTime(const std::string& path, const LevelRecordKey& level, std::int64_t milliseconds,
                   const std::function<void()>& beforeRename) {
    return writeBestRun(path, level, milliseconds, "", "", beforeRename) != RecordOutcome::failed;
}

bool writeBestTime(const std::string& path, std::int64_t milliseconds,
                   const std::function<void()>& beforeRename) {
    return writeBestTime(path, LevelRecordKey(), milliseconds, beforeRename);
}

bool notePlayed(const std::string& path, const LevelRecordKey& level,
                const std::function<void()>& beforeRename) {
    if (level.isVault()) return true;
    const Change played = [&level](Records& records, std::optional<std::int64_t>&) {
        const std::uint64_t latest = records.latestPlayed();
        LevelEntry& entry = entryOf(records, level);
        entry.played = latest + 1;
        // The levels never finished, latest first: those past the list are forgotten.
        std::vector<const LevelEntry*> unfinished;
        for (const LevelEntry& e : records.levels) {
            if (!e.time && e.fault.empty()) unfinished.push_back(&e);
        }
        std::sort(unfinished.begin(), unfinished.end(),
                  [](const LevelEntry* a, const LevelEntry* b) { return a->played > b->played; });
        std::vector<std::uint64_t> forgotten;
        for (std::size_t i = recentLevelCount; i < unfinished.size(); ++i) {
            forgotten.push_back(unfinished[i]->hash);
        }
        records.levels.erase(std::remove_if(records.levels.begin(), records.levels.end(),
                                            [&](const LevelEntry& e) {
                                                return std::find(forgotten.begin(), forgotten.end(),
                                                                 e.hash) != forgotten.end();
                                            }),
                             records.levels.end());
        return true;
    };
    const RecordOutcome outcome =
        replaceRecords(path, played, "", "", beforeRename, [&path](const std::string& why) {
            std::cout << "Could not keep the levels played in '" << path << "' (" << why << ")."
                      << std::endl;
            return RecordOutcome::failed;
        });
    return outcome == RecordOutcome::written;
}

std::vector<RecentLevel> recentLevels(const std::string& path, std::size_t count) {
    std::string why;
    const std::optional<std::string> bytes = bytesOf(path, why);
    if (!bytes) return {};
    std::optional<Records> records = parseRecords(*bytes, why);
    if (!records) return {};
    std::vector<const LevelEntry*> played;
    for (const LevelEntry& entry : records->levels) {
        if (!entry.name.empty() && entry.name != vaultLevelName) played.push_back(&entry);
    }
    // The latest first; levels never noted (0) last, in the file's order.
    std::stable_sort(played.begin(), played.end(), [](const LevelEntry* a, const LevelEntry* b) {
        return a->played > b->played;
    });
    std::vector<RecentLevel> list;
    for (const LevelEntry* entry : played) {
        if (list.size() == count) break;
        list.push_back({entry->hash, entry->name, entry->title.empty() ? entry->name : entry->title,
                        entry->time});
    }
    return list;
}
