// The dungeon generator: the plan of the rooms along the route, then the solids, platforms,
// lights, zones, route, areas and portals of each room, then the files.
//
// The rooms follow each other towards -z, each entered through a doorway in its south wall (the
// previous room's north wall) at its floor's height. A room rises from its floor to the floor of
// the next one: by a lift in a recess of its floor beside the ledge that leads on, or by a jump
// onto a block against a side wall and a jump from there onto the ledge against the north wall;
// a corridor does not rise. The spawn room's floor is at y = 1, above the game's ground plane.
#include "level/dungeon_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "level/fbx_scene.h"

std::uint64_t SeedRandom::next() {
    state += 0x9e3779b97f4a7c15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

int SeedRandom::range(int low, int high) {
    const std::uint64_t span = std::uint64_t(std::int64_t(high) - low + 1);
    return int(std::int64_t(low) + std::int64_t(next() % span));
}

LevelSolid boxSolid(const glm::dvec3& lo, const glm::dvec3& hi) {
    LevelSolid solid;
    for (const double x : {lo.x, hi.x}) {
        for (const double y : {lo.y, hi.y}) {
            for (const double z : {lo.z, hi.z}) solid.positions.push_back({x, y, z});
        }
    }
    // index = 4 xi + 2 yi + zi; each face counter-clockwise seen from outside
    solid.polygons = {{1, 5, 7, 3}, {4, 0, 2, 6}, {5, 4, 6, 7},
                      {0, 1, 3, 2}, {3, 7, 6, 2}, {0, 4, 5, 1}};
    return solid;
}

std::string levelNumber(double value) {
    // Four decimals by whole-number arithmetic: no locale, no printf rounding differences.
    const double scaled = value * 10000.0;
    long long units = (long long)(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    const bool negative = units < 0;
    if (negative) units = -units;
    std::string text = std::to_string(units / 10000);
    long long fraction = units % 10000;
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        digits.insert(0, 4 - digits.size(), '0');
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        text += "." + digits;
    }
    return negative && units != 0 ? "-" + text : text;
}

namespace {

const glm::dvec3 torchColour(1.0, 0.62, 0.3);
const glm::dvec3 brazierColour(0.9, 0.5, 0.22);

constexpr double wall = 1.0;           // thickness of every wall
constexpr double doorHalfWidth = 3.0;  // doorways between rooms
constexpr double doorHeight = 9.0;
constexpr double liftHalf = 2.0;     // the lifts are 4 x 0.5 x 4
constexpr double recessHalf = 2.3;   // the recess a lift rests in
constexpr double recessDepth = 0.5;  // below the floor
constexpr double liftRest = 0.05;    // a lift's top above the floor it rests at
constexpr double headroom = 14.0;    // ceiling above the highest floor of a room
constexpr double blockDepth = 6.5;   // the block a jump lands on, along z
constexpr double blockWidth = 5.0;
constexpr double takeOffGap = 2.0;  // from the take-off to the face of the block jumped onto
constexpr double spawnFloor = 1.0;

enum class Climb { flat, lift, ledges };

struct Room {
    Climb climb = Climb::flat;
    double width = 16, depth = 24;  // inner x and z extents
    double floor = 0, rise = 0, ceiling = 0;
    double south = 0, north = 0;  // inner faces, z
    double ledgeDepth = 8;        // the ledge against the north wall, along z
    double liftX = 0;             // lift: x of its centre
    double blockRise = 0;         // ledges: height of the block above the floor
    int side = 1;                 // ledges: the wall the block stands against (+1 east, -1 west)
    double doorX = 0;             // the doorway to the next room
    double half() const { return width / 2; }
    double top() const { return floor + rise; }
    double liftZ() const { return north + ledgeDepth + recessHalf; }
};

std::string numbers(std::initializer_list<double> values) {
    std::string out;
    for (const double v : values) {
        if (!out.empty()) out += ' ';
        out += levelNumber(v);
    }
    return out;
}

class Builder {
public:
    explicit Builder(GeneratedDungeon& d) : d(d) {}

    GeneratedMaterial& material(GeneratedSceneFile& file, const std::string& name,
                                const std::string& texture, double tile, bool shadow,
                                double shininess = 8.0) {
        file.materials.push_back({name, texture, tile, shininess, shadow, {}});
        return file.materials.back();
    }

    // A box drawn with `material` (unless null) and solid unless `collide` is false.
    void solid(GeneratedSceneFile& file, GeneratedMaterial* material, const glm::dvec3& lo,
               const glm::dvec3& hi, bool collide = true) {
        const LevelSolid box = boxSolid(lo, hi);
        if (material != nullptr) material->solids.push_back(box);
        if (collide) file.collision.push_back(box);
    }

    void sconce(GeneratedMaterial& iron, GeneratedMaterial& wood, const std::string& name,
                const glm::dvec3& flame, int nx, int nz) {
        d.lights.push_back({name, flame, torchColour});
        const double wx = flame.x - 0.6 * nx, wz = flame.z - 0.6 * nz;
        const auto piece = [&](GeneratedMaterial& m, double a0, double a1, double across, double y0,
                               double y1) {
            const double cx0 = wx + nx * a0, cz0 = wz + nz * a0;
            const double cx1 = wx + nx * a1, cz1 = wz + nz * a1;
            const double tx = -nz, tz = nx;
            const double xs[4] = {cx0 + tx * across, cx0 - tx * across, cx1 + tx * across,
                                  cx1 - tx * across};
            const double zs[4] = {cz0 + tz * across, cz0 - tz * across, cz1 + tz * across,
                                  cz1 - tz * across};
            m.solids.push_back(
                boxSolid({*std::min_element(xs, xs + 4), y0, *std::min_element(zs, zs + 4)},
                         {*std::max_element(xs, xs + 4), y1, *std::max_element(zs, zs + 4)}));
        };
        const double fy = flame.y;
        piece(iron, 0.0, 0.08, 0.18, fy - 1.0, fy - 0.3);     // back plate
        piece(iron, 0.05, 0.62, 0.05, fy - 0.68, fy - 0.58);  // arm
        piece(iron, 0.47, 0.73, 0.13, fy - 0.62, fy - 0.48);  // cup
        piece(wood, 0.54, 0.66, 0.06, fy - 0.75, fy + 0.02);  // torch
    }

    void brazier(GeneratedMaterial& iron, const std::string& name, double x, double floor,
                 double z) {
        solid(d.side, &iron, {x - 0.25, floor, z - 0.25}, {x + 0.25, floor + 1.0, z + 0.25}, false);
        solid(d.side, &iron, {x - 0.6, floor + 1.0, z - 0.6}, {x + 0.6, floor + 1.4, z + 0.6},
              false);
        solid(d.side, nullptr, {x - 0.6, floor, z - 0.6}, {x + 0.6, floor + 1.4, z + 0.6});
        d.lights.push_back({name, {x, floor + 1.6, z}, brazierColour});
    }

    GeneratedDungeon& d;
};

std::vector<Room> planRooms(SeedRandom& random) {
    const int count = random.range(4, 12);
    std::vector<Room> rooms(count);
    for (Room& room : rooms) {
        const int pick = random.range(0, 99);
        room.climb = pick < 50 ? Climb::lift : pick < 82 ? Climb::ledges : Climb::flat;
    }
    if (rooms.back().climb == Climb::flat) rooms.back().climb = Climb::lift;
    // At least three lifts: the platforms are the way up.
    int lifts = 0;
    for (const Room& room : rooms) lifts += room.climb == Climb::lift ? 1 : 0;
    for (int i = count - 1; i >= 0 && lifts < 3; --i) {
        if (rooms[i].climb != Climb::lift) {
            rooms[i].climb = Climb::lift;
            ++lifts;
        }
    }
    double floor = spawnFloor;
    double south = 0.0;
    for (int i = 0; i < count; ++i) {
        Room& room = rooms[i];
        const bool last = i == count - 1;
        if (room.climb == Climb::flat) {
            room.width = 8;
            room.depth = 2 * random.range(6, 10);
        } else {
            room.width = 2 * random.range(8, 12);
            room.depth = 2 * random.range(11, 15);
        }
        room.ledgeDepth = last ? 10 : 8;
        if (room.climb == Climb::lift) {
            room.rise = random.range(8, 16);
            const int reach = int(room.half()) - 4;
            room.liftX = random.range(-reach, reach);
        } else if (room.climb == Climb::ledges) {
            room.blockRise = random.range(6, 9) / 2.0;
            room.rise = room.blockRise + random.range(6, 9) / 2.0;
            room.side = random.chance(50) ? 1 : -1;
        }
        room.floor = floor;
        room.ceiling = floor + room.rise + headroom;
        room.south = south;
        room.north = south - room.depth;
        floor += room.rise;
        south = room.north - wall;
    }
    for (int i = 0; i + 1 < count; ++i) {
        const int reach = int(std::min(rooms[i].half(), rooms[i + 1].half())) - 4;
        rooms[i].doorX = random.range(-reach, reach);
    }
    return rooms;
}

FbxMeshData meshData(const std::vector<LevelSolid>& solids, double tile) {
    FbxMeshData data;
    for (const LevelSolid& solid : solids) {
        const int base = int(data.positions.size());
        data.positions.insert(data.positions.end(), solid.positions.begin(), solid.positions.end());
        for (const std::vector<int>& polygon : solid.polygons) {
            std::vector<glm::dvec3> points;
            std::vector<int> indices;
            for (const int i : polygon) {
                points.push_back(solid.positions[i]);
                indices.push_back(base + i);
            }
            const glm::dvec3 n = polygonNormal(points);
            int axis = 0;
            for (int k = 1; k < 3; ++k) {
                if (std::abs(n[k]) > std::abs(n[axis])) axis = k;
            }
            data.polygons.push_back(indices);
            for (const glm::dvec3& p : points) {
                data.normals.push_back(n);
                const glm::dvec2 uv = axis == 0   ? glm::dvec2(p.z, p.y)
                                      : axis == 1 ? glm::dvec2(p.x, p.z)
                                                  : glm::dvec2(p.x, p.y);
                data.uvs.push_back(uv / tile);
            }
        }
    }
    return data;
}

const glm::dvec3 collisionColour(1.0, 0.0, 1.0);  // no visible material has it

std::string staticFile(const GeneratedSceneFile& file) {
    FbxScene scene;
    for (std::size_t i = 0; i < file.materials.size(); ++i) {
        const GeneratedMaterial& m = file.materials[i];
        if (m.solids.empty()) continue;
        // A small colour step keeps materials that share a texture apart for the importer.
        const FbxScene::Id id =
            scene.material(m.name, {0.8 - 0.004 * double(i), 0.8, 0.8}, m.shininess, m.texture);
        scene.mesh(m.meshName(), meshData(m.solids, m.tile), id);
    }
    if (!file.collision.empty()) {
        const FbxScene::Id collision = scene.material("Collision", collisionColour);
        scene.mesh("collision", meshData(file.collision, 1.0), collision);
    }
    return scene.binary();
}

}  // namespace

GeneratedDungeon generateDungeon(std::uint64_t seed, int candidate) {
    // Candidate k draws from the k-th number of the seed's own sequence.
    SeedRandom seeds(seed);
    std::uint64_t start = seeds.next();
    for (int k = 0; k < candidate; ++k) start = seeds.next();
    SeedRandom random(start);

    GeneratedDungeon d;
    d.seed = seed;
    d.candidate = candidate;
    Builder b(d);
    const std::vector<Room> rooms = planRooms(random);
    const int count = int(rooms.size());
    d.rooms = count;

    // Materials are kept in vectors that must not move while references are held: reserve.
    d.side.materials.reserve(4);
    d.main.materials.reserve(std::size_t(count) * 4 + 2);
    GeneratedMaterial& iron = b.material(d.side, "sconces", "iron_door.dds", 1.0, false, 32.0);
    GeneratedMaterial& sticks = b.material(d.side, "torch_sticks", "wood.dds", 1.0, false);
    GeneratedMaterial& braziers = b.material(d.side, "braziers", "iron_door.dds", 1.2, true, 24.0);
    GeneratedMaterial& pedestal = b.material(d.side, "key_pedestal", "stone_block.dds", 2.0, true);

    const Room& first = rooms.front();
    d.spawn = {0.0, first.floor + 2.55 + 2.0, first.south - 5.0};
    d.route.push_back("land " + levelNumber(first.floor));

    int platformCount = 0;
    for (int i = 0; i < count; ++i) {
        const Room& r = rooms[i];
        const bool last = i == count - 1;
        const std::string id = std::to_string(i + 1);
        GeneratedMaterial& floor = b.material(d.main, "floor_" + id, "stone_floor.dds", 8.0, false);
        GeneratedMaterial& walls = b.material(d.main, "walls_" + id, "stone_wall.dds", 8.0, true);
        GeneratedMaterial& ceiling =
            b.material(d.main, "ceiling_" + id, "stone_block.dds", 6.0, false);
        GeneratedMaterial& ledges =
            b.material(d.main, "ledges_" + id, "stone_block.dds", 4.0, true);
        const double h = r.half(), f = r.floor;
        const double southEnd = r.south + (i == 0 ? 0.0 : wall);  // the floor runs through the door

        // Floor: one slab, or a bottom layer and a top layer around the lift's recess.
        if (r.climb == Climb::lift) {
            const double lz = r.liftZ(), lx = r.liftX;
            b.solid(d.main, &floor, {-h, f - 1, r.north}, {h, f - recessDepth, southEnd});
            b.solid(d.main, &floor, {-h, f - recessDepth, lz + recessHalf}, {h, f, southEnd});
            b.solid(d.main, &floor, {-h, f - recessDepth, r.north}, {h, f, lz - recessHalf});
            b.solid(d.main, &floor, {-h, f - recessDepth, lz - recessHalf},
                    {lx - recessHalf, f, lz + recessHalf});
            b.solid(d.main, &floor, {lx + recessHalf, f - recessDepth, lz - recessHalf},
                    {h, f, lz + recessHalf});
        } else {
            b.solid(d.main, &floor, {-h, f - 1, r.north}, {h, f, southEnd});
        }
        // Side walls reach half into the walls across the room's ends.
        b.solid(d.main, &walls, {-h - wall, f - 1, r.north - 0.5},
                {-h, r.ceiling + 0.5, r.south + 0.5});
        b.solid(d.main, &walls, {h, f - 1, r.north - 0.5},
                {h + wall, r.ceiling + 0.5, r.south + 0.5});
        if (i == 0) {
            b.solid(d.main, &walls, {-h - wall, f - 1, r.south},
                    {h + wall, r.ceiling + 0.5, r.south + wall});
        }
        const double zw = r.north - wall;
        if (last) {
            b.solid(d.main, &walls, {-h - wall, f - 1, zw}, {h + wall, r.ceiling + 0.5, r.north});
        } else {
            const Room& next = rooms[i + 1];
            const double xm = std::max(h, next.half()) + wall;
            const double yb = f - 1, yt = std::max(r.ceiling, next.ceiling) + 0.5;
            const double dx = r.doorX, fn = next.floor;
            b.solid(d.main, &walls, {-xm, yb, zw}, {dx - doorHalfWidth, yt, r.north});
            b.solid(d.main, &walls, {dx + doorHalfWidth, yb, zw}, {xm, yt, r.north});
            b.solid(d.main, &walls, {dx - doorHalfWidth - 0.5, fn + doorHeight, zw},
                    {dx + doorHalfWidth + 0.5, yt, r.north});
            if (fn - 1 > yb) {
                b.solid(d.main, &walls, {dx - doorHalfWidth - 0.5, yb, zw},
                        {dx + doorHalfWidth + 0.5, fn - 1, r.north});
            }
        }
        b.solid(d.main, &ceiling, {-h - wall, r.ceiling, r.north - 0.5},
                {h + wall, r.ceiling + 1, r.south + 0.5});
        // The ledge against the north wall that leads on.
        if (r.rise > 0) {
            b.solid(d.main, &ledges, {-h - 0.5, f, r.north},
                    {h + 0.5, r.top(), r.north + r.ledgeDepth});
        }

        // Torches on the side walls, and one above the ledge.
        b.sconce(iron, sticks, "torch_" + id + "_west", {-h + 0.6, f + 7, r.south - 4}, 1, 0);
        b.sconce(iron, sticks, "torch_" + id + "_east", {h - 0.6, f + 7, r.south - 10}, -1, 0);
        int upperSide = r.climb == Climb::ledges ? -r.side : (random.chance(50) ? 1 : -1);
        if (r.rise > 0) {
            b.sconce(iron, sticks, "torch_" + id + "_ledge",
                     {upperSide * (h - 0.6), r.top() + 7, r.north + 4}, -upperSide, 0);
        }
        if (i == 0) {
            b.brazier(braziers, "brazier_glow_spawn_west", -h + 2, f, r.south - 2);
            b.brazier(braziers, "brazier_glow_spawn_east", h - 2, f, r.south - 2);
        }

        // The way up, and the route over it.
        const auto walk = [&](double x, double z, std::optional<double> foot = std::nullopt) {
            d.route.push_back("walk " + numbers({x, z}) +
                              (foot ? " " + levelNumber(*foot) : std::string()));
        };
        if (r.climb == Climb::lift) {
            const std::string name = "lift" + std::to_string(++platformCount);
            const double lx = r.liftX, lz = r.liftZ();
            const glm::dvec3 low(lx, f + liftRest - 0.25, lz),
                high(lx, r.top() + liftRest - 0.25, lz);
            d.platforms.push_back({name,
                                   {4.0, 0.5, 4.0},
                                   {{0, low}, {40, low}, {90, high}, {130, high}, {170, low}}});
            walk(lx, lz + liftHalf + 1.0);
            d.route.push_back("wait " + name + " 2 20");
            d.route.push_back("board " + numbers({lx, lz}));
            d.route.push_back("ride " + name + " 92 120 " + levelNumber(r.top() + liftRest));
            walk(lx, r.north + r.ledgeDepth - 3, r.top());
        } else if (r.climb == Climb::ledges) {
            const int s = r.side;
            const double blockNorth = r.north + r.ledgeDepth - 0.5;
            const double blockSouth = blockNorth + blockDepth;
            const double inner = s * (h - blockWidth), outer = s * (h + 0.5);
            b.solid(d.main, &ledges, {std::min(inner, outer), f, blockNorth},
                    {std::max(inner, outer), f + r.blockRise, blockSouth});
            const double takeOffX = s * (h - blockWidth - takeOffGap);
            const double blockMiddle = (blockNorth + blockSouth) / 2;
            walk(takeOffX, blockSouth + 3);
            walk(takeOffX, blockMiddle);
            d.route.push_back("jump " + numbers({s * (h - 0.5), blockMiddle, f + r.blockRise}));
            const double onBlock = s * (h - 2.5);
            walk(onBlock, r.north + r.ledgeDepth + 1.5, f + r.blockRise);
            // The key room's door and its frame stand up to 0.8 before the north wall.
            d.route.push_back("jump " + numbers({onBlock, r.north + (last ? 1.5 : 1.0), r.top()}));
        }
        // On to the next room through the doorway, or to the key and the door.
        if (!last) {
            walk(r.doorX, r.north + 2);
            walk(r.doorX, r.north - wall - 3, rooms[i + 1].floor);
        } else {
            const int keySide = random.chance(50) ? 1 : -1;
            const double top = r.top(), zn = r.north;
            const double kx = -keySide * (h - 5), dx = keySide * (h - 5.5);
            b.solid(d.side, &pedestal, {kx - 0.7, top, zn + 0.8}, {kx + 0.7, top + 1.2, zn + 2.2});
            const double ky = top + 1.2;
            for (const auto& [lo, hi] :
                 std::vector<std::pair<glm::dvec2, glm::dvec2>>{{{-0.3, -0.3}, {0.3, -0.18}},
                                                                {{-0.3, 0.18}, {0.3, 0.3}},
                                                                {{-0.3, -0.25}, {-0.18, 0.25}},
                                                                {{0.18, -0.25}, {0.3, 0.25}},
                                                                {{0.27, -0.05}, {1.1, 0.05}},
                                                                {{0.75, 0.0}, {0.85, 0.22}},
                                                                {{0.95, 0.0}, {1.05, 0.17}}}) {
                d.keyParts.push_back(boxSolid({kx - 0.4 + lo.x, ky, zn + 1.5 + lo.y},
                                              {kx - 0.4 + hi.x, ky + 0.1, zn + 1.5 + hi.y}));
            }
            d.keyZone[0] = {kx - 2.5, top + 3.8, zn + 2.5};
            d.keyZone[1] = {kx + 2.5, top + 5.8, zn + 7.0};
            GeneratedMaterial& door =
                b.material(d.main, "heavy_door", "iron_door.dds", 6.0, true, 32.0);
            GeneratedMaterial& frame =
                b.material(d.main, "door_frame", "stone_block.dds", 4.0, true);
            b.solid(d.main, &door, {dx - 3, top, zn}, {dx + 3, top + 9, zn + 0.5});
            b.solid(d.main, &frame, {dx - 3.8, top, zn}, {dx - 3, top + 10, zn + 0.8});
            b.solid(d.main, &frame, {dx + 3, top, zn}, {dx + 3.8, top + 10, zn + 0.8});
            b.solid(d.main, &frame, {dx - 3.9, top + 9, zn}, {dx + 3.9, top + 10, zn + 0.8}, false);
            d.doorZone[0] = {dx - 2.5, top + 3.8, zn + 1.0};
            d.doorZone[1] = {dx + 2.5, top + 5.8, zn + 6.0};
            const double brazierX = r.climb == Climb::lift
                                        ? (r.liftX >= 0 ? r.liftX - 3 : r.liftX + 3)
                                        : -r.side * (h - 4);
            b.brazier(braziers, "brazier_glow_key", brazierX, top, zn + 8.5);
            walk(kx, zn + 4.5);
            d.route.push_back("take");
            walk(dx, zn + 3.5);
            d.route.push_back("escape");
        }

        // The room's open space, its doorway on, its recess; the portal to the next room.
        GeneratedDungeon::Area area{"room" + id, {{{-h, f, r.north}, {h, r.ceiling, r.south}}}};
        if (!last) {
            const double fn = rooms[i + 1].floor;
            area.boxes.push_back({{r.doorX - doorHalfWidth, fn, zw},
                                  {r.doorX + doorHalfWidth, fn + doorHeight, r.north}});
            d.portals.push_back({"door" + id,
                                 "room" + id,
                                 "room" + std::to_string(i + 2),
                                 {r.doorX - doorHalfWidth, fn, zw},
                                 {r.doorX + doorHalfWidth, fn + doorHeight, zw}});
        }
        if (r.climb == Climb::lift) {
            const double lz = r.liftZ();
            area.boxes.push_back({{r.liftX - recessHalf, f - recessDepth, lz - recessHalf},
                                  {r.liftX + recessHalf, f, lz + recessHalf}});
        }
        d.areas.push_back(area);
        d.views.push_back({{0.0, f + 7, r.south - 2}, {0.0, f + 5, r.north}});
    }
    return d;
}

std::vector<std::string> dungeonFiles(const GeneratedDungeon& d, const std::string& folder) {
    std::vector<std::string> files;
    files.push_back(staticFile(d.main));
    files.push_back(staticFile(d.side));
    {
        FbxScene scene;
        const FbxScene::Id wood = scene.material("platform_wood", {0.7, 0.5, 0.3}, 8.0, "wood.dds");
        const FbxScene::Id collision = scene.material("Collision", collisionColour);
        const FbxScene::Id group = scene.node("platforms");
        for (const GeneratedPlatform& p : d.platforms) {
            const glm::dvec3 half = p.size / 2.0;
            const LevelSolid shape = boxSolid(-half, half);
            const FbxScene::Id node =
                scene.mesh(p.name, meshData({shape}, 2.0), wood, p.keys.front().second, group);
            // The obstacle box is placed at this child's world translation each frame.
            scene.mesh(p.name + "_collision", meshData({shape}, 1.0), collision, glm::dvec3(0.0),
                       node);
            scene.animate(node, p.keys);
        }
        files.push_back(scene.binary());
    }
    {
        FbxScene scene;
        for (const GeneratedLight& light : d.lights) {
            scene.pointLight(light.name, light.colour, light.position);
        }
        files.push_back(scene.binary());
    }
    {
        FbxScene scene;
        const FbxScene::Id gold = scene.material("key_gold", {1.0, 0.8, 0.3}, 64.0, "gold.dds");
        scene.mesh("key", meshData(d.keyParts, 0.5), gold);
        files.push_back(scene.binary());
    }

    std::string ini;
    const auto line = [&](const std::string& s) { ini += s + "\n"; };
    line("; A dungeon made by the level generator from the seed " + std::to_string(d.seed) +
         " (candidate " + std::to_string(d.candidate + 1) + ").");
    line("");
    line("[level]");
    line("name = dungeon_" + std::to_string(d.seed));
    line("title = Dungeon " + std::to_string(d.seed));
    line("textures = textures/dungeon");
    line("");
    line("[files]");
    static const char* keys[5] = {"main", "side", "platforms", "lights", "key"};
    for (int k = 0; k < 5; ++k)
        line(std::string(keys[k]) + " = " + folder + "/" + dungeonFileNames[k]);
    line("");
    line("[spawn]");
    line("position = " + numbers({d.spawn.x, d.spawn.y, d.spawn.z}));
    line("yaw = " + levelNumber(d.yaw));
    line("pitch = 0");
    line("");
    line("[zones]");
    line("key = " + numbers({d.keyZone[0].x, d.keyZone[0].y, d.keyZone[0].z, d.keyZone[1].x,
                             d.keyZone[1].y, d.keyZone[1].z}));
    line("door = " + numbers({d.doorZone[0].x, d.doorZone[0].y, d.doorZone[0].z, d.doorZone[1].x,
                              d.doorZone[1].y, d.doorZone[1].z}));
    line("");
    line("[route]");
    for (std::size_t i = 0; i < d.route.size(); ++i) {
        line("step" + std::to_string(i + 1) + " = " + d.route[i]);
    }
    line("");
    line("[views]");
    for (std::size_t i = 0; i < d.views.size(); ++i) {
        const auto& [eye, target] = d.views[i];
        line("view" + std::to_string(i + 1) + " = " +
             numbers({eye.x, eye.y, eye.z, target.x, target.y, target.z}));
    }
    for (const GeneratedDungeon::Area& area : d.areas) {
        line("");
        line("[area." + area.name + "]");
        for (std::size_t i = 0; i < area.boxes.size(); ++i) {
            const auto& [lo, hi] = area.boxes[i];
            line("box" + std::to_string(i + 1) + " = " +
                 numbers({lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}));
        }
    }
    for (const GeneratedDungeon::Portal& portal : d.portals) {
        line("");
        line("[portal." + portal.name + "]");
        line("areas = " + portal.first + " " + portal.second);
        line("rectangle = " + numbers({portal.lo.x, portal.lo.y, portal.lo.z, portal.hi.x,
                                       portal.hi.y, portal.hi.z}));
    }
    files.push_back(ini);
    return files;
}
