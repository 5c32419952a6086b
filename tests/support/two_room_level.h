// A second level, made here: two rooms joined by one doorway (the one portal). The spawn room
// has a block against its east wall to jump onto and the ledge against its north wall to jump
// onto from there; the doorway on that ledge leads into the key room, where a lift rising out of a
// pit carries the player up to the ledge with the key on its pedestal and the heavy door. Written
// as a level folder by the level library's own writer (level/dungeon_generator.h: binary FBX
// scene files and level.ini) with the generator's measures (walls, doorways, pits, torches and
// braziers where its rooms have them), so it keeps every rule a level keeps, and read back
// through the game's own loaders and checks. Header only: it needs the level library.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "level/dungeon.h"
#include "level/dungeon_generator.h"
#include "level/level.h"
#include "level/level_rules.h"
#include "scene/model.h"

namespace test {

// What the level is called in its description, and by the records.
inline constexpr const char* twoRoomName = "two_rooms";
inline constexpr const char* twoRoomTitle = "Two Rooms";

namespace tworooms {

// A solid box into `file`, drawn with `material` (unless null), solid unless `collide` is false.
inline void box(GeneratedSceneFile& file, GeneratedMaterial* material, const glm::dvec3& lo,
                const glm::dvec3& hi, bool collide = true) {
    const LevelSolid solid = boxSolid(lo, hi);
    if (material != nullptr) material->solids.push_back(solid);
    if (collide) file.collision.push_back(solid);
}

// A torch on a side wall: its flame at `flame`, the wall behind it towards -nx (nx is +1 on the
// west wall, -1 on the east); the sconce's pieces as the generator shapes them.
inline void sconce(GeneratedDungeon& d, GeneratedMaterial& iron, GeneratedMaterial& wood,
                   const std::string& name, const glm::dvec3& flame, int nx) {
    d.lights.push_back({name, flame, {1.0, 0.62, 0.3}});
    const double wx = flame.x - 0.6 * nx;
    const auto piece = [&](GeneratedMaterial& m, double a0, double a1, double across, double y0,
                           double y1) {
        const double x0 = wx + nx * a0, x1 = wx + nx * a1;
        m.solids.push_back(boxSolid({std::min(x0, x1), y0, flame.z - across},
                                    {std::max(x0, x1), y1, flame.z + across}));
    };
    const double fy = flame.y;
    piece(iron, 0.0, 0.08, 0.18, fy - 1.0, fy - 0.3);     // back plate
    piece(iron, 0.05, 0.62, 0.05, fy - 0.68, fy - 0.58);  // arm
    piece(iron, 0.47, 0.73, 0.13, fy - 0.62, fy - 0.48);  // cup
    piece(wood, 0.54, 0.66, 0.06, fy - 0.75, fy + 0.02);  // torch
}

// A brazier standing on `floor` at (x, z), its glow light above the bowl.
inline void brazier(GeneratedDungeon& d, GeneratedMaterial& iron, const std::string& name, double x,
                    double floor, double z) {
    box(d.side, &iron, {x - 0.25, floor, z - 0.25}, {x + 0.25, floor + 1.0, z + 0.25}, false);
    box(d.side, &iron, {x - 0.6, floor + 1.0, z - 0.6}, {x + 0.6, floor + 1.4, z + 0.6}, false);
    box(d.side, nullptr, {x - 0.6, floor, z - 0.6}, {x + 0.6, floor + 1.4, z + 0.6});
    d.lights.push_back({name, {x, floor + 1.6, z}, {0.9, 0.5, 0.22}});
}

}  // namespace tworooms

// The level in memory. Room 1 (the spawn room): 16 x 24, floor at 1, from z = 0 to -24; its
// block (x 3 to 8.5, top at 4.5) and its north ledge (top at 8, 8 deep). Room 2 (the key room):
// 16 x 24 beyond the doorway wall (z -24 to -25), floor at 8, from z = -25 to -49; the lift over
// its pit at (0, -36.7) rises from 8.05 to 16.05 beside the key ledge (top at 16, 10 deep).
inline GeneratedDungeon twoRoomDungeon() {
    using tworooms::box;
    GeneratedDungeon d;
    d.rooms = 2;
    d.plan = {"ledges", "lift"};
    d.main.materials.reserve(16);
    d.side.materials.reserve(4);
    const auto material = [](GeneratedSceneFile& file, const std::string& name,
                             const std::string& texture, double tile, bool shadow,
                             double shininess = 8.0) -> GeneratedMaterial& {
        file.materials.push_back({name, texture, tile, shininess, shadow, {}});
        return file.materials.back();
    };
    GeneratedMaterial& iron = material(d.side, "sconces", "iron_door.dds", 1.0, false, 32.0);
    GeneratedMaterial& sticks = material(d.side, "torch_sticks", "wood.dds", 1.0, false);
    GeneratedMaterial& braziers = material(d.side, "braziers", "iron_door.dds", 1.2, true, 24.0);
    GeneratedMaterial& pedestal = material(d.side, "key_pedestal", "stone_block.dds", 2.0, true);

    // Room 1.
    GeneratedMaterial& floor1 = material(d.main, "floor_1", "stone_floor.dds", 8.0, false);
    GeneratedMaterial& walls1 = material(d.main, "walls_1", "stone_wall.dds", 8.0, true);
    GeneratedMaterial& ceiling1 = material(d.main, "ceiling_1", "stone_block.dds", 6.0, false);
    GeneratedMaterial& ledges1 = material(d.main, "ledges_1", "stone_block.dds", 4.0, true);
    box(d.main, &floor1, {-8, 0, -24}, {8, 1, 0});
    box(d.main, &walls1, {-9, 0, -24.5}, {-8, 22.5, 0.5});
    box(d.main, &walls1, {8, 0, -24.5}, {9, 22.5, 0.5});
    box(d.main, &walls1, {-9, 0, 0}, {9, 22.5, 1});
    // The wall between the rooms, its doorway 6 wide and 9 high on the key room's floor.
    box(d.main, &walls1, {-9, 0, -25}, {-3, 30.5, -24});
    box(d.main, &walls1, {3, 0, -25}, {9, 30.5, -24});
    box(d.main, &walls1, {-3.5, 17, -25}, {3.5, 30.5, -24});
    box(d.main, &walls1, {-3.5, 0, -25}, {3.5, 7, -24});
    box(d.main, &ceiling1, {-9, 22, -24.5}, {9, 23, 0.5});
    box(d.main, &ledges1, {-8.5, 1, -24}, {8.5, 8, -16});
    box(d.main, &ledges1, {3, 1, -16.5}, {8.5, 4.5, -10});
    tworooms::sconce(d, iron, sticks, "torch_1_west", {-7.4, 8, -4}, 1);
    tworooms::sconce(d, iron, sticks, "torch_1_east", {7.4, 8, -10}, -1);
    tworooms::sconce(d, iron, sticks, "torch_1_west_far", {-7.4, 8, -12}, 1);
    tworooms::sconce(d, iron, sticks, "torch_1_ledge", {-7.4, 15, -20}, 1);
    tworooms::brazier(d, braziers, "brazier_glow_spawn_west", -6, 1, -2);
    tworooms::brazier(d, braziers, "brazier_glow_spawn_east", 6, 1, -2);

    // Room 2: the floor round the lift's pit (it runs through the doorway), the pit under it.
    GeneratedMaterial& floor2 = material(d.main, "floor_2", "stone_floor.dds", 8.0, false);
    GeneratedMaterial& walls2 = material(d.main, "walls_2", "stone_wall.dds", 8.0, true);
    GeneratedMaterial& ceiling2 = material(d.main, "ceiling_2", "stone_block.dds", 6.0, false);
    GeneratedMaterial& ledges2 = material(d.main, "ledges_2", "stone_block.dds", 4.0, true);
    const double lz = -36.7, p = 2.3;
    box(d.main, &floor2, {-8, 7, lz + p}, {8, 8, -24});
    box(d.main, &floor2, {-8, 7, -49}, {8, 8, lz - p});
    box(d.main, &floor2, {-8, 7, lz - p}, {-p, 8, lz + p});
    box(d.main, &floor2, {p, 7, lz - p}, {8, 8, lz + p});
    box(d.main, &floor2, {-p - 1, 1, lz - p - 1}, {p + 1, 2, lz + p + 1});
    box(d.main, &floor2, {-p - 1, 2, lz - p - 1}, {-p, 7, lz + p + 1});
    box(d.main, &floor2, {p, 2, lz - p - 1}, {p + 1, 7, lz + p + 1});
    box(d.main, &floor2, {-p, 2, lz - p - 1}, {p, 7, lz - p});
    box(d.main, &floor2, {-p, 2, lz + p}, {p, 7, lz + p + 1});
    box(d.main, &walls2, {-9, 7, -49.5}, {-8, 30.5, -24.5});
    box(d.main, &walls2, {8, 7, -49.5}, {9, 30.5, -24.5});
    box(d.main, &walls2, {-9, 7, -50}, {9, 30.5, -49});
    box(d.main, &ceiling2, {-9, 30, -49.5}, {9, 31, -24.5});
    box(d.main, &ledges2, {-8.5, 8, -49}, {8.5, 16, -39});
    tworooms::sconce(d, iron, sticks, "torch_2_west", {-7.4, 15, -29}, 1);
    tworooms::sconce(d, iron, sticks, "torch_2_east", {7.4, 15, -35}, -1);
    tworooms::sconce(d, iron, sticks, "torch_2_west_far", {-7.4, 15, -33}, 1);
    tworooms::sconce(d, iron, sticks, "torch_2_ledge", {7.4, 23, -45}, -1);

    // The key on its pedestal and the heavy door in its frame, on the key ledge.
    const double top = 16, zn = -49, kx = -3, dx = 2.5;
    box(d.side, &pedestal, {kx - 0.7, top, zn + 0.8}, {kx + 0.7, top + 1.2, zn + 2.2});
    const double ky = top + 1.2;
    for (const auto& [lo, hi] : keyShape()) {
        d.keyParts.push_back(boxSolid({kx - 0.4 + lo.x, ky, zn + 1.5 + lo.y},
                                      {kx - 0.4 + hi.x, ky + 0.1, zn + 1.5 + hi.y}));
    }
    GeneratedMaterial& door = material(d.main, "heavy_door", "iron_door.dds", 6.0, true, 32.0);
    GeneratedMaterial& frame = material(d.main, "door_frame", "stone_block.dds", 4.0, true);
    box(d.main, &door, {dx - 3, top, zn}, {dx + 3, top + 9, zn + 0.5});
    box(d.main, &frame, {dx - 3.8, top, zn}, {dx - 3, top + 10, zn + 0.8});
    box(d.main, &frame, {dx + 3, top, zn}, {dx + 3.8, top + 10, zn + 0.8});
    box(d.main, &frame, {dx - 3.9, top + 9, zn}, {dx + 3.9, top + 10, zn + 0.8}, false);
    tworooms::brazier(d, braziers, "brazier_glow_key", -3, top, zn + 8.5);
    d.keyZone[0] = {kx - 2.5, top + 3.8, zn + 2.5};
    d.keyZone[1] = {kx + 2.5, top + 5.8, zn + 7.0};
    d.doorZone[0] = {dx - 2.5, top + 3.8, zn + 1.0};
    d.doorZone[1] = {dx + 2.5, top + 5.8, zn + 6.0};

    d.platforms.push_back({"lift1",
                           {4.0, 0.5, 4.0},
                           {{0, {0, 7.8, lz}},
                            {40, {0, 7.8, lz}},
                            {90, {0, 15.8, lz}},
                            {130, {0, 15.8, lz}},
                            {170, {0, 7.8, lz}}}});

    d.spawn = {0.0, 5.55, -5.0};
    d.route = {"land 1",
               // Onto the block, then onto the ledge, and through the doorway.
               "walk 1 -7", "walk 1 -13.25", "jump 7.5 -13.25 4.5", "walk 5.5 -14.5 4.5",
               "jump 5.5 -23 8", "walk 0 -22", "walk 0 -28 8",
               // The lift up to the key ledge.
               "walk 0 -33.7", "wait lift1 2 20", "board 0 -36.7", "ride lift1 92 120 16.05",
               "walk 0 -42 16",
               // The key, then the door.
               "walk -3 -44.5", "take", "walk 2.5 -45.5", "escape"};
    d.views = {{{0, 8, -2}, {0, 6, -24}}, {{0, 15, -27}, {0, 13, -49}}};
    d.areas = {{"room1", {{{-8, 1, -24}, {8, 22, 0}}, {{-3, 8, -25}, {3, 17, -24}}}},
               {"room2", {{{-8, 8, -49}, {8, 30, -25}}, {{-p, 2, lz - p}, {p, 8, lz + p}}}}};
    d.portals = {{"door1", "room1", "room2", {-3, 8, -25}, {3, 17, -25}}};
    return d;
}

// The level folder `root + folder` written; its files named below `root`.
inline bool writeTwoRoomLevel(const std::string& root, const std::string& folder) {
    std::vector<std::string> files = dungeonFiles(twoRoomDungeon(), folder);
    std::string& description = files.back();
    const auto replaceLine = [&](const std::string& start, const std::string& line) {
        const std::size_t at = description.find("\n" + start);
        const std::size_t end = description.find('\n', at + 1);
        description.replace(at + 1, end - at - 1, line);
    };
    replaceLine("name = ", std::string("name = ") + twoRoomName);
    replaceLine("title = ", std::string("title = ") + twoRoomTitle);
    description.replace(0, description.find('\n'),
                        "; Two rooms, one doorway, a jump and a lift: a level made by a test.");
    std::filesystem::create_directories(root + folder);
    for (std::size_t k = 0; k < files.size(); ++k) {
        const std::string name = k < 5 ? dungeonFileNames[k] : dungeonDescriptionName;
        if (!writeFileAtomically(root + folder + "/" + name, files[k])) return false;
    }
    return true;
}

// A level folder below `root` (ending in '/'), as the game plays it from there.
struct LevelFolder {
    Level level;
    ModelPlace place;
};

// The level folder `root + folder` read by the game's own loaders and held to every check and
// rule, its textures the shipped ones below "assets/" of the working directory; a refusal
// writes its line on `log` and gives nothing.
inline std::optional<LevelFolder> loadLevelFolder(const std::string& root,
                                                  const std::string& folder, std::ostream& log) {
    std::optional<LevelDescription> description =
        readLevelDescription(root + folder + "/" + dungeonDescriptionName, log);
    if (!description) return std::nullopt;
    std::optional<LevelGeometry> geometry =
        readLevelGeometryBelow(root, "assets/", *description, log);
    if (!geometry) return std::nullopt;
    std::optional<LevelAreaAssignment> areas = checkLevel(*description, *geometry, log);
    if (!areas || !keepsLevelRules(*description, *geometry, log)) return std::nullopt;
    const std::string textures = "assets/" + description->textures + "/";
    return LevelFolder{Level{std::move(*description), std::move(*geometry), std::move(*areas)},
                       ModelPlace{root, textures}};
}

// The shipped vault as the game starts with it: its description and files below "assets/" of
// the working directory.
inline std::optional<LevelFolder> vaultLevelFolder(std::ostream& log) {
    return loadLevelFolder("assets/", "scenes/dungeon", log);
}

}  // namespace test
