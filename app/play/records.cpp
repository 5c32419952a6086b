// The best-time file: read at start-up, replaced whole when a run ends.
#include "app/play/records.h"

#include <INIReader.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/files/xdg_dirs.h"

namespace {

void unreadable(const std::string& path, const std::string& why) {
    std::cout << "Could not read the best time from '" << path << "' (" << why
              << "); starting without one." << std::endl;
}

bool unwritable(const std::string& path, const std::string& why) {
    std::cout << "Could not keep the best time in '" << path << "' (" << why << ")." << std::endl;
    return false;
}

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

std::string recordsPath() {
    const std::string base = xdgBaseDir("XDG_DATA_HOME", ".local/share");
    return base.empty() ? "" : base + "/umbravault/records.ini";
}

std::optional<std::int64_t> readBestTime(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    if (status.type() != std::filesystem::file_type::regular) {
        unreadable(path, "not a file");
        return std::nullopt;
    }
    const INIReader reader(path);
    if (reader.ParseError() < 0) {
        unreadable(path, "cannot be opened");
        return std::nullopt;
    }
    if (reader.ParseError() > 0) {
        unreadable(path, "malformed at line " + std::to_string(reader.ParseError()));
        return std::nullopt;
    }
    if (!reader.HasValue("best", "time_ms")) {
        unreadable(path, "no [best] time_ms");
        return std::nullopt;
    }
    const std::string text = reader.Get("best", "time_ms", "");
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || value < 0 || value > longestRecord) {
        unreadable(path, "time_ms = " + text + " is not a whole number of milliseconds from 0 to " +
                             std::to_string(longestRecord));
        return std::nullopt;
    }
    return value;
}

bool writeBestTime(const std::string& path, std::int64_t milliseconds,
                   const std::function<void()>& beforeRename) {
    if (path.empty()) return unwritable(path, "no home folder");
    const std::filesystem::path file(path);
    const std::filesystem::path folderPath =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::create_directories(folderPath, error);
    if (error) return unwritable(path, "its folder cannot be made: " + error.message());

    // One fixed name: a temporary file left by a killed game is simply overwritten next time.
    const std::string temporary = path + ".new";
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return unwritable(path, std::strerror(errno));
    const std::string text = "[best]\ntime_ms = " + std::to_string(milliseconds) + "\n";
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        return unwritable(path, std::strerror(written ? errno : writeError));
    }
    if (beforeRename) beforeRename();
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        return unwritable(path, std::strerror(renameError));
    }
    // The rename itself is on the disk once the folder is.
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}
