// Replacing a player's file whole, so a crash or a kill at any moment leaves the old content or
// the new, never a torn file: the new content goes to a temporary file with a name of its own in
// the same folder (two running games never share one), is synced, and is renamed over the old
// file; the folder is synced after the rename. Between staging and renaming, the caller holds the
// folder's lock (FolderLock) to look at what is there now and decide.
//
// A temporary file is named "<file>.new-XXXXXX" (six random letters and digits) and is created by
// open() with 0666, so it gets what the umask leaves, as any file the player's programs make;
// one that replaces an existing file takes that file's permissions instead. Folders the game
// makes are 0700, as the XDG base-directory rules ask: no other account can open them.
//
// Its writer holds an exclusive lock (flock) on the temporary file from the moment it exists
// until it is renamed into place or removed. A game killed in between leaves the file behind
// with no lock on it, so at start the game removes every temporary file of its own names that
// it can lock (removeStaleStagedFiles): a lock is held exactly as long as its process lives, on
// every machine that shares the folder. A process id in the name could not tell as much: two
// games in different pid namespaces (a container, a sandbox) or on two machines sharing a home
// folder over NFS see different ids, and an id is used again once its process has ended.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "io/folders.h"

// The permission bits of the file at `path` (following a link); nullopt when there is none.
std::optional<unsigned> permissionsOf(const std::string& path);

// A temporary file beside its destination, written, synced and locked; removed when it is
// dropped without having been renamed into place.
class StagedFile {
public:
    // Writes the content to `fd`; returns the reason on failure, empty on success.
    using Writer = std::function<std::string(int fd)>;

    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    ~StagedFile();

    // Makes `destination`'s folder when it is missing (makeFolders) and writes `content` to a new
    // temporary file there. The file gets `permissions` when given, otherwise 0666 less the
    // umask. Returns the reason on failure (the folder cannot be made, a write or the sync
    // fails), empty on success.
    std::string stage(const std::string& destination, const std::string& content,
                      std::optional<unsigned> permissions = std::nullopt);
    // The same with the content written by `write`.
    std::string stage(const std::string& destination, const Writer& write,
                      std::optional<unsigned> permissions = std::nullopt);
    // Renames the staged file over its destination and syncs the folder. Returns the reason on
    // failure, empty on success; the staged file is gone either way.
    std::string commit();
    // Renames the staged file to `path` (in the same folder) only when nothing has that name yet,
    // and syncs the folder. Returns 0 when done, EEXIST when the name is taken (the file stays
    // staged, for another name), or the error that stopped it.
    int commitAsNew(const std::string& path);
    const std::string& temporaryPath() const { return temporary; }

private:
    void drop();

    std::string destination;
    std::string temporary;
    int fd = -1;  // open, and locked, while the file is staged
};

// The longest a write waits for a folder's lock before it gives up: another game holds it for
// a few renames and syncs; someone holding it longer must not hold up the file worker, and the
// exit that waits for it.
inline constexpr std::chrono::milliseconds folderLockWait{2000};

// An exclusive advisory lock (flock) on a folder, held while the object lives: games that replace
// files in that folder take turns. Waits up to `wait` for a process holding it.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder, std::chrono::milliseconds wait = folderLockWait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Another process held the lock for the whole wait: the write is to be given up.
    bool busy() const { return stillHeld; }

private:
    int fd = -1;
    bool stillHeld = false;
};

// The folder a file lives in ("." for a bare name).
std::string folderOf(const std::string& path);

// Removes the temporary files ("<name>.new-XXXXXX") in `folder` whose <name> `ours` accepts and
// that no running game is writing: regular files on which the writer's lock can be taken. Links,
// folders, other names and files that cannot be opened are left alone; nothing is printed.
void removeStaleStagedFiles(const std::string& folder,
                            const std::function<bool(const std::string& name)>& ours);
// The same for the temporary files of the one file at `path` (replaceFileWhole's: beside the
// file a link points at, when `path` is a link).
void removeStaleStagedFilesOf(const std::string& path);

// Replaces the file at `path` with `text` in one go (stage, then commit), making its folder first
// when it is missing. A path that is a symbolic link has the file it points at replaced, so the
// link stays (a player's settings kept with the rest of their configuration elsewhere). The new
// file keeps the old one's permissions (0666 less the umask when there was none). `beforeRename`
// runs after the temporary file is on the disk and before the rename (tests stop the process
// there). Returns nullopt when done, otherwise why not (a few words, such as "Permission
// denied").
std::optional<std::string> replaceFileWhole(const std::string& path, const std::string& text,
                                            const std::function<void()>& beforeRename = {});
