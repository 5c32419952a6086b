// Finding the real Blender for the tests that run it headless: the blender program on the
// search path, and the level's scene files they open.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace blendertest {

// The shipped level's scene files, relative to assets/.
inline const char* const sceneFiles[] = {
    "scenes/dungeon/dungeonMain.fbx", "scenes/dungeon/dungeonSide.fbx",
    "scenes/dungeon/movingPlatforms.fbx", "scenes/dungeon/lights.fbx", "items/key.fbx"};

// The blender program on the search path; empty when there is none.
inline std::string blenderProgram() {
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "/usr/bin";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / "blender";
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return "";
}

}  // namespace blendertest
