#include "app/files/ini_file.h"

#include <ini.h>

#include <cstring>

namespace {

// The longest piece inih's file reader takes at once: fgets into its line buffer of INI_MAX_LINE
// bytes, the last of them the ending zero.
constexpr std::size_t linePiece = INI_MAX_LINE - 1;

// The pieces fgets would hand inih, each cut at its first zero byte as inih's C-string handling
// cuts it; a cut piece keeps a line break of its own, so the string reader ends it at the same
// place (a trailing line break is stripped with the rest of a line's end).
std::string asFileReaderSees(const std::string& bytes) {
    if (bytes.find('\0') == std::string::npos) return bytes;
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = start;
        while (end < bytes.size() && end - start < linePiece) {
            if (bytes[end++] == '\n') break;
        }
        const std::size_t zero = bytes.find('\0', start);
        if (zero < end) {
            text.append(bytes, start, zero - start);
            text += '\n';
        } else {
            text.append(bytes, start, end - start);
        }
        start = end;
    }
    return text;
}

}  // namespace

int iniEntries(const std::string& bytes, std::vector<IniEntry>& entries) {
    const std::string text = asFileReaderSees(bytes);
    const auto keep = [](void* user, const char* section, const char* key, const char* value) {
        static_cast<std::vector<IniEntry>*>(user)->push_back({section, key, value});
        return 1;
    };
    return ini_parse_string(text.c_str(), keep, &entries);
}

INIReader iniFromBytes(const std::string& bytes) {
    const std::string text = asFileReaderSees(bytes);
    return INIReader(text.data(), text.size());
}

std::optional<INIReader> readIniFile(const std::string& path, std::uint64_t largest,
                                     ReadableFile::Refusal* refusal, std::string* reason) {
    ReadableFile file = ReadableFile::open(path, largest);
    const std::optional<std::string> bytes = file.readAll();
    if (refusal != nullptr) *refusal = file.refusal();
    if (reason != nullptr) *reason = file.reason();
    if (!bytes) return std::nullopt;
    return iniFromBytes(*bytes);
}
