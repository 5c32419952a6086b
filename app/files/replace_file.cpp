// Replacing a player's file whole through a synced, locked temporary file and a rename; the
// game's folders; the folder lock; the clean-up of temporary files killed games left.
#include "app/files/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

namespace {

// Writes all of `text` to `fd`, through short writes and interruptions. Returns the reason on
// failure: a write that takes no bytes sets no errno, so it gets a reason of its own instead of
// whatever an earlier call left behind.
std::string writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::strerror(errno);
        if (n == 0) return "the disk took no bytes";
        done += size_t(n);
    }
    return "";
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

const std::string stagedInfix = ".new-";
constexpr size_t randomLength = 6;

// Six letters and digits from the kernel's random source (the clock and a counter when it has
// none to give), as mkstemp picks them.
std::string randomLetters() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned> counter{0};
    unsigned char bytes[randomLength];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
        auto mix = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   (std::uint64_t(::getpid()) << 32) ^ counter++;
        for (unsigned char& byte : bytes) {
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
            byte = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::string text;
    for (const unsigned char byte : bytes) text += letters[byte % 62];
    return text;
}

// Whether `name` still names the file open as `fd`.
bool namesFile(int fd, int folder, const char* name) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// The <name> of a temporary file name "<name>.new-XXXXXX"; empty when it is not one.
std::string stagedFor(const std::string& file) {
    const size_t tail = stagedInfix.size() + randomLength;
    if (file.size() <= tail ||
        file.compare(file.size() - tail, stagedInfix.size(), stagedInfix) != 0)
        return "";
    for (size_t i = file.size() - randomLength; i < file.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(file[i]))) return "";
    }
    return file.substr(0, file.size() - tail);
}

// Opens a file to lock it without writing to it: for reading, or for writing when it may not be
// read; never a link, never waiting on a device.
int openToLock(int folder, const char* name) {
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::openat(folder, name, O_RDONLY | flags);
    return fd >= 0 ? fd : ::openat(folder, name, O_WRONLY | flags);
}

}  // namespace

std::optional<unsigned> permissionsOf(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) != 0) return std::nullopt;
    return unsigned(existing.st_mode & 0777);
}

std::string folderOf(const std::string& path) {
    const std::filesystem::path file(path);
    return file.has_parent_path() ? file.parent_path().string() : ".";
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : destination(std::move(other.destination)),
      temporary(std::exchange(other.temporary, "")),
      fd(std::exchange(other.fd, -1)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        drop();
        destination = std::move(other.destination);
        temporary = std::exchange(other.temporary, "");
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

StagedFile::~StagedFile() {
    drop();
}

void StagedFile::drop() {
    // Removed while still locked, so no clean-up takes the name for a leftover in between.
    if (!temporary.empty()) ::unlink(temporary.c_str());
    if (fd >= 0) ::close(fd);
    temporary.clear();
    fd = -1;
}

std::string StagedFile::stage(const std::string& path, const std::string& content,
                              std::optional<unsigned> permissions) {
    return stage(
        path, [&content](int file) { return writeAll(file, content); }, permissions);
}

std::string StagedFile::stage(const std::string& path, const Writer& write,
                              std::optional<unsigned> permissions) {
    drop();
    destination = path;
    const std::string folder = folderOf(path);
    const std::string folderFailure = makeFolders(folder);
    if (!folderFailure.empty()) return "its folder cannot be made: " + folderFailure;
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const std::string name = path + stagedInfix + randomLetters();
        // 0666: open() takes the umask off, as for every file the player's programs make.
        const int file =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file < 0 && errno == EEXIST) continue;
        if (file < 0) {
            const std::string failure = std::strerror(errno);
            if (folderFd >= 0) ::close(folderFd);
            return failure;
        }
        // A start-up's clean-up that took the lock between the open and here removes the file
        // (or has removed it): start again under another name. Where the file system keeps no
        // locks, the file is written without one, and no clean-up can take it either.
        const bool locked = ::flock(file, LOCK_EX | LOCK_NB) == 0;
        if (!locked && errno == EWOULDBLOCK) {
            ::close(file);
            continue;
        }
        const std::string base = std::filesystem::path(name).filename().string();
        if (locked && folderFd >= 0 && !namesFile(file, folderFd, base.c_str())) {
            ::close(file);
            continue;
        }
        fd = file;
        temporary = name;
    }
    if (folderFd >= 0) ::close(folderFd);
    if (fd < 0) return "no free temporary name";

    std::string failure;
    if (permissions && ::fchmod(fd, mode_t(*permissions)) != 0) failure = std::strerror(errno);
    if (failure.empty()) failure = write(fd);
    if (failure.empty() && ::fsync(fd) != 0) failure = std::strerror(errno);
    if (!failure.empty()) drop();
    return failure;
}

