// Whole-file replacement through a synced temporary file and a rename.
#include "app/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Writes all of `text` to `fd`, through short writes and interruptions.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> replaceFileWhole(const std::string& path, const std::string& text,
                                            const std::function<void()>& beforeRename) {
    std::error_code error;
    std::filesystem::path file(path);
    // Renaming over a link would put a plain file in its place and cut the link (a player's
    // settings kept with the rest of their configuration elsewhere).
    if (std::filesystem::is_symlink(file, error)) {
        file = std::filesystem::weakly_canonical(file, error);
        if (error) return "the link cannot be followed: " + error.message();
    }
    const std::filesystem::path folderPath =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::filesystem::create_directories(folderPath, error);
    if (error) return "its folder cannot be made: " + error.message();

    mode_t mode = 0644;
    struct stat old {};
    if (::stat(file.c_str(), &old) == 0) mode = old.st_mode & 0777;

    // One fixed name: a temporary file left by a killed game is simply overwritten next time.
    const std::string temporary = file.string() + ".new";
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return std::string(std::strerror(errno));
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int why = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return std::string(std::strerror(why));
    }
    if (beforeRename) beforeRename();
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        return std::string(std::strerror(renameError));
    }
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return std::nullopt;
}
