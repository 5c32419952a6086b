// The shipped vault's key and door zones and its scene files, as its level description
// (assets/scenes/dungeon/level.ini) gives them, for tests that play the vault through the game's
// own rules.
#pragma once

#include <string>
#include <vector>

#include "app/play/game_flow.h"

inline constexpr InteractionZone keyZone{{14.0f, 49.0f, -48.0f}, {21.0f, 51.0f, -41.0f}};
inline constexpr InteractionZone doorZone{{-3.0f, 46.0f, 41.0f}, {3.0f, 48.0f, 47.0f}};
inline constexpr LevelZones vaultZones{keyZone, doorZone};

// Below the working directory, in the order the ghost files' level hash reads them.
inline std::vector<std::string> vaultSceneFiles() {
    return {"assets/scenes/dungeon/dungeonMain.fbx", "assets/scenes/dungeon/dungeonSide.fbx",
            "assets/scenes/dungeon/movingPlatforms.fbx", "assets/scenes/dungeon/lights.fbx",
            "assets/items/key.fbx"};
}
