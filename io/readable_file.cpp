/*
 * Couples a file descriptor with the outcome of opening it. Whatever goes wrong, at the open, at
 * the checks or in a later read, ends in `refuse`, which closes the descriptor and keeps the
 * reason. A descriptor of 0 or more is therefore the one sign that reading may go on, and both
 * read functions test it first. `readAll` is built on `read`, and `readFileBytes` joins opening,
 * reading and the reason in one call.
 */
#include "io/readable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

ReadableFile ReadableFile::open(const std::string& path, std::uint64_t largest) {
    ReadableFile file;
    file.largest = largest;
    // O_NONBLOCK: opening a pipe without a writer would wait for one. It changes nothing for a
    // regular file, whose reads never wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        file.refuse(error == ENOENT || error == ENOTDIR ? Refusal::missing : Refusal::failed,
                    std::strerror(error));
        return file;
    }
    // From here the object owns the descriptor, so each refusal below also closes it.
    file.fd = fd;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        file.refuse(Refusal::failed, std::strerror(errno));
    } else if (!S_ISREG(status.st_mode)) {
        file.refuse(Refusal::notRegular, "not a regular file");
    } else if (std::uint64_t(status.st_size) > largest) {
        file.refuse(Refusal::tooLarge, "larger than " + byteCount(largest));
    } else {
        file.bytes = std::uint64_t(status.st_size);
    }
    return file;
}

// The members' defaults are set before the body runs, so the assignment finds -1 here and closes
// nothing.
ReadableFile::ReadableFile(ReadableFile&& other) noexcept {
    *this = std::move(other);
}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
    if (this == &other) return *this;
    close();
    fd = other.fd;
    bytes = other.bytes;
    largest = other.largest;
    refused = other.refused;
    why = std::move(other.why);
    // Without this both objects would close the same descriptor. The source keeps its size and
    // refusal.
    other.fd = -1;
    return *this;
}

ReadableFile::~ReadableFile() {
    close();
}

void ReadableFile::close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Callers build `reason` from errno before the call, so the close in here cannot change the words.
void ReadableFile::refuse(Refusal kind, std::string reason) {
    close();
    refused = kind;
    why = std::move(reason);
}

std::optional<std::size_t> ReadableFile::read(void* into, std::size_t count) {
    if (fd < 0) return std::nullopt;
    std::size_t total = 0;
    // One system read may give fewer bytes than asked, so the loop goes on until the count is met
    // or the file ends.
    while (total < count) {
        const ssize_t got = ::read(fd, static_cast<char*>(into) + total, count - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            refuse(Refusal::failed, std::strerror(errno));
            return std::nullopt;
        }
        if (got == 0) break;
        total += std::size_t(got);
    }
    return total;
}

std::optional<std::string> ReadableFile::readAll() {
    if (fd < 0) return std::nullopt;
    std::string all;
    // The size at opening is only a hint for the allocation; the end of the file decides the
    // length.
    all.reserve(static_cast<std::size_t>(bytes));
    char chunk[1 << 16];
    for (;;) {
        const std::optional<std::size_t> got = read(chunk, sizeof chunk);
        if (!got) return std::nullopt;
        if (*got == 0) break;
        // A file that grew after it was opened still stops at its limit.
        if (all.size() + *got > largest) {
            refuse(Refusal::tooLarge, "larger than " + byteCount(largest));
            return std::nullopt;
        }
        all.append(chunk, *got);
    }
    return all;
}

std::optional<std::string> readFileBytes(const std::string& path, std::uint64_t largest,
                                         std::string* reason) {
    ReadableFile file = ReadableFile::open(path, largest);
    std::optional<std::string> bytes = file.readAll();
    if (!bytes && reason != nullptr) *reason = file.reason();
    return bytes;
}

// Only exact multiples get a unit: 1048576 gives "1 MiB", 1572864 gives "1572864 bytes". GiB is
// tried first, or 1 GiB would read "1024 MiB".
std::string byteCount(std::uint64_t count) {
    constexpr std::uint64_t mebibyte = std::uint64_t(1) << 20;
    constexpr std::uint64_t gibibyte = std::uint64_t(1) << 30;
    if (count >= gibibyte && count % gibibyte == 0)
        return std::to_string(count / gibibyte) + " GiB";
    if (count >= mebibyte && count % mebibyte == 0)
        return std::to_string(count / mebibyte) + " MiB";
    return std::to_string(count) + " bytes";
}
