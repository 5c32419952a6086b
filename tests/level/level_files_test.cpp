// The shipped asset files through the game's own loaders: the scenes load without a failure line
// and with the meshes, shadow casters, collision, platforms and lights the level is built with;
// every texture is a valid DDS record the game can upload; the font and sounds open; the key and
// door zones and the spawn have floors where the game expects them. The numbers are those the
// generator (tools/level/generate.py) reports for the description in tools/level/dungeon.py.
#include <btBulletCollisionCommon.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "framework/dds.h"
#include "shipped_level.h"
#include "support/scripted_input.h"

namespace {

using leveltest::countOf;
using leveltest::ShippedLevel;

int casters(const Model& model) {
    int n = 0;
    for (const auto& mesh : model.meshes) n += mesh->castsShadow ? 1 : 0;
    return n;
}

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(ShippedLevel, EveryFileLoadsWithoutAFailureLine) {
    for (const auto& [file, text] : output) {
        for (const std::string& failure : leveltest::failureLines) {
            EXPECT_EQ(countOf(text, failure), 0) << file << " printed " << failure << ":\n" << text;
        }
    }
}

// Catches a lost or merged material (meshes), a caster that is not closed or a wrongly named
// floor (casters), collision that is missing or leaked into a drawn mesh, and a platform file
// whose extra root nodes would speed up the loop.
TEST_F(ShippedLevel, ScenesHaveTheirMeshesCastersAndCollision) {
    struct Case {
        const char* file;
        const Model* model;
        int meshes, casters, collisionMeshes;
    };
    const Case cases[] = {
        {"dungeonMain", main.get(), 20, 14, 1},
        {"dungeonSide", side.get(), 9, 7, 1},
        {"key", key.get(), 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(int(c.model->meshes.size()), c.meshes);
        EXPECT_EQ(casters(*c.model), c.casters);
        EXPECT_EQ(countOf(output[c.file], "Load collision mesh: "), c.collisionMeshes);
        EXPECT_EQ(countOf(output[c.file], "Load Sillhouette: "), c.casters);
    }

    ASSERT_EQ(platforms->rootNodes.size(), 1u) << "one group node must hold every platform";
    EXPECT_EQ(platforms->animationDuration, 170.0f);
    EXPECT_EQ(platforms->animationSpeed, 10.0f);
    EXPECT_EQ(platforms->meshes.size(), 4u);
    EXPECT_EQ(casters(*platforms), 4);
    EXPECT_EQ(player.obstacleContext->getNbObstacles(), 4u);
    for (const char* name : {"liftHall", "ferryWest", "liftNorth", "ferryGallery"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(platforms->animatedNodes.count(name), 1u);
        const AnimatedMesh& node = *platforms->animatedNodes[name];
        ASSERT_GE(node.positionKeys.size(), 2u);
        // a second rotation key would turn on the game's extra rotation
        EXPECT_LE(node.rotationKeys.size(), 1u);
        EXPECT_EQ(node.positionKeys.front().time, 0.0f);
        EXPECT_EQ(node.positionKeys.back().time, 170.0f);
        EXPECT_EQ(node.positionKeys.front().position, node.positionKeys.back().position);
        // the obstacle rides on a child node centred on the platform
        ASSERT_EQ(node.children.size(), 1u);
        EXPECT_NE(node.children[0]->obstacle, nullptr);
    }
}

TEST_F(ShippedLevel, LightsAreTorchesWithEnoughShadowCasters) {
    EXPECT_EQ(lightSet.shadowLights.size(), 13u);
    EXPECT_EQ(lightSet.glowLights.size(), 3u);
    EXPECT_TRUE(lightSet.directionalLights.empty());
    for (const auto* list : {&lightSet.shadowLights, &lightSet.glowLights}) {
        for (const PointLight& light : *list) {
            // a warm flame colour of about full strength, not the importer's x10 or x100
            EXPECT_GT(light.colour.r, 0.8f);
            EXPECT_LE(light.colour.r, 1.0f);
            EXPECT_LT(light.colour.b, light.colour.g);
        }
    }
    // The ambient program holds the glow lights in a fixed array that must take all of them.
    const std::string ambient = readText("assets/shader/ambient.frag");
    std::smatch capacity;
    ASSERT_TRUE(std::regex_search(ambient, capacity, std::regex(R"(maxGlowLights\s*=\s*(\d+))")));
    EXPECT_GE(std::stoul(capacity[1]), lightSet.glowLights.size());
}

TEST_F(ShippedLevel, EveryMaterialTextureIsShipped) {
    int textures = 0;
    for (const Model* model :
         {static_cast<const Model*>(main.get()), static_cast<const Model*>(side.get()),
          static_cast<const Model*>(key.get()), static_cast<const Model*>(platforms.get())}) {
        for (const TextureCacheEntry& entry : model->textureCache) {
            ++textures;
            EXPECT_TRUE(std::filesystem::is_regular_file("assets/textures/dungeon/" + entry.path))
                << entry.path;
        }
    }
    EXPECT_GE(textures, 5);
    // a texture the driver could not take shows up as a GL error here
    for (const std::string& message : gl.debugMessages) {
        EXPECT_EQ(message.find("GL_INVALID"), std::string::npos) << message;
    }
}

// Both zones and the spawn, by Bullet ray queries against the level's collision meshes.
TEST_F(ShippedLevel, ZonesAndSpawnHaveFloorsWhereTheGameExpectsThem) {
    struct Floor {
        const char* what;
        float x0, x1, z0, z1;  // the zone's x and z bounds, probed just inside the corners
        float eyeY;            // a standing eye inside the zone's y bounds
        float floorY;
    };
    // key zone: 14 < x < 21, 49 < y < 51, -48 < z < -41; door zone: -3 < x < 3, 46 < y < 48,
    // 41 < z < 47; an eye stands 2.55 + 2.25 above its floor
    const Floor floors[] = {{"key", 14.0f, 21.0f, -48.0f, -41.0f, 50.0f, 45.0f},
                            {"door", -3.0f, 3.0f, 41.0f, 47.0f, 47.0f, 42.0f},
                            {"spawn", -0.5f, 0.5f, 19.5f, 20.5f, 6.0f + 2.25f, 0.0f}};
    for (const Floor& f : floors) {
        for (float x : {f.x0 + 0.1f, (f.x0 + f.x1) / 2, f.x1 - 0.1f}) {
            for (float z : {f.z0 + 0.1f, f.z1 - 0.1f}) {
                SCOPED_TRACE(std::string(f.what) + " at x " + std::to_string(x) + " z " +
                             std::to_string(z));
                const btVector3 from(x, f.eyeY, z), to(x, f.floorY - 5.0f, z);
                btCollisionWorld::AllHitsRayResultCallback hits(from, to);
                world.collisionWorld->rayTest(from, to, hits);
                float highest = -1e9f;
                bool levelMesh = false;
                for (int i = 0; i < hits.m_hitPointWorld.size(); ++i) {
                    const float y = hits.m_hitPointWorld[i].y();
                    if (y > highest) highest = y;
                    const int kind = hits.m_collisionObjects[i]->getUserIndex();
                    if (kind == int(CollisionObjectKind::staticMesh) &&
                        std::abs(y - f.floorY) < 1e-3f) {
                        levelMesh = true;
                    }
                }
                EXPECT_NEAR(highest, f.floorY, 1e-3f) << "the first floor below the eye";
                EXPECT_TRUE(levelMesh) << "a collision floor of the level, not only the plane";
            }
        }
    }
}

TEST_F(ShippedLevel, SpawnFallsOntoTheHallFloor) {
    const test::ScriptedKeys keys;  // nothing held
    for (int frame = 0; frame < 120; ++frame) {
        world.stepPhysics(1.0f / 60.0f);
        updatePlayer(keys, 400, 300, 1.0f / 60.0f);
        platforms->animate(1.0f / 60.0f);
    }
    EXPECT_TRUE(player.collisionFlags & ControllerCollisionFlag::eCOLLISION_DOWN);
    const glm::dvec3 centre = player.controller->getPosition();
    EXPECT_NEAR(centre.y, 2.55, 1e-2);
    EXPECT_NEAR(centre.x, 0.0, 1e-6);
    EXPECT_NEAR(centre.z, 20.0, 1e-6);
}

// Every DDS file the game may read: a valid record whose declared size is its top-level size and
// whose data fills the file, in a format the game uploads; the flame sprite must be DXT1 because
// it is always uploaded as DXT1.
TEST(ShippedAssets, EveryTextureIsAValidDdsRecord) {
    test::ScopedCwd cwd(UMBRA_SOURCE_DIR);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("assets/textures")) {
        if (entry.path().extension() != ".dds") continue;
        ++files;
        const std::string path = entry.path().generic_string();
        SCOPED_TRACE(path);
        const std::string bytes = readText(path);
        ASSERT_GE(bytes.size(), 128u);
        std::uint32_t declared = 0;
        for (int i = 0; i < 4; ++i) declared |= std::uint32_t(std::uint8_t(bytes[20 + i])) << 8 * i;
        const DDSImage image = ReadDDS(path.c_str());
        ASSERT_NE(image.data, nullptr);
        EXPECT_EQ(image.size, declared);
        EXPECT_EQ(bytes.size(), 128u + image.size);
        EXPECT_TRUE(image.format == 0x83F1 || image.format == 0x83F3) << image.format;
        EXPECT_GE(image.width, 4u);
        EXPECT_EQ(image.width & (image.width - 1), 0u) << "power of two, for mipmaps";
    }
    EXPECT_GE(files, 8);
    EXPECT_EQ(ReadDDS("assets/textures/Vorn/wood_texture.dds").format, 0x83F1u);
    EXPECT_EQ(ReadDDS("assets/textures/black_base.dds").format, 0x83F1u);
}

TEST(ShippedAssets, FontOpensWithFreeTypeAndCoversAscii) {
    test::ScopedCwd cwd(UMBRA_SOURCE_DIR);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, "assets/fonts/arial.ttf", 0, &face), 0);
    for (FT_ULong code = 32; code < 127; ++code) {
        EXPECT_NE(FT_Get_Char_Index(face, code), 0u) << char(code);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    EXPECT_TRUE(std::filesystem::is_regular_file("assets/fonts/LICENSE-LiberationSans.txt"));
}

// The sound files decode with the library the game uses; 3D sounds must be mono.
TEST(ShippedAssets, SoundsDecodeAndTheTorchIsMono) {
    test::ScopedCwd cwd(UMBRA_SOURCE_DIR);
    struct Case {
        const char* file;
        int channels;  // 0: any
        double minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"assets/audio/Music.mp3", 0, 45.0, 90.0}, {"assets/audio/Torch.wav", 1, 1.0, 10.0},
        {"assets/audio/Step.wav", 0, 0.05, 0.6},   {"assets/audio/Jump.wav", 0, 0.1, 1.0},
        {"assets/audio/Landing.wav", 0, 0.1, 1.0}, {"assets/audio/heavyDoor.wav", 0, 1.0, 6.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SF_INFO info{};
        SNDFILE* file = sf_open(c.file, SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        if (c.channels) {
            EXPECT_EQ(info.channels, c.channels);
        }
        const double seconds = double(info.frames) / info.samplerate;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        sf_close(file);
    }
}

}  // namespace