std::string StagedFile::commit() {
    if (temporary.empty()) return "nothing staged";
    if (::rename(temporary.c_str(), destination.c_str()) != 0) {
        const std::string failure = std::strerror(errno);
        drop();
        return failure;
    }
    temporary.clear();
    drop();
    // The rename itself is on the disk once the folder is.
    syncFolder(folderOf(destination));
    return "";
}

int StagedFile::commitAsNew(const std::string& path) {
    if (temporary.empty()) return ENOENT;
    int failure = 0;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        failure = errno;
        // A file system without the no-replace rename: a hard link fails on a taken name too.
        if (failure == EINVAL || failure == ENOSYS) {
            failure = ::link(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
            if (failure == 0) ::unlink(temporary.c_str());
        }
        // Nor hard links (FAT): the name is looked at first; only two games saving a picture
        // of the same second there at the same moment could meet.
        if (failure == EPERM || failure == EOPNOTSUPP) {
            struct stat taken {};
            if (::lstat(path.c_str(), &taken) == 0) return EEXIST;
            failure = ::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
        }
    }
    if (failure != 0) return failure;
    temporary.clear();
    drop();
    syncFolder(folderOf(path));
    return 0;
}

FolderLock::FolderLock(const std::string& folder, std::chrono::milliseconds wait) {
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // nothing to lock: the renames will say why the folder fails
    // Polled rather than waited for: a blocking flock has no time limit.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return;  // a file system without locks: nothing to take turns on
        if (std::chrono::steady_clock::now() >= deadline) {
            stillHeld = true;
            return;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

FolderLock::~FolderLock() {
    if (fd >= 0) ::close(fd);  // closing the last descriptor releases the lock
}

void removeStaleStagedFiles(const std::string& folder,
                            const std::function<bool(const std::string& name)>& ours) {
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return;
    DIR* entries = ::fdopendir(folderFd);
    if (entries == nullptr) {
        ::close(folderFd);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        const std::string file = stagedFor(name);
        if (file.empty() || !ours(file)) continue;
        const int fd = openToLock(folderFd, name.c_str());
        if (fd < 0) continue;
        struct stat opened {};
        // The lock taken means its writer has ended; the name still naming the locked file means
        // it was not renamed into place meanwhile.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && namesFile(fd, folderFd, name.c_str())) {
            ::unlinkat(folderFd, name.c_str(), 0);
        }
        ::close(fd);
    }
    ::closedir(entries);  // closes folderFd too
}

void removeStaleStagedFilesOf(const std::string& path) {
    std::error_code error;
    std::filesystem::path file(path);
    if (std::filesystem::is_symlink(file, error)) {
        file = std::filesystem::weakly_canonical(file, error);
        if (error) return;
    }
    const std::string name = file.filename().string();
    removeStaleStagedFiles(folderOf(file.string()),
                           [&name](const std::string& staged) { return staged == name; });
}

std::optional<std::string> replaceFileWhole(const std::string& path, const std::string& text,
                                            const std::function<void()>& beforeRename) {
    std::error_code error;
    std::filesystem::path file(path);
    // Renaming over a link would put a plain file in its place and cut the link.
    if (std::filesystem::is_symlink(file, error)) {
        file = std::filesystem::weakly_canonical(file, error);
        if (error) return "the link cannot be followed: " + error.message();
    }
    StagedFile staged;
    std::string failure = staged.stage(file.string(), text, permissionsOf(file.string()));
    if (!failure.empty()) return failure;
    if (beforeRename) beforeRename();
    failure = staged.commit();
    if (!failure.empty()) return failure;
    return std::nullopt;
}
