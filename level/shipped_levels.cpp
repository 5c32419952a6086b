// Finding the shipped levels by the names their descriptions give.
#include "level/shipped_levels.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ostream>

// A missing or unreadable scenes folder gives an empty list, with no error. The readdir pass only
// collects names, and the descriptions are picked afterwards in sorted order.
std::vector<std::string> shippedLevelDescriptions(const std::string& assetsRoot) {
    std::vector<std::string> folders;
    const std::string scenes = assetsRoot + "scenes/";
    if (DIR* dir = opendir(scenes.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // Skips "." and ".." along with hidden entries. Plain files pass here but drop out
            // below, since lstat fails on a path that runs through a file.
            if (name.empty() || name[0] == '.') continue;
            folders.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order. The sort compares characters, so "level10" comes before "level2".
    std::sort(folders.begin(), folders.end());
    std::vector<std::string> descriptions;
    for (const std::string& folder : folders) {
        const std::string path = scenes + folder + "/level.ini";
        // lstat: a name that is there in any form is tried, and the reader refuses what is not a
        // regular file with its line.
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0) descriptions.push_back(path);
    }
    return descriptions;
}

std::vector<LevelDescription> readShippedLevels(const std::string& assetsRoot, std::ostream& log) {
    std::vector<LevelDescription> levels;
    for (const std::string& path : shippedLevelDescriptions(assetsRoot)) {
        if (std::optional<LevelDescription> description = readLevelDescription(path, log)) {
            levels.push_back(std::move(*description));
        }
    }
    return levels;
}

// Reads all the descriptions before comparing, so refusals are logged even when the name is found.
// The match is exact, and of two levels with the same name the earlier folder wins.
std::optional<std::string> findShippedLevel(const std::string& assetsRoot, const std::string& name,
                                            std::ostream& log) {
    for (const LevelDescription& description : readShippedLevels(assetsRoot, log)) {
        if (description.name == name) return description.path;
    }
    log << "ERROR: No level named '" << name << "' ships with the game." << std::endl;
    return std::nullopt;
}
