// The level the game plays, loaded whole from its checked level (level/level.h) and released
// whole: the models drawn from its scene files with their textures and buffers, the collision
// they add to the process-wide physics world (the static meshes, the platforms' boxes), its
// lights in the process-wide light set, and the torches' flames and crackle built from them.
// One level is loaded at a time; when it goes, the next one starts from nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/play/game_flow.h"
#include "app/render/portal_culling.h"
#include "level/level.h"
#include "scene/dynamic_model.h"
#include "scene/model.h"

class Shader;

class GameLevel {
public:
    // Builds the level's models (their programs from `shaderList`: textured, untextured), its
    // lights, flames and crackle, and its collision. The player must exist: the platforms' boxes
    // go to its obstacle context. Needs a current context.
    GameLevel(Level level, ModelPlace place,
              const std::vector<std::shared_ptr<Shader>>& shaderList);
    // Releases everything the constructor built, with the context current: the light set and the
    // torch particles are left empty, the physics world without static meshes.
    ~GameLevel();
    GameLevel(const GameLevel&) = delete;
    GameLevel& operator=(const GameLevel&) = delete;

    const LevelDescription& description() const { return level.description; }
    // Where E takes the key and where it opens the door.
    LevelZones zones() const;
    // The level's scene files, as the ghost files' level hash reads them.
    std::vector<std::string> sceneFiles() const;

    const Level level;
    const ModelPlace place;
    std::unique_ptr<StaticModel> main;
    std::unique_ptr<StaticModel> side;
    std::unique_ptr<StaticModel> key;
    std::unique_ptr<DynamicModel> platforms;
    // What the passes draw: the scene list refers to main, side and the platforms (so the
    // platforms' animation shows through it), the key list to the key.
    ModelList sceneList;
    ModelList keyList;
    // Its areas and portals for the scene passes' culling; none for a level played unchecked
    // (its checks failed), which draws every frame whole.
    std::unique_ptr<PortalWorld> portals;
};

// The scene files of `description` below `scenesRoot`, in the order the ghost files' level hash
// reads them: main, side, platforms, lights, key.
std::vector<std::string> levelSceneFiles(const LevelDescription& description,
                                         const std::string& scenesRoot);
