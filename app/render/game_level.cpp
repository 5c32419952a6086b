// Loading and releasing the played level's models, collision, lights and flames.
#include "app/render/game_level.h"

#include "app/render/frame_passes.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "overlay/torch_particles.h"
#include "physics/physics_world.h"
#include "physics/player.h"
#include "shadows/shadow_programs.h"
#include "sound/sound_engine.h"

namespace {

InteractionZone zoneOf(const LevelBox& box) {
    return {box.min, box.max};
}

}  // namespace

std::vector<std::string> levelSceneFiles(const LevelDescription& description,
                                         const std::string& scenesRoot) {
    const LevelFiles& files = description.files;
    // The root is joined by plain concatenation, so `scenesRoot` must bring its own trailing
    // separator: "a/" and "m" give "a/m", but "a" and "m" give "am".
    return {scenesRoot + files.main, scenesRoot + files.side, scenesRoot + files.platforms,
            scenesRoot + files.lights, scenesRoot + files.key};
}

GameLevel::GameLevel(Level levelToPlay, ModelPlace placeOfFiles,
                     const std::vector<std::shared_ptr<Shader>>& shaderList)
    : level(std::move(levelToPlay)), place(std::move(placeOfFiles)) {
    // The parameters have been moved from by now, so the body reads the members `level` and
    // `place` instead.
    const LevelFiles& files = level.description.files;
    // The lights come before the flames: the torch particles further down are built from the lists
    // in `lightSet`.
    loadLightsBelow(place.scenesRoot, files.lights);
    const glm::vec3 origin(0.0f);
    main =
        std::make_unique<StaticModel>(files.main, origin, shaderList, physicsWorld, frustum, place);
    side =
        std::make_unique<StaticModel>(files.side, origin, shaderList, physicsWorld, frustum, place);
    key =
        std::make_unique<StaticModel>(files.key, origin, shaderList, physicsWorld, frustum, place);
    platforms = std::make_unique<DynamicModel>(files.platforms, origin, shaderList, physicsWorld,
                                               *player.obstacleContext, frustum, place);
    // Both lists hold plain pointers into the models owned above. The key has its own list so that
    // the passes can leave it out once it is taken.
    sceneList = {main.get(), side.get(), platforms.get()};
    keyList = {key.get()};
    torchParticles = TorchParticles(particleShader, lightSet.directionalLights,
                                    lightSet.shadowLights, lightSet.glowLights, frustum);
    // Culling needs both the described areas and the meshes' assignment to them; with either
    // empty, `portals` stays null.
    if (!level.description.areas.empty() && !level.areas.meshAreas.empty()) {
        portals = std::make_unique<PortalWorld>(level.description, level.areas);
    }
}

GameLevel::~GameLevel() {
    portals.reset();
    // The sound engine holds on to every looped sound it plays: the crackle stops here, or the
    // old torches would go on burning in the next level and take its sound sources.
    for (const std::shared_ptr<Sound>& sound : torchParticles.sounds) {
        if (sound) sound->stop();
    }
    // Must follow the loop above, since this assignment replaces the `sounds` it walks.
    torchParticles = TorchParticles();
    // The lists are emptied before the models go, so they never hold pointers to destroyed ones.
    keyList.clear();
    sceneList.clear();
    platforms.reset();
    key.reset();
    side.reset();
    main.reset();
    physicsWorld.removeStaticMeshes();
    lightSet = LightSet();
}

LevelZones GameLevel::zones() const {
    // Key first, then door: both have the same type, so a swap would still compile.
    return {zoneOf(level.description.keyZone), zoneOf(level.description.doorZone)};
}

std::vector<std::string> GameLevel::sceneFiles() const {
    return levelSceneFiles(level.description, place.scenesRoot);
}
