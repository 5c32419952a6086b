// The shipped level loaded the way the game loads it: a real GL context, the game's texture and
// cel programs, the physics world with the player's capsule, the lights, the three static models
// and the moving platforms, each from the files under assets/ of this checkout. What every
// loader printed is kept per file, so tests can look for failure lines.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/shader.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "physics/camera.h"
#include "physics/physics_world.h"
#include "physics/player.h"
#include "physics/player_sound.h"
#include "scene/dynamic_model.h"
#include "scene/model.h"
#include "support/gl_context.h"
#include "support/process.h"

namespace leveltest {

// The player's sounds go nowhere: these tests are about where the player goes.
class SilentPlayerSounds : public PlayerSoundOutput {
public:
    SilentPlayerSounds() { player.soundOutput = this; }
    ~SilentPlayerSounds() override { player.soundOutput = nullptr; }
    void setSoundVolume(float) override {}
    void playOnce(const std::string&) override {}
    bool isCurrentlyPlaying(const std::string&) override { return false; }
};

// Lines any loader prints when a scene file, a silhouette or an adjacency build fails.
inline const std::vector<std::string> failureLines = {"Could not load file",
                                                      "addNeigbor failed",
                                                      "getNeigbor failed",
                                                      "getOppositeIndex failed",
                                                      "Failed calculation of Sillhouette",
                                                      "buildAdjacency failed"};

using test::countOf;

// One hidden window for the whole process: creating and ending GLFW for every test can make a
// later glfwInit fail on the virtual display. Never destroyed; the process end takes it.
inline test::GlContext& sharedGlContext() {
    static test::GlContext* context = new test::GlContext(64, 64, 4);
    return *context;
}

class ShippedLevel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        gl.debugMessages.clear();
        cwd = std::make_unique<test::ScopedCwd>(UMBRA_SOURCE_DIR);
        ASSERT_TRUE(world.initPhysics()) << world.errorMessage;
        camera = std::make_unique<PlayerCamera>(0.1f, 100.0f, glm::vec3(0.0f, 6.0f, 20.0f),
                                                1.0471976f, 1.0f, 1.5f / 1000.0f, sounds);
        ASSERT_TRUE(createPlayer(world, *camera));
        frustum = std::make_unique<Frustum>(*camera);
        shaders = {std::make_shared<Shader>("texture.vert", "texture.frag"),
                   std::make_shared<Shader>("cel.vert", "cel.frag")};

        lightSet = LightSet{};
        output["lights"] = captured([&] { loadLights("scenes/dungeon/lights.fbx"); });
        const glm::vec3 origin(0.0f);
        output["dungeonMain"] = captured([&] {
            main = std::make_unique<StaticModel>("scenes/dungeon/dungeonMain.fbx", origin, shaders,
                                                 world, *frustum,
                                                 ModelPlace{"assets/", "assets/textures/dungeon/"});
        });
        output["dungeonSide"] = captured([&] {
            side = std::make_unique<StaticModel>("scenes/dungeon/dungeonSide.fbx", origin, shaders,
                                                 world, *frustum,
                                                 ModelPlace{"assets/", "assets/textures/dungeon/"});
        });
        output["key"] = captured([&] {
            key = std::make_unique<StaticModel>("items/key.fbx", origin, shaders, world, *frustum,
                                                ModelPlace{"assets/", "assets/textures/dungeon/"});
        });
        output["movingPlatforms"] = captured([&] {
            platforms =
                std::make_unique<DynamicModel>("scenes/dungeon/movingPlatforms.fbx", origin,
                                               shaders, world, *player.obstacleContext, *frustum,
                                               ModelPlace{"assets/", "assets/textures/dungeon/"});
        });
    }

    void TearDown() override {
        platforms.reset();
        key.reset();
        side.reset();
        main.reset();
        player.camera = nullptr;
        player.toggledCamera.reset();
        player.controller = nullptr;
        player.obstacleContext = nullptr;
        world.releasePhysics();
        lightSet = LightSet{};
    }

    template <typename Load>
    static std::string captured(Load load) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        load();
        std::string text = ::testing::internal::GetCapturedStdout();
        return text + ::testing::internal::GetCapturedStderr();
    }

    test::GlContext& gl = sharedGlContext();
    std::unique_ptr<test::ScopedCwd> cwd;
    SilentPlayerSounds sounds;
    PhysicsWorld world;
    std::unique_ptr<PlayerCamera> camera;
    std::unique_ptr<Frustum> frustum;
    std::vector<std::shared_ptr<Shader>> shaders;
    std::unique_ptr<StaticModel> main, side, key;
    std::unique_ptr<DynamicModel> platforms;
    std::map<std::string, std::string> output;  // what each load printed, by file
};

}  // namespace leveltest
