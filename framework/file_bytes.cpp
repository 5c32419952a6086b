#include "framework/file_bytes.h"

#include <fstream>

std::optional<std::string> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Read by the stream itself, not through a buffer iterator: a failing read (a folder opens
    // but cannot be read) then marks the stream bad instead of throwing out of the iterator.
    std::string bytes;
    char chunk[1 << 14];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return std::nullopt;
    return bytes;
}
