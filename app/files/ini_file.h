// The game's INI files (the settings, the best times) read through io/readable_file.h, so a pipe,
// a device or an oversized file is refused before inih sees it, and parsed from memory exactly as
// inih's own file reader parses them.
#pragma once

#include <INIReader.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/readable_file.h"

// inih over `bytes`, read as its file reader reads a file: a line is taken in pieces of at most
// 199 bytes, and a zero byte ends its piece (the file reader's lines are C strings), where inih's
// own string reader would end the whole text there.
INIReader iniFromBytes(const std::string& bytes);

// Every section, key and value of `bytes` in the order of the text, read as iniFromBytes reads
// them, for files whose sections are not known beforehand; what inih gives: the first line with
// an error, 0 when there is none.
struct IniEntry {
    std::string section;
    std::string key;
    std::string value;
};
int iniEntries(const std::string& bytes, std::vector<IniEntry>& entries);

// The file's values; nothing when the file is refused (ReadableFile says why in `refusal`).
std::optional<INIReader> readIniFile(const std::string& path, std::uint64_t largest,
                                     ReadableFile::Refusal* refusal = nullptr,
                                     std::string* reason = nullptr);
