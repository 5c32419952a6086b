// Dungeons from seeds: each seed's dungeon is written as a level folder, loaded back through the
// game's loaders, passes the level's checks and is played to the door by the game's own player;
// the same seed gives the same bytes, and what the importer reads from the folder is what the
// generator made. The number of seeds is UMBRA_DUNGEON_SEEDS (default 10).
#include "level/dungeon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <iostream>
#include <map>
#include <sstream>

#include "level/collision_probe.h"
#include "level/dungeon_generator.h"
#include "support/process.h"

namespace {

// A scratch assets tree holding the shipped textures, as the game's own assets tree does.
class DungeonFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.file("assets"));
        std::filesystem::create_directory_symlink(
            std::string(UMBRA_SOURCE_DIR) + "/assets/textures", dir.file("assets/textures"));
    }
    std::string root() const { return dir.file("assets/"); }
    test::TempDir dir;
};

std::uint64_t fnv1a(const std::vector<std::string>& files) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const std::string& file : files) {
        for (const char c : file) {
            hash ^= std::uint8_t(c);
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

int seedCount() {
    const char* text = std::getenv("UMBRA_DUNGEON_SEEDS");
    return text != nullptr ? std::max(1, std::atoi(text)) : 10;
}

// Catches a generator whose dungeons do not load, break a rule of the level or cannot be played
// to the end, a proof that finishes without the key or the door, or dungeons without their
// platforms, torches and braziers.
TEST_F(DungeonFolder, EverySeedGivesAProvenDungeon) {
    int candidates = 0;
    for (int n = 0; n < seedCount(); ++n) {
        const std::uint64_t seed = 1000003ull * std::uint64_t(n) + 17;
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::ostringstream log;
        const std::optional<ProvenDungeon> dungeon =
            buildDungeon(seed, root(), "levels/" + std::to_string(seed), log);
        ASSERT_TRUE(dungeon.has_value()) << log.str();
        candidates += dungeon->candidates;
        std::cout << log.str();  // the candidates replaced, each with its reason
        const ProofRun& proof = dungeon->proof;
        EXPECT_TRUE(proof.finished);
        EXPECT_GT(proof.keyStep, 0u);
        EXPECT_GT(proof.doorStep, proof.keyStep);
        EXPECT_EQ(proof.samples.size(), proof.doorStep);
        EXPECT_TRUE(proof.samples.back().keyCarried);
        EXPECT_FALSE(proof.samples.front().keyCarried);
        EXPECT_GE(proof.ridden.size(), 3u);
        const Level& level = dungeon->level;
        EXPECT_EQ(level.description.name, "dungeon_" + std::to_string(seed));
        int shadows = 0, glows = 0;
        for (const LevelLight& light : level.geometry.lights) (light.glow ? glows : shadows)++;
        EXPECT_GE(shadows, 8);
        EXPECT_GE(glows, 1);
        EXPECT_GE(level.description.areas.size(), 4u);
        EXPECT_LE(level.description.areas.size(), 12u);
        // The key is the highest place of the route.
        for (const LevelArea& area : level.description.areas) {
            EXPECT_LE(area.boxes.front().min.y, level.description.keyZone.min.y);
        }
    }
    std::cout << "[ dungeons ] " << seedCount() << " seeds, " << candidates << " candidates tried"
              << std::endl;
}

// Catches a build that offers a candidate breaking a rule of the level (level_rules.h) which the
// checks and the proof let through: each case is a generated dungeon altered in memory, written,
// and loaded as a candidate the way buildDungeon loads its own; it is refused with the rule's
// line instead of being proven. The first case is the lift the generator once laid in a shallow
// recess, a floor 0.05 under it where a player standing there would be hit.
TEST_F(DungeonFolder, ACandidateBreakingARuleIsRefusedWithItsLine) {
    const std::uint64_t seed = 424242;
    const struct {
        const char* what;
        std::function<void(GeneratedDungeon&)> alter;
        std::string line;
    } cases[] = {
        {"a floor 0.05 under a resting platform",
         [](GeneratedDungeon& d) {
             const GeneratedPlatform& p = d.platforms.front();
             const glm::dvec3 rest = p.keys.front().second, half = p.size / 2.0;
             const double bottom = rest.y - half.y;
             d.main.collision.push_back(
                 boxSolid({rest.x - half.x, bottom - 1.0, rest.z - half.z},
                          {rest.x + half.x, bottom - 0.05, rest.z + half.z}));
         },
         "'s path or the 5.2 above it comes within 0.2 of the solid"},
        {"seven shadow-casting torches",
         [](GeneratedDungeon& d) {
             int shadows = 0;
             for (const GeneratedLight& light : d.lights)
                 shadows += light.name.find("glow") == std::string::npos ? 1 : 0;
             for (auto light = d.lights.begin(); shadows > 7;) {
                 if (light->name.find("glow") == std::string::npos) {
                     light = d.lights.erase(light);
                     --shadows;
                 } else {
                     ++light;
                 }
             }
         },
         "only 7 shadow-casting torches, need at least 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GeneratedDungeon dungeon = generateDungeon(seed, 0);
        c.alter(dungeon);
        const std::string folder = "levels/altered";
        const std::vector<std::string> files = dungeonFiles(dungeon, folder);
        std::filesystem::create_directories(root() + folder);
        for (std::size_t k = 0; k < files.size(); ++k) {
            ASSERT_TRUE(writeFileAtomically(
                root() + folder + "/" + (k < 5 ? dungeonFileNames[k] : dungeonDescriptionName),
                files[k]));
        }
        std::ostringstream log;
        const std::optional<ProvenDungeon> offered = reuseDungeonFolder(
            seed, DungeonBuildPlace{root(), folder, root(), {}, nullptr}, 1, log);
        EXPECT_FALSE(offered.has_value());
        EXPECT_NE(log.str().find("Dungeon 424242: candidate 1 fails its checks: "),
                  std::string::npos)
            << log.str();
        EXPECT_NE(log.str().find(c.line), std::string::npos) << log.str();
    }
}

// Catches a lift's pit a player who falls in cannot leave: from the middle of each lift's pit
// floor, with the lift up at the ledge (clock 110), the game's own player's full-charge jump
// towards the place the route waits for the lift lands on the room's floor around the pit.
TEST_F(DungeonFolder, APlayerInALiftsPitClimbsOutWithAFullJump) {
    int pits = 0;
    for (const std::uint64_t seed : {1ull, 424242ull}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::ostringstream log;
        const std::optional<ProvenDungeon> dungeon =
            buildDungeon(seed, root(), "levels/" + std::to_string(seed), log);
        ASSERT_TRUE(dungeon.has_value()) << log.str();
        const std::vector<RouteStep>& route = dungeon->level.description.route;
        for (const LevelPlatform& lift : dungeon->level.geometry.platforms) {
            if (lift.name.rfind("lift", 0) != 0) continue;
            SCOPED_TRACE(lift.name);
            const glm::vec3 rest = lift.positions.front();
            const float floor = rest.y + lift.halfExtents.y - 0.05f;
            std::optional<glm::vec2> waitedAt;
            for (std::size_t i = 1; i < route.size(); ++i) {
                if (route[i].kind == RouteStep::Kind::wait && route[i].platform == lift.name)
                    waitedAt = route[i - 1].point;
            }
            ASSERT_TRUE(waitedAt.has_value());
            const glm::vec3 centre(rest.x, floor - 6.0f + levelcapsule::footToCentre, rest.z);
            const JumpLanding landing =
                proveJump(dungeon->level.geometry, centre, 110.0f, *waitedAt);
            ASSERT_TRUE(landing.landed);
            EXPECT_NEAR(landing.foot, floor, 0.1f)
                << "lands at " << landing.centre.x << " " << landing.centre.z;
            ++pits;
        }
    }
    EXPECT_GE(pits, 2);
}

// Catches output that depends on anything but the seed (the clock, addresses, hashing order,
// the locale) and a generator that ignores its seed.
TEST(DungeonBytes, TheSameSeedGivesTheSameBytesAndSeedsDiffer) {
    const std::map<std::uint64_t, std::uint64_t> digests = {
        {1, 0x25cf07a0056ad97dull},
        {424242, 0x1cd6fa6bdef173f2ull},
        {18446744073709551615ull, 0x3956840edb1ae493ull},
    };
    for (const auto& [seed, digest] : digests) {
        const std::vector<std::string> first = dungeonFiles(generateDungeon(seed, 0), "levels/x");
        const std::vector<std::string> again = dungeonFiles(generateDungeon(seed, 0), "levels/x");
        EXPECT_EQ(first, again) << "seed " << seed;
        EXPECT_EQ(fnv1a(first), digest) << "seed " << seed << ": 0x" << std::hex << fnv1a(first);
    }
    EXPECT_NE(dungeonFiles(generateDungeon(1, 0), "levels/x"),
              dungeonFiles(generateDungeon(2, 0), "levels/x"));
    EXPECT_NE(dungeonFiles(generateDungeon(1, 0), "levels/x"),
              dungeonFiles(generateDungeon(1, 1), "levels/x"));
}

// Catches a generator that stops laying ferries, arches, shafts or turns, or lays them so that
// the dungeon no longer loads, passes its checks or is played to the door: across 20 seeds each
// kind appears, as what the importer reads back (a ferry that moves across, not up; arch pieces;
// a shaft's lift climbing more than a room's; rooms heading along x), and every seed proves.
TEST_F(DungeonFolder, FerriesArchesShaftsAndTurnsAppearAndProve) {
    int ferries = 0, arches = 0, shafts = 0, turns = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const GeneratedDungeon plan = generateDungeon(seed, 0);
        std::ostringstream log;
        const std::optional<ProvenDungeon> dungeon =
            buildDungeon(seed, root(), "levels/" + std::to_string(seed), log);
        ASSERT_TRUE(dungeon.has_value()) << log.str();
        ASSERT_EQ(dungeon->candidates, 1) << log.str();
        const LevelGeometry& geometry = dungeon->level.geometry;
        for (const LevelPlatform& platform : geometry.platforms) {
            const glm::vec3 travel = platform.positions[2] - platform.positions[0];
            if (platform.name.rfind("ferry", 0) == 0) {
                EXPECT_EQ(travel.y, 0.0f) << platform.name;
                EXPECT_GT(glm::length(travel), 5.0f) << platform.name;
                ++ferries;
            } else if (travel.y > 17.0f) {
                ++shafts;
            }
            // Every platform waits at least 2 s (20 key times) at each end and closes its loop.
            ASSERT_EQ(platform.times.size(), 5u) << platform.name;
            EXPECT_EQ(platform.positions[0], platform.positions[1]) << platform.name;
            EXPECT_EQ(platform.positions[2], platform.positions[3]) << platform.name;
            EXPECT_GE(platform.times[1] - platform.times[0], 20.0f) << platform.name;
            EXPECT_GE(platform.times[3] - platform.times[2], 20.0f) << platform.name;
            EXPECT_EQ(platform.times.back(), 170.0f) << platform.name;
            EXPECT_EQ(platform.positions.front(), platform.positions.back()) << platform.name;
        }
        for (const LevelMesh& mesh : geometry.meshes) {
            if (mesh.name.rfind("arches_", 0) == 0) ++arches;
        }
        bool sideways = false;
        for (const std::string& kind : plan.plan) turns += kind == "turn" ? 1 : 0;
        for (const LevelArea& area : dungeon->level.description.areas) {
            const LevelBox& room = area.boxes.front();
            sideways = sideways || room.min.x > 12.5f || room.max.x < -12.5f;
        }
        EXPECT_EQ(sideways, std::count(plan.plan.begin(), plan.plan.end(), "turn") > 0);
        EXPECT_TRUE(dungeon->proof.finished);
    }
    EXPECT_GE(ferries, 1);
    EXPECT_GE(arches, 1);
    EXPECT_GE(shafts, 1);
    EXPECT_GE(turns, 1);
    std::cout << "[ variety ] " << ferries << " ferries, " << arches << " arched rooms, " << shafts
              << " shafts, " << turns << " turns over 20 seeds" << std::endl;
}

// The numbers of the description: fixed decimals whatever the value's size or sign.
TEST(DungeonBytes, NumbersHaveOneForm) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0"},       {-0.0, "0"},    {1.5, "1.5"},    {-2.25, "-2.25"},
        {15.05, "15.05"}, {0.00004, "0"}, {-0.00004, "0"}, {123456.78905, "123456.7891"},
        {10.0, "10"},     {-0.3, "-0.3"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(levelNumber(value), text) << value;
}

// Catches a writer whose file the importer reads differently from what was generated: mesh
// names and their order, the collision, the platforms' key frames, the lights.
TEST_F(DungeonFolder, TheImporterReadsWhatWasGenerated) {
    const std::uint64_t seed = 424242;
    const GeneratedDungeon dungeon = generateDungeon(seed, 0);
    const std::vector<std::string> files = dungeonFiles(dungeon, "levels/g");
    std::filesystem::create_directories(root() + "levels/g");
    for (std::size_t k = 0; k < files.size(); ++k) {
        ASSERT_TRUE(writeFileAtomically(
            root() + "levels/g/" + (k < 5 ? dungeonFileNames[k] : dungeonDescriptionName),
            files[k]));
    }
    std::ostringstream log;
    const std::optional<LevelDescription> description =
        readLevelDescription(root() + "levels/g/level.ini", log);
    ASSERT_TRUE(description.has_value()) << log.str();
    const std::optional<LevelGeometry> geometry = readLevelGeometryBelow(root(), *description, log);
    ASSERT_TRUE(geometry.has_value()) << log.str();

    std::vector<std::string> expectedMeshes;
    for (const GeneratedSceneFile* file : {&dungeon.main, &dungeon.side}) {
        for (const GeneratedMaterial& m : file->materials) {
            if (!m.solids.empty()) expectedMeshes.push_back(m.meshName());
        }
    }
    expectedMeshes.push_back("key");
    std::vector<std::string> meshes;
    for (const LevelMesh& mesh : geometry->meshes) meshes.push_back(mesh.name);
    EXPECT_EQ(meshes, expectedMeshes);

    const std::size_t boxes = dungeon.main.collision.size() + dungeon.side.collision.size();
    EXPECT_EQ(geometry->collisionIndices.size(), boxes * 12 * 3);

    ASSERT_EQ(geometry->platforms.size(), dungeon.platforms.size());
    for (std::size_t i = 0; i < dungeon.platforms.size(); ++i) {
        const GeneratedPlatform& made = dungeon.platforms[i];
        const LevelPlatform& read = geometry->platforms[i];
        EXPECT_EQ(read.name, made.name);
        EXPECT_EQ(read.halfExtents, glm::vec3(made.size / 2.0));
        ASSERT_EQ(read.times.size(), made.keys.size());
        for (std::size_t k = 0; k < made.keys.size(); ++k) {
            EXPECT_FLOAT_EQ(read.times[k], float(made.keys[k].first));
            EXPECT_LT(glm::distance(read.positions[k], glm::vec3(made.keys[k].second)), 1e-4f);
        }
    }
    ASSERT_EQ(geometry->lights.size(), dungeon.lights.size());
    for (std::size_t i = 0; i < dungeon.lights.size(); ++i) {
        EXPECT_EQ(geometry->lights[i].name, dungeon.lights[i].name);
        EXPECT_LT(
            glm::distance(geometry->lights[i].position, glm::vec3(dungeon.lights[i].position)),
            1e-4f);
        EXPECT_EQ(geometry->lights[i].glow,
                  dungeon.lights[i].name.find("glow") != std::string::npos);
    }
}

}  // namespace
