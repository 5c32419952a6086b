// Opening a file the game reads, without ever waiting on it: every settings file, asset, record
// and desktop file goes through here. The file is opened non-blocking, so a named pipe without a
// writer returns at once instead of stalling the open; what was opened is then checked on its
// descriptor (not on the name, which could change in between) to be a regular file of at most the
// size its kind allows (io/read_limits.h). A pipe, a device such as /dev/zero, a folder or an
// oversized file is refused with a reason, and the caller goes on as for a missing file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class ReadableFile {
public:
    enum class Refusal {
        none,        // open: a regular file within the size limit
        missing,     // nothing at that name (or a folder on the way is a file)
        notRegular,  // a folder, a pipe, a socket, a device
        tooLarge,    // more bytes than its kind may have
        failed,      // the open, the status or a read failed otherwise (permission, I/O)
    };

    // Opens `path` for reading if it names a regular file of at most `largest` bytes.
    static ReadableFile open(const std::string& path, std::uint64_t largest);

    ReadableFile() = default;
    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile& operator=(ReadableFile&& other) noexcept;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;
    ~ReadableFile();

    bool isOpen() const { return fd >= 0; }
    Refusal refusal() const { return refused; }
    // Why the file was refused, as one short phrase: the system's words for a failed open ("No
    // such file or directory", "Permission denied"), "not a regular file", "larger than 1 MiB".
    const std::string& reason() const { return why; }

    // The open descriptor, still owned by this object; -1 when refused.
    int descriptor() const { return fd; }
    // The size when it was opened.
    std::uint64_t size() const { return bytes; }

    // Reads up to `count` bytes from the current offset, fewer only at the end of the file;
    // nothing when a read fails (the reason says why, and the file counts as refused).
    std::optional<std::size_t> read(void* into, std::size_t count);
    // Everything from the current offset; nothing when a read fails or the file has grown past
    // its limit since it was opened.
    std::optional<std::string> readAll();

private:
    void close();
    void refuse(Refusal kind, std::string reason);

    int fd = -1;
    std::uint64_t bytes = 0;
    std::uint64_t largest = 0;
    Refusal refused = Refusal::none;
    std::string why;
};

// The whole of a file in one string, bytes as stored: shader sources, settings, the desktop's
// folder list, level files to check or hash. Nothing when the file is refused; `reason`, when
// given, then says why (ReadableFile::reason).
std::optional<std::string> readFileBytes(const std::string& path, std::uint64_t largest,
                                         std::string* reason = nullptr);

// "1 MiB", "512 MiB", "1 GiB", or the count of bytes: a limit as a refusal names it.
std::string byteCount(std::uint64_t count);
