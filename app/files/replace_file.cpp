// Replacing a player's file whole through a synced temporary file and a rename.
#include "app/files/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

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

}  // namespace

std::string folderOf(const std::string& path) {
    const std::filesystem::path file(path);
    return file.has_parent_path() ? file.parent_path().string() : ".";
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : destination(std::move(other.destination)), temporary(std::exchange(other.temporary, "")) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        if (!temporary.empty()) ::unlink(temporary.c_str());
        destination = std::move(other.destination);
        temporary = std::exchange(other.temporary, "");
    }
    return *this;
}

StagedFile::~StagedFile() {
    if (!temporary.empty()) ::unlink(temporary.c_str());
}

std::string StagedFile::stage(const std::string& path, const std::string& content, unsigned mode) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
    destination = path;
    std::error_code error;
    std::filesystem::create_directories(folderOf(path), error);
    if (error) return "its folder cannot be made: " + error.message();

    std::vector<char> name(path.begin(), path.end());
    const std::string suffix = ".new-XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    temporary = name.data();
    // mkstemp makes the file readable by its owner only; a player's file is an ordinary one.
    std::string failure = ::fchmod(fd, mode_t(mode)) == 0 ? "" : std::strerror(errno);
    if (failure.empty()) failure = writeAll(fd, content);
    if (failure.empty() && ::fsync(fd) != 0) failure = std::strerror(errno);
    if (::close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
    return failure;
}

std::string StagedFile::commit() {
    if (temporary.empty()) return "nothing staged";
    if (::rename(temporary.c_str(), destination.c_str()) != 0) {
        const std::string failure = std::strerror(errno);
        ::unlink(temporary.c_str());
        temporary.clear();
        return failure;
    }
    temporary.clear();
    // The rename itself is on the disk once the folder is.
    syncFolder(folderOf(destination));
    return "";
}

FolderLock::FolderLock(const std::string& folder) {
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // nothing to lock: the renames will say why the folder fails
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

FolderLock::~FolderLock() {
    if (fd >= 0) ::close(fd);  // closing the last descriptor releases the lock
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
    unsigned mode = 0644;
    struct stat old {};
    if (::stat(file.c_str(), &old) == 0) mode = old.st_mode & 0777;

    StagedFile staged;
    std::string failure = staged.stage(file.string(), text, mode);
    if (!failure.empty()) return failure;
    if (beforeRename) beforeRename();
    failure = staged.commit();
    if (!failure.empty()) return failure;
    return std::nullopt;
}
