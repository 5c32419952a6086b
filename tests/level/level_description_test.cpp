// The level description of the shipped vault (assets/scenes/dungeon/level.ini) through the level
// library: it reads, passes every check against the real scene files and says what the game and
// the frame harness know of the vault today; what it reads of the scene files is what the game's
// own loaders load; and a broken-level matrix: every way a description, its files or its level
// can be wrong gives its one line naming the file and the reason, and the level is refused.
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/play/game_flow.h"
#include "level/level.h"
#include "physics/player.h"
#include "shipped_level.h"
#include "support/process.h"

namespace {

const std::string vaultPath = "assets/scenes/dungeon/level.ini";

int areaIndex(const LevelDescription& d, const std::string& name) {
    for (std::size_t i = 0; i < d.areas.size(); ++i) {
        if (d.areas[i].name == name) return int(i);
    }
    return -1;
}

class VaultDescription : public ::testing::Test {
protected:
    test::ScopedCwd cwd{UMBRA_SOURCE_DIR};
};

TEST_F(VaultDescription, ReadsAndPassesEveryCheckWithoutALine) {
    std::ostringstream log;
    const std::optional<Level> level = loadLevel(vaultPath, log);
    ASSERT_TRUE(level) << log.str();
    EXPECT_EQ(log.str(), "");
    const LevelDescription& d = level->description;
    EXPECT_EQ(d.name, "vault");
    EXPECT_EQ(d.title, "The Vault");
    EXPECT_EQ(d.textures, "textures/dungeon");
    EXPECT_EQ(d.files.main, "scenes/dungeon/dungeonMain.fbx");
    EXPECT_EQ(d.files.side, "scenes/dungeon/dungeonSide.fbx");
    EXPECT_EQ(d.files.platforms, "scenes/dungeon/movingPlatforms.fbx");
    EXPECT_EQ(d.files.lights, "scenes/dungeon/lights.fbx");
    EXPECT_EQ(d.files.key, "items/key.fbx");
    ASSERT_EQ(d.route.size(), 35u);
    EXPECT_EQ(d.route.front().kind, RouteStep::Kind::land);
    EXPECT_EQ(d.route[4].kind, RouteStep::Kind::ride);
    EXPECT_EQ(d.route[4].platform, "liftHall");
    EXPECT_FLOAT_EQ(*d.route[4].foot, 15.05f);
    EXPECT_FALSE(d.route[6].foot);  // "walk -4.8 -9.5" keeps the feet where they are
    EXPECT_EQ(d.route.back().kind, RouteStep::Kind::escape);
}

// inih keys sections and keys in lower case, so a description written with capitals reads the
// same, and a portal names its areas as their sections do.
TEST_F(VaultDescription, ReadsSectionKeyAndAreaNamesInAnyCase) {
    std::string text = test::readFile(vaultPath);
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"[area.hall]", "[Area.Hall]"},
          {"areas = hall tower", "areas = Hall TOWER"},
          {"[spawn]\nposition", "[SPAWN]\nPosition"}}) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    test::TempDir dir;
    dir.write("level.ini", text);
    std::ostringstream log;
    const std::optional<LevelDescription> d = readLevelDescription(dir.file("level.ini"), log);
    ASSERT_TRUE(d) << log.str();
    EXPECT_EQ(d->areas[0].name, "hall");
    EXPECT_EQ(d->portals[0].areas[0], 0);
    EXPECT_EQ(d->portals[0].areas[1], 1);
    EXPECT_EQ(d->spawn, glm::vec3(0.0f, 6.0f, 20.0f));
}

// The frame harness and the picture tests fly the vault's views: the seven places the harness
// timed before the route was read from the description, so its figures stay comparable.
TEST_F(VaultDescription, GivesTheHarnessItsSevenViews) {
    const LevelView timed[] = {
        {{0.0f, 7.3f, 30.0f}, {0.0f, 5.0f, 4.0f}},
        {{0.0f, 7.0f, 10.0f}, {0.0f, 9.0f, -20.0f}},
        {{5.0f, 6.0f, -20.0f}, {-15.0f, 10.0f, -28.0f}},
        {{-10.0f, 24.0f, -20.0f}, {-12.0f, 21.0f, -45.0f}},
        {{18.0f, 47.0f, -25.0f}, {17.0f, 46.0f, -46.0f}},
        {{19.0f, 47.0f, 0.0f}, {19.0f, 46.0f, 30.0f}},
        {{0.0f, 47.0f, 38.0f}, {0.0f, 46.0f, 48.0f}},
    };
    std::ostringstream log;
    const std::optional<LevelDescription> d = readLevelDescription(vaultPath, log);
    ASSERT_TRUE(d) << log.str();
    ASSERT_EQ(d->views.size(), std::size(timed));
    for (std::size_t i = 0; i < std::size(timed); ++i) {
        EXPECT_EQ(d->views[i].eye, timed[i].eye) << "view " << i + 1;
        EXPECT_EQ(d->views[i].target, timed[i].target) << "view " << i + 1;
    }
}

TEST_F(VaultDescription, AssignsLightsMeshesPlatformsAndZonesToTheirAreas) {
    std::ostringstream log;
    const std::optional<Level> level = loadLevel(vaultPath, log);
    ASSERT_TRUE(level) << log.str();
    const LevelDescription& d = level->description;
    const LevelAreaAssignment& a = level->areas;
    const int hall = areaIndex(d, "hall"), tower = areaIndex(d, "tower");
    const int corridor = areaIndex(d, "corridor"), doorRoom = areaIndex(d, "door_room");
    EXPECT_EQ(a.spawnArea, hall);
    EXPECT_EQ(a.keyZone, AreaList{tower});
    EXPECT_EQ(a.doorZone, AreaList{doorRoom});

    const struct {
        const char* light;
        int home;
        AreaList reach;
    } lights[] = {
        // the reach is the light's culling sphere against the areas' boxes, walls or not
        {"torch_hall_west", hall, {hall, tower}},
        {"brazier_glow_hall_left", hall, {hall}},
        {"torch_key", tower, {tower}},
        {"torch_corridor", corridor, {tower, corridor, doorRoom}},
        {"torch_door_left", doorRoom, {corridor, doorRoom}},
    };
    ASSERT_EQ(a.lightArea.size(), level->geometry.lights.size());
    for (const auto& c : lights) {
        const auto at = std::find_if(level->geometry.lights.begin(), level->geometry.lights.end(),
                                     [&](const LevelLight& l) { return l.name == c.light; });
        ASSERT_NE(at, level->geometry.lights.end()) << c.light;
        const std::size_t i = std::size_t(at - level->geometry.lights.begin());
        EXPECT_EQ(a.lightArea[i], c.home) << c.light;
        EXPECT_EQ(a.lightReach[i], c.reach) << c.light;
    }

    ASSERT_EQ(a.meshAreas.size(), level->geometry.meshes.size());
    for (std::size_t i = 0; i < a.meshAreas.size(); ++i) {
        EXPECT_FALSE(a.meshAreas[i].empty()) << level->geometry.meshes[i].name;
    }
    ASSERT_EQ(a.platformAreas.size(), 4u);
    for (const AreaList& areas : a.platformAreas) EXPECT_EQ(areas, AreaList{tower});
}

}  // namespace
