/*
 * Climbs from the wanted folder to the nearest one that exists, then makes each missing level on
 * the way back down.
 */
#include "io/folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

std::string makeFolders(const std::string& folder) {
    struct stat existing {};
    if (::stat(folder.c_str(), &existing) == 0) {
        return S_ISDIR(existing.st_mode) ? "" : std::strerror(ENOTDIR);
    }
    if (errno != ENOENT) return std::strerror(errno);
    const std::string parent = std::filesystem::path(folder).parent_path().string();
    // A relative name such as "saves" has an empty parent, which ends the climb.
    if (!parent.empty() && parent != folder) {
        const std::string failure = makeFolders(parent);
        if (!failure.empty()) return failure;
    }
    // Another game may make it at the same moment.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
    return "";
}
