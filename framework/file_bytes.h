// The whole of a small file in one string: shader sources, settings, the desktop's folder list,
// level files to check or hash. Bytes as stored, no line endings changed.
#pragma once

#include <optional>
#include <string>

// The file's bytes; nothing when it cannot be opened or a read fails (a folder, a file that went
// away, no permission).
std::optional<std::string> readFileBytes(const std::string& path);
