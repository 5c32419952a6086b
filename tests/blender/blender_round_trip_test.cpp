// The shipped level opened in the real Blender (Debian's blender, headless) and saved again with
// its FBX exporter and the options docs/blender.md gives a designer (tests/blender/round_trip.py),
// then loaded through the game's own loaders beside the original: the same meshes, shadow
// casters, collision, lights and platform movement must reach the game. Skipped, with a
// message, where no blender is installed (tools/setup.sh installs it).
#include <gtest/gtest.h>

#include <filesystem>
#include <glm/geometric.hpp>

#include "blender_program.h"
#include "level/shipped_level.h"

namespace {

using blendertest::blenderProgram;
using blendertest::sceneFiles;

// What the game's loaders make of one level: every file below `prefix` (relative to assets/).
struct Loaded {
    std::vector<int> meshes, casters, collisionLines;
    LightSet lights;
    std::map<std::string, std::vector<PositionKey>> platformKeys;  // the nodes with keys
    std::map<std::string, glm::vec3> restPositions;                // every node's own place
    std::string failures;
};

class BlenderRoundTrip : public leveltest::ShippedLevel {
protected:
    Loaded load(const std::string& prefix) {
        Loaded out;
        lightSet = LightSet{};
        std::string text = captured([&] { loadLights(prefix + "scenes/dungeon/lights.fbx"); });
        out.lights = lightSet;
        for (const char* file : {"scenes/dungeon/dungeonMain.fbx", "scenes/dungeon/dungeonSide.fbx",
                                 "items/key.fbx"}) {
            std::unique_ptr<StaticModel> model;
            const std::string printed = captured([&] {
                model = std::make_unique<StaticModel>(
                    prefix + file, glm::vec3(0.0f), shaders, world, *frustum,
                    ModelPlace{"assets/", "assets/textures/dungeon/"});
            });
            int casters = 0;
            for (const auto& mesh : model->meshes) casters += mesh->castsShadow ? 1 : 0;
            out.meshes.push_back(int(model->meshes.size()));
            out.casters.push_back(casters);
            out.collisionLines.push_back(leveltest::countOf(printed, "Load collision mesh: "));
            text += printed;
        }
        std::unique_ptr<DynamicModel> moving;
        text += captured([&] {
            moving = std::make_unique<DynamicModel>(
                prefix + "scenes/dungeon/movingPlatforms.fbx", glm::vec3(0.0f), shaders, world,
                *player.obstacleContext, *frustum,
                ModelPlace{"assets/", "assets/textures/dungeon/"});
        });
        out.meshes.push_back(int(moving->meshes.size()));
        for (const auto& [name, node] : moving->animatedNodes) {
            if (!node->positionKeys.empty()) out.platformKeys[name] = node->positionKeys;
            out.restPositions[name] = glm::vec3(node->nodeTransform[3]);
        }
        for (const std::string& failure : leveltest::failureLines) {
            if (leveltest::countOf(text, failure) > 0) out.failures += failure + "\n";
        }
        return out;
    }
};

// Where a platform is at `time` by its keys, linearly between them.
glm::vec3 at(const std::vector<PositionKey>& keys, float time) {
    for (size_t k = 1; k < keys.size(); ++k) {
        if (time <= keys[k].time) {
            const float t = (time - keys[k - 1].time) / (keys[k].time - keys[k - 1].time);
            return glm::mix(keys[k - 1].position, keys[k].position, t);
        }
    }
    return keys.back().position;
}

TEST_F(BlenderRoundTrip, ExportedLevelReachesTheGameLikeTheShippedOne) {
    const std::string program = blenderProgram();
    if (program.empty()) GTEST_SKIP() << "blender is not installed (tools/setup.sh installs it)";
    const test::TempDir saved;
    const std::filesystem::path out = saved.path();
    std::vector<std::string> argv = {program,
                                     "-b",
                                     "--factory-startup",
                                     "--python",
                                     std::string(UMBRA_SOURCE_DIR) + "/tests/blender/round_trip.py",
                                     "--",
                                     std::string(UMBRA_SOURCE_DIR) + "/assets",
                                     out.string()};
    for (const char* file : sceneFiles) argv.push_back(file);
    test::ChildOptions options;
    options.timeout = std::chrono::milliseconds(120000);
    const test::ChildResult blender = test::runChild(argv, options);
    ASSERT_EQ(blender.exitStatus, 0) << blender.output;

    const std::string prefix =
        std::filesystem::relative(out, std::filesystem::path(UMBRA_SOURCE_DIR) / "assets")
            .string() +
        "/";
    const Loaded shipped = load("");
    const Loaded exported = load(prefix);
    EXPECT_EQ(shipped.failures, "");
    EXPECT_EQ(exported.failures, "");
    EXPECT_EQ(exported.meshes, shipped.meshes);
    EXPECT_EQ(exported.casters, shipped.casters);
    EXPECT_EQ(exported.collisionLines, shipped.collisionLines);

    ASSERT_EQ(exported.lights.shadowLights.size(), shipped.lights.shadowLights.size());
    ASSERT_EQ(exported.lights.glowLights.size(), shipped.lights.glowLights.size());
    auto sameLights = [](const std::vector<PointLight>& a, const std::vector<PointLight>& b) {
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_LT(glm::distance(a[i].position, b[i].position), 1e-4f);
            EXPECT_LT(glm::distance(a[i].colour, b[i].colour), 1e-5f);
        }
    };
    sameLights(shipped.lights.shadowLights, exported.lights.shadowLights);
    sameLights(shipped.lights.glowLights, exported.lights.glowLights);

    // The baked export keys every node below the platforms, their collision children too; a node
    // the shipped file leaves still must stay where it rests.
    for (const auto& [name, baked] : exported.platformKeys) {
        if (shipped.platformKeys.count(name) != 0) continue;
        SCOPED_TRACE(name);
        ASSERT_EQ(shipped.restPositions.count(name), 1u);
        for (const PositionKey& key : baked) {
            EXPECT_LT(glm::distance(key.position, shipped.restPositions.at(name)), 1e-4f)
                << key.time;
        }
    }
    ASSERT_EQ(shipped.platformKeys.size(), 4u);
    for (const auto& [name, keys] : shipped.platformKeys) {
        SCOPED_TRACE(name);
        ASSERT_EQ(exported.platformKeys.count(name), 1u);
        const std::vector<PositionKey>& baked = exported.platformKeys.at(name);
        // Blender's exporter bakes one key per frame over the scene's range 0..170
        ASSERT_EQ(baked.size(), 171u);
        EXPECT_EQ(baked.front().time, 0.0f);
        EXPECT_EQ(baked.back().time, 170.0f);
        for (const PositionKey& key : baked) {
            EXPECT_LT(glm::distance(key.position, at(keys, key.time)), 1e-4f) << key.time;
        }
    }
}

}  // namespace
