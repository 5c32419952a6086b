// Replacing a player's file whole, so a crash or a kill at any moment leaves the old content or
// the new, never a torn file: the new content goes to a temporary file with a name of its own in
// the same folder (two running games never share one), is synced, and is renamed over the old
// file; the folder is synced after the rename. Between staging and renaming, the caller holds the
// folder's lock (FolderLock) to look at what is there now and decide.
#pragma once

#include <functional>
#include <optional>
#include <string>

// A temporary file beside its destination, written and synced; removed when it is dropped
// without having been renamed into place.
class StagedFile {
public:
    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    ~StagedFile();

    // Makes `destination`'s folder when it is missing and writes `content` to a new temporary
    // file there. Returns the reason on failure (the folder cannot be made, a write or the sync
    // fails), empty on success.
    // The file gets the permission bits `mode`.
    std::string stage(const std::string& destination, const std::string& content,
                      unsigned mode = 0644);
    // Renames the staged file over its destination and syncs the folder. Returns the reason on
    // failure, empty on success.
    std::string commit();
    const std::string& temporaryPath() const { return temporary; }

private:
    std::string destination;
    std::string temporary;
};

// An exclusive advisory lock (flock) on a folder, held while the object lives: games that replace
// files in that folder take turns. Waits for a game holding it.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd = -1;
};

// The folder a file lives in ("." for a bare name).
std::string folderOf(const std::string& path);

// Replaces the file at `path` with `text` in one go (stage, then commit), making its folder first
// when it is missing. A path that is a symbolic link has the file it points at replaced, so the
// link stays (a player's settings kept with the rest of their configuration elsewhere). The new
// file keeps the old one's permissions (0644 when there was none). `beforeRename` runs after the
// temporary file is on the disk and before the rename (tests stop the process there). Returns
// nullopt when done, otherwise why not (a few words, such as "Permission denied").
std::optional<std::string> replaceFileWhole(const std::string& path, const std::string& text,
                                            const std::function<void()>& beforeRename = {});
