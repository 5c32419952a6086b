// Finds the data folder: beside an installed executable, else assets/ below the working folder.
#include "app/files/data_path.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

#ifndef UMBRA_INSTALLED_DATA_FROM_BIN
#error "UMBRA_INSTALLED_DATA_FROM_BIN must name the installed data folder relative to bin/"
#endif

// Start-up runs through enterDataFolder, which gathers the executable's path and the working
// directory, lets locateData choose a root and then moves the process there. locateData records
// each folder it tries, and dataNotFoundReason builds its message from that same list.
const char* const installedDataFromExecutable = UMBRA_INSTALLED_DATA_FROM_BIN;

namespace {

bool isFolder(const fs::path& path) {
    // With the error_code overload, a missing or unreadable folder counts as absent instead of
    // throwing.
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

}  // namespace

DataLocation locateData(const std::string& executable, const std::string& workingDirectory) {
    DataLocation location;
    std::vector<fs::path> roots;
    if (!executable.empty()) {
        // The ".." is folded textually: /opt/bin/game with ../share/umbravault gives
        // /opt/share/umbravault.
        roots.push_back(
            (fs::path(executable).parent_path() / installedDataFromExecutable).lexically_normal());
    }
    roots.push_back(fs::path(workingDirectory).lexically_normal());
    for (const fs::path& root : roots) {
        const fs::path assets = root / "assets";
        // Recorded before the test, so after a success the last entry is the folder that was
        // found.
        location.looked.push_back(assets.string());
        if (isFolder(assets)) {
            location.root = root.string();
            break;
        }
    }
    return location;
}

std::string dataNotFoundReason(const DataLocation& location) {
    std::string reason = "Failed to find the game data. Looked for ";
    for (size_t i = 0; i < location.looked.size(); ++i) {
        // Two places read "'a' and 'b'", three read "'a', 'b' and 'c'".
        if (i > 0) reason += i + 1 == location.looked.size() ? " and " : ", ";
        reason += "'" + location.looked[i] + "'";
    }
    return reason + ".";
}

bool enterDataFolder(std::string& failure) {
    std::error_code error;
    // Without /proc the installed place cannot be known; the working directory still counts.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    const fs::path workingDirectory = fs::current_path(error);
    const DataLocation location = locateData(
        executable.is_absolute() ? executable.string() : std::string(), workingDirectory.string());
    if (location.root.empty()) {
        failure = dataNotFoundReason(location);
        return false;
    }
    // Success clears error, so an earlier failed lookup cannot be mistaken for a failure here.
    fs::current_path(location.root, error);
    if (error) {
        failure = "Failed to enter the game data folder '" + location.root +
                  "': " + error.message() + ".";
        return false;
    }
    return true;
}
