// The best-time file: read at start-up, replaced whole when a run ends.
#include "app/play/records.h"

#include <INIReader.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/files/whole_file.h"
#include "app/files/xdg_dirs.h"

namespace {

// Reads and writes the one number kept as the best time, and prints a line when that fails.
// readBestTime checks the file's kind, its syntax, the entry and its value in turn, and each
// failure ends in nullopt. writeBestTime builds the whole text and hands it to replaceFileWhole,
// passing any reason it returns to the printed line.
void unreadable(const std::string& path, const std::string& why) {
    std::cout << "Could not read the best time from '" << path << "' (" << why
              << "); starting without one." << std::endl;
}

bool unwritable(const std::string& path, const std::string& why) {
    std::cout << "Could not keep the best time in '" << path << "' (" << why << ")." << std::endl;
    return false;
}

}  // namespace

std::string recordsPath() {
    const std::string base = xdgBaseDir("XDG_DATA_HOME", ".local/share");
    return base.empty() ? "" : base + "/umbravault/records.ini";
}

std::optional<std::int64_t> readBestTime(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // Tested first because a missing file is the one case that stays silent.
    if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    if (status.type() != std::filesystem::file_type::regular) {
        unreadable(path, "not a file");
        return std::nullopt;
    }
    const INIReader reader(path);
    // INIReader gives a negative result when the file cannot be opened and the line number of the
    // first error when it is malformed.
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
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good value.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The check on end refuses trailing text such as "83456ms". Empty text needs its own test,
    // since there end already points at the terminator.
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
    const std::string text = "[best]\ntime_ms = " + std::to_string(milliseconds) + "\n";
    if (const auto why = replaceFileWhole(path, text, beforeRename)) return unwritable(path, *why);
    return true;
}
