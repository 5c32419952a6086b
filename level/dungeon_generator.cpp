// The dungeon generator: the plan of the rooms along the route, then the solids, platforms,
// lights, zones, route, areas and portals of each room, then the files.
//
// Each room is built in a frame of its own: its local -z is the way on, its south wall the one it
// is entered through. Rooms in a row share a frame, each entered through a doorway in its south
// wall (the previous room's north wall) at its floor's height. A turn is a square flat room left
// through a doorway in a side wall; the rooms after it have a frame turned a quarter about y, so
// the chain heads along -z, -x or +x, never back along +z: every run of rooms sideways lies in a
// band of z of its own, beyond everything before it, and no two rooms meet. A room rises from its
// floor to the floor of the next one: by a lift resting over a pit in its floor beside the ledge
// that leads on, by a taller lift in a narrow shaft, or by a jump onto a block against a side wall
// and a jump from there onto the ledge against the north wall; a corridor, a turn and a ferry room
// (a platform carrying the player over a pit between two landings) do not rise. Some doorways are
// arched. At most three rooms follow one another in a row before a turn, so no view looks down a
// long row of doorways at every torch along it. The spawn room's floor is at y = 1, above the
// game's ground plane.
#include "level/dungeon_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/common.hpp>
#include <optional>
#include <tuple>
#include <utility>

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
constexpr double liftPitHalf = 2.3;  // the pit a lift rests over: 0.3 of gap around the lift
constexpr double liftRest = 0.05;    // a lift's top above the floor it rests at
constexpr double headroom = 14.0;    // ceiling above the highest floor of a room
constexpr double blockDepth = 6.5;   // the block a jump lands on, along z
constexpr double blockWidth = 5.0;
constexpr double takeOffGap = 2.0;  // from the take-off to the face of the block jumped onto
constexpr double spawnFloor = 1.0;
constexpr double turnHalf = 12.0;     // a turn is 24 x 24: as wide as the widest room
constexpr int maxRoomsInARow = 3;     // rooms one view can see down before a turn
constexpr double sideReach = 13.0;    // half the band of z (or x) a row of rooms occupies
constexpr double landingDepth = 8.0;  // the floors either side of a ferry's pit
// A lift's or a ferry's pit: a full jump climbs out of it, and a player standing on its floor
// stays 5.2 and 0.2 clear under the platform resting above it (the platforms' rule).
constexpr double pitDepth = 6.0;
constexpr double ferryGap = 0.25;  // between a waiting ferry and its landing: 0.2 to 0.35

enum class Climb { flat, lift, ledges, shaft, ferry, turn };

// A room's frame: local (x, y, z) turned `quarter` quarter turns to the left about y, then moved
// by `origin`. Quarter turns keep boxes axis-aligned and every coordinate on its grid.
struct Frame {
    int quarter = 0;
    glm::dvec2 origin{0.0};
    glm::dvec2 turn(double x, double z) const {
        for (int q = 0; q < ((quarter % 4) + 4) % 4; ++q) {
            const double t = x;
            x = z;
            z = -t;
        }
        return {x, z};
    }
    glm::dvec3 point(const glm::dvec3& p) const {
        const glm::dvec2 xz = turn(p.x, p.z) + origin;
        return {xz.x + 0.0, p.y, xz.y + 0.0};
    }
    std::pair<glm::dvec3, glm::dvec3> box(const glm::dvec3& lo, const glm::dvec3& hi) const {
        const glm::dvec3 a = point(lo), b = point(hi);
        return {glm::min(a, b), glm::max(a, b)};
    }
};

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
    double ferryX = 0;            // ferry: x of the ferry's path
    double pitLength = 12;        // ferry: the pit along z
    int turnSide = 1;             // turn: the side wall left through (+1 east, -1 west)
    bool sideEntry = false;       // entered through its own south wall, after a turn
    bool arch = false;            // the doorway to the next room is arched
    Frame frame;
    double half() const { return width / 2; }
    double pitSouth() const { return south - landingDepth; }
    double pitNorth() const { return pitSouth() - pitLength; }
    double top() const { return floor + rise; }
    double liftZ() const { return north + ledgeDepth + liftPitHalf; }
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

    // The frame of the room being built: every coordinate handed to the builder is local to it.
    Frame frame;
    glm::dvec3 at(const glm::dvec3& p) const { return frame.point(p); }

    GeneratedMaterial& material(GeneratedSceneFile& file, const std::string& name,
                                const std::string& texture, double tile, bool shadow,
                                double shininess = 8.0) {
        file.materials.push_back({name, texture, tile, shininess, shadow, {}});
        return file.materials.back();
    }

    // A box drawn with `material` (unless null) and solid unless `collide` is false.
    void solid(GeneratedSceneFile& file, GeneratedMaterial* material, const glm::dvec3& lo,
               const glm::dvec3& hi, bool collide = true) {
        const auto [a, b] = frame.box(lo, hi);
        const LevelSolid box = boxSolid(a, b);
        if (material != nullptr) material->solids.push_back(box);
        if (collide) file.collision.push_back(box);
    }

    void sconce(GeneratedMaterial& iron, GeneratedMaterial& wood, const std::string& name,
                const glm::dvec3& localFlame, int localNx, int localNz) {
        const glm::dvec3 flame = at(localFlame);
        const glm::dvec2 normal = frame.turn(localNx, localNz);
        const int nx = int(normal.x), nz = int(normal.y);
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

    void brazier(GeneratedMaterial& iron, const std::string& name, double localX, double floor,
                 double localZ) {
        const glm::dvec3 centre = at({localX, floor, localZ});
        const double x = centre.x, z = centre.z;
        const Frame local = std::exchange(frame, Frame{});
        solid(d.side, &iron, {x - 0.25, floor, z - 0.25}, {x + 0.25, floor + 1.0, z + 0.25}, false);
        solid(d.side, &iron, {x - 0.6, floor + 1.0, z - 0.6}, {x + 0.6, floor + 1.4, z + 0.6},
              false);
        solid(d.side, nullptr, {x - 0.6, floor, z - 0.6}, {x + 0.6, floor + 1.4, z + 0.6});
        d.lights.push_back({name, {x, floor + 1.6, z}, brazierColour});
        frame = local;
    }

    // A wall across the way at local z in [z0, z1] from x0 to x1, with a doorway centred on
    // `doorX` whose floor is `doorFloor`, arched when `arch`: the arch's stepped shoulders are
    // closed boxes, each step set back a little from the one before so no two share an edge.
    void doorWall(GeneratedMaterial& walls, GeneratedMaterial& arches, double x0, double x1,
                  double z0, double z1, double bottom, double top, double doorX, double doorFloor,
                  bool arch) {
        const double dx = doorX, fn = doorFloor;
        solid(d.main, &walls, {x0, bottom, z0}, {dx - doorHalfWidth, top, z1});
        solid(d.main, &walls, {dx + doorHalfWidth, bottom, z0}, {x1, top, z1});
        solid(d.main, &walls, {dx - doorHalfWidth - 0.5, fn + doorHeight, z0},
              {dx + doorHalfWidth + 0.5, top, z1});
        if (fn - 1 > bottom) {
            solid(d.main, &walls, {dx - doorHalfWidth - 0.5, bottom, z0},
                  {dx + doorHalfWidth + 0.5, fn - 1, z1});
        }
        if (!arch) return;
        // (from the jamb, width, springing height above the doorway's floor, set back)
        const double steps[3][4] = {
            {0.0, 1.0, 7.0, 0.0}, {1.0, 0.75, 8.0, 0.1}, {1.75, 0.5, 8.5, 0.2}};
        for (const auto& step : steps) {
            for (const int side : {-1, 1}) {
                const double near = dx + side * (doorHalfWidth - step[0]);
                const double far = dx + side * (doorHalfWidth - step[0] - step[1]);
                solid(d.main, &arches, {std::min(near, far), fn + step[2], z0 + step[3]},
                      {std::max(near, far), fn + doorHeight, z1 - step[3]});
            }
        }
    }

    GeneratedDungeon& d;
};

bool isPlatformClimb(Climb climb) {
    return climb == Climb::lift || climb == Climb::shaft || climb == Climb::ferry;
}

}  // namespace

const std::vector<std::pair<glm::dvec2, glm::dvec2>>& keyShape() {
    // A ring (four bars) for the bow, the shank, and two teeth.
    static const std::vector<std::pair<glm::dvec2, glm::dvec2>> parts = {
        {{-0.3, -0.3}, {0.3, -0.18}}, {{-0.3, 0.18}, {0.3, 0.3}},   {{-0.3, -0.25}, {-0.18, 0.25}},
        {{0.18, -0.25}, {0.3, 0.25}}, {{0.27, -0.05}, {1.1, 0.05}}, {{0.75, 0.0}, {0.85, 0.22}},
        {{0.95, 0.0}, {1.05, 0.17}}};
    return parts;
}

namespace {

std::vector<Room> planRooms(SeedRandom& random) {
    const int count = random.range(4, 12);
    std::vector<Room> rooms(count);
    for (int i = 0; i < count; ++i) {
        Room& room = rooms[i];
        const bool inner = i > 0 && i + 1 < count;
        const int pick = random.range(0, 99);
        room.climb = pick < 32   ? Climb::lift
                     : pick < 42 ? (inner ? Climb::shaft : Climb::lift)
                     : pick < 68 ? Climb::ledges
                     : pick < 80 ? Climb::ferry
                                 : Climb::flat;
        // A turn is a flat room between two others, never right after another turn.
        if (room.climb == Climb::flat && inner && rooms[i - 1].climb != Climb::turn &&
            random.chance(60)) {
            room.climb = Climb::turn;
        }
    }
    // No more than a few rooms in a row: doorways on one line let a view see down the row and
    // every torch in reach of it (the frame harness measured views of 14 to 18 shadow lights
    // there, against the vault's 5 to 9), so a turn takes the line of sight round a corner.
    for (int i = 1, straight = 1; i + 1 < count; ++i) {
        if (rooms[i].climb == Climb::turn) {
            straight = 0;
        } else if (straight >= maxRoomsInARow && rooms[i - 1].climb != Climb::turn) {
            rooms[i].climb = Climb::turn;
            straight = 0;
        } else {
            ++straight;
        }
    }
    if (rooms.back().climb == Climb::flat || rooms.back().climb == Climb::ferry) {
        rooms.back().climb = Climb::lift;
    }
    // At least three platforms: the platforms are the way up.
    int platforms = 0;
    for (const Room& room : rooms) platforms += isPlatformClimb(room.climb) ? 1 : 0;
    for (int i = count - 1; i >= 0 && platforms < 3; --i) {
        if (!isPlatformClimb(rooms[i].climb) && rooms[i].climb != Climb::turn) {
            rooms[i].climb = Climb::lift;
            ++platforms;
        }
    }
    for (Room& room : rooms) room.arch = random.chance(40);
    double floor = spawnFloor;
    double south = 0.0;
    Frame frame;
    for (int i = 0; i < count; ++i) {
        Room& room = rooms[i];
        const bool last = i == count - 1;
        switch (room.climb) {
            case Climb::flat:
                room.width = 8;
                room.depth = 2 * random.range(6, 10);
                break;
            case Climb::turn:
                room.width = room.depth = 2 * turnHalf;
                break;
            case Climb::shaft:
                room.width = 10;
                room.depth = 20;
                break;
            case Climb::ferry:
                room.width = 2 * random.range(8, 10);
                room.pitLength = random.range(10, 14);
                room.depth = 2 * landingDepth + room.pitLength;
                break;
            default:
                room.width = 2 * random.range(8, 12);
                room.depth = 2 * random.range(11, 15);
        }
        room.ledgeDepth = last ? 10 : 8;
        if (room.climb == Climb::lift) {
            room.rise = random.range(8, 16);
            const int reach = int(room.half()) - 4;
            room.liftX = random.range(-reach, reach);
        } else if (room.climb == Climb::shaft) {
            room.rise = random.range(18, 24);
            room.liftX = 0;
        } else if (room.climb == Climb::ledges) {
            room.blockRise = random.range(6, 9) / 2.0;
            room.rise = room.blockRise + random.range(6, 9) / 2.0;
            room.side = random.chance(50) ? 1 : -1;
        } else if (room.climb == Climb::ferry) {
            const int reach = int(room.half()) - 4;
            room.ferryX = random.range(-reach, reach);
        }
        room.floor = floor;
        room.ceiling = floor + room.rise + headroom;
        room.frame = frame;
        room.south = south;
        room.north = south - room.depth;
        floor += room.rise;
        south = room.north - wall;
        if (room.climb == Climb::turn) {
            // Heading along -z the chain turns either way; heading sideways it turns back to -z.
            const int heading = ((frame.quarter % 4) + 4) % 4;
            room.turnSide = heading == 1 ? 1 : heading == 3 ? -1 : (random.chance(50) ? 1 : -1);
            // The next frame's origin: the outer face of the side wall left through, on the turn's
            // middle line, the next room's south face there and its middle on that line.
            const glm::dvec3 pivot = frame.point(
                {room.turnSide * (room.half() + wall), 0.0, (room.north + room.south) / 2});
            frame.quarter += room.turnSide > 0 ? -1 : 1;
            frame.origin = {pivot.x, pivot.z};
            south = 0.0;
            rooms[i + 1].sideEntry = true;
        }
    }
    for (int i = 0; i + 1 < count; ++i) {
        const double along = rooms[i].climb == Climb::turn ? turnHalf : rooms[i].half();
        const int reach = int(std::min(along, rooms[i + 1].half())) - 4;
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
    static const char* const kinds[] = {"corridor", "lift", "ledges", "shaft", "ferry", "turn"};
    for (const Room& room : rooms) d.plan.push_back(kinds[int(room.climb)]);

    // Materials are kept in vectors that must not move while references are held: reserve.
    d.side.materials.reserve(4);
    d.main.materials.reserve(std::size_t(count) * 5 + 2);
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
        b.frame = r.frame;
        GeneratedMaterial& floor = b.material(d.main, "floor_" + id, "stone_floor.dds", 8.0, false);
        GeneratedMaterial& walls = b.material(d.main, "walls_" + id, "stone_wall.dds", 8.0, true);
        GeneratedMaterial& ceiling =
            b.material(d.main, "ceiling_" + id, "stone_block.dds", 6.0, false);
        GeneratedMaterial& ledges =
            b.material(d.main, "ledges_" + id, "stone_block.dds", 4.0, true);
        GeneratedMaterial& arches =
            b.material(d.main, "arches_" + id, "stone_block.dds", 3.0, true);
        const double h = r.half(), f = r.floor;
        const double southEnd = r.south + (i == 0 ? 0.0 : wall);  // the floor runs through the door
        const bool lifted = r.climb == Climb::lift || r.climb == Climb::shaft;
        const double wallBottom = r.climb == Climb::ferry ? f - pitDepth - 1 : f - 1;

        // Floor: one slab; a slab around the pit the lift rests over, and the pit's walls and
        // floor under it; or two landings and the pit's floor between them. A lift resting on a
        // floor, or in a shallow recess, would come down on a player standing under it.
        if (lifted) {
            const double lz = r.liftZ(), lx = r.liftX, p = liftPitHalf, bottom = f - pitDepth;
            b.solid(d.main, &floor, {-h, f - 1, lz + p}, {h, f, southEnd});
            b.solid(d.main, &floor, {-h, f - 1, r.north}, {h, f, lz - p});
            b.solid(d.main, &floor, {-h, f - 1, lz - p}, {lx - p, f, lz + p});
            b.solid(d.main, &floor, {lx + p, f - 1, lz - p}, {h, f, lz + p});
            b.solid(d.main, &floor, {lx - p - wall, bottom - 1, lz - p - wall},
                    {lx + p + wall, bottom, lz + p + wall});
            b.solid(d.main, &floor, {lx - p - wall, bottom, lz - p - wall},
                    {lx - p, f - 1, lz + p + wall});
            b.solid(d.main, &floor, {lx + p, bottom, lz - p - wall},
                    {lx + p + wall, f - 1, lz + p + wall});
            b.solid(d.main, &floor, {lx - p, bottom, lz - p - wall}, {lx + p, f - 1, lz - p});
            b.solid(d.main, &floor, {lx - p, bottom, lz + p}, {lx + p, f - 1, lz + p + wall});
        } else if (r.climb == Climb::ferry) {
            b.solid(d.main, &floor, {-h, wallBottom, r.pitSouth()}, {h, f, southEnd});
            b.solid(d.main, &floor, {-h, wallBottom, r.north}, {h, f, r.pitNorth()});
            b.solid(d.main, &floor, {-h, wallBottom, r.pitNorth()},
                    {h, f - pitDepth, r.pitSouth()});
        } else {
            b.solid(d.main, &floor, {-h, f - 1, r.north}, {h, f, southEnd});
        }
        // Side walls reach half into the walls across the room's ends; a turn's way on is the
        // next room's own south wall.
        for (const int side : {-1, 1}) {
            if (r.climb == Climb::turn && side == r.turnSide) continue;
            const double inner = side * h, outer = side * (h + wall);
            b.solid(d.main, &walls, {std::min(inner, outer), wallBottom, r.north - 0.5},
                    {std::max(inner, outer), r.ceiling + 0.5, r.south + 0.5});
        }
        const bool nextAfterTurn = r.climb == Climb::turn;
        if (i == 0) {
            b.solid(d.main, &walls, {-h - wall, f - 1, r.south},
                    {h + wall, r.ceiling + 0.5, r.south + wall});
        } else if (r.sideEntry) {
            // Entered from a turn: this wall closes the turn's side too, up to either ceiling.
            const Room& turn = rooms[i - 1];
            const double xm = std::max(h, turnHalf) + wall;
            b.doorWall(walls, arches, -xm, xm, r.south, r.south + wall, f - 1,
                       std::max(r.ceiling, turn.ceiling) + 0.5, turn.doorX, f, turn.arch);
        }
        const double zw = r.north - wall;
        if (last || nextAfterTurn) {
            b.solid(d.main, &walls, {-h - wall, f - 1, zw}, {h + wall, r.ceiling + 0.5, r.north});
        } else {
            const Room& next = rooms[i + 1];
            const double xm = std::max(h, next.half()) + wall;
            b.doorWall(walls, arches, -xm, xm, zw, r.north, f - 1,
                       std::max(r.ceiling, next.ceiling) + 0.5, r.doorX, next.floor, r.arch);
        }
        b.solid(d.main, &ceiling, {-h - wall, r.ceiling, r.north - 0.5},
                {h + wall, r.ceiling + 1, r.south + 0.5});
        // The ledge against the north wall that leads on.
        if (r.rise > 0) {
            b.solid(d.main, &ledges, {-h - 0.5, f, r.north},
                    {h + 0.5, r.top(), r.north + r.ledgeDepth});
        }

        // Torches on the side walls (a turn's both on the wall it is not left through), one
        // above the ledge and one half way up a shaft. A room that rises has its ledge's torch
        // and one on the floor's side walls, so a view down a row of rooms meets two torches a
        // room, not three: the frame harness measured the views of three-torch rooms holding a
        // lower level than the vault's hall.
        int upperSide = r.climb == Climb::ledges ? -r.side : (random.chance(50) ? 1 : -1);
        if (r.climb == Climb::turn) {
            const int s = -r.turnSide;
            b.sconce(iron, sticks, "torch_" + id + "_near", {s * (h - 0.6), f + 7, r.south - 6}, -s,
                     0);
            b.sconce(iron, sticks, "torch_" + id + "_far", {s * (h - 0.6), f + 7, r.north + 6}, -s,
                     0);
        } else if (r.rise > 0) {
            // On the side the ledge's torch is not, so both halves of the room are lit.
            const int s = -upperSide;
            b.sconce(iron, sticks, "torch_" + id + (s < 0 ? "_west" : "_east"),
                     {s * (h - 0.6), f + 7, r.south - 4}, -s, 0);
        } else {
            b.sconce(iron, sticks, "torch_" + id + "_west", {-h + 0.6, f + 7, r.south - 4}, 1, 0);
            b.sconce(iron, sticks, "torch_" + id + "_east", {h - 0.6, f + 7, r.south - 10}, -1, 0);
        }
        if (r.rise > 0) {
            b.sconce(iron, sticks, "torch_" + id + "_ledge",
                     {upperSide * (h - 0.6), r.top() + 7, r.north + 4}, -upperSide, 0);
        }
        if (r.climb == Climb::shaft) {
            b.sconce(iron, sticks, "torch_" + id + "_shaft",
                     {-upperSide * (h - 0.6), f + r.rise / 2 + 4, r.south - 4}, upperSide, 0);
        }
        if (i == 0) {
            b.brazier(braziers, "brazier_glow_spawn_west", -h + 2, f, r.south - 2);
            b.brazier(braziers, "brazier_glow_spawn_east", h - 2, f, r.south - 2);
        }

        // The way up, and the route over it.
        const auto walk = [&](double x, double z, std::optional<double> foot = std::nullopt) {
            const glm::dvec3 p = b.at({x, 0.0, z});
            d.route.push_back("walk " + numbers({p.x, p.z}) +
                              (foot ? " " + levelNumber(*foot) : std::string()));
        };
        const auto board = [&](double x, double z) {
            const glm::dvec3 p = b.at({x, 0.0, z});
            d.route.push_back("board " + numbers({p.x, p.z}));
        };
        const auto jump = [&](double x, double z, double foot) {
            const glm::dvec3 p = b.at({x, 0.0, z});
            d.route.push_back("jump " + numbers({p.x, p.z, foot}));
        };
        const auto platform = [&](const std::string& name, const glm::dvec3& rest,
                                  const glm::dvec3& away) {
            const glm::dvec3 low = b.at(rest), high = b.at(away);
            d.platforms.push_back({name,
                                   {4.0, 0.5, 4.0},
                                   {{0, low}, {40, low}, {90, high}, {130, high}, {170, low}}});
        };
        if (lifted) {
            const std::string name = "lift" + std::to_string(++platformCount);
            const double lx = r.liftX, lz = r.liftZ();
            platform(name, {lx, f + liftRest - 0.25, lz}, {lx, r.top() + liftRest - 0.25, lz});
            walk(lx, lz + liftHalf + 1.0);
            d.route.push_back("wait " + name + " 2 20");
            board(lx, lz);
            d.route.push_back("ride " + name + " 92 120 " + levelNumber(r.top() + liftRest));
            walk(lx, r.north + r.ledgeDepth - 3, r.top());
        } else if (r.climb == Climb::ferry) {
            // The ferry waits against the near landing, crosses, and waits against the far one.
            const std::string name = "ferry" + std::to_string(++platformCount);
            const double fx = r.ferryX, y = f + liftRest - 0.25;
            const double nearZ = r.pitSouth() - liftHalf - ferryGap;
            const double farZ = r.pitNorth() + liftHalf + ferryGap;
            platform(name, {fx, y, nearZ}, {fx, y, farZ});
            walk(fx, r.pitSouth() + 1.0);
            d.route.push_back("wait " + name + " 2 20");
            board(fx, nearZ);
            d.route.push_back("ride " + name + " 92 120 " + levelNumber(f + liftRest));
            walk(fx, r.pitNorth() - 3, f);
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
            jump(s * (h - 0.5), blockMiddle, f + r.blockRise);
            const double onBlock = s * (h - 2.5);
            walk(onBlock, r.north + r.ledgeDepth + 1.5, f + r.blockRise);
            // The key room's door and its frame stand up to 0.8 before the north wall.
            jump(onBlock, r.north + (last ? 1.5 : 1.0), r.top());
        }
        // On to the next room through the doorway, or to the key and the door.
        const double middle = (r.north + r.south) / 2;
        const double exitZ = middle + r.turnSide * r.doorX;  // a turn's doorway, along its side
        if (nextAfterTurn) {
            const int s = r.turnSide;
            walk(s * (h - 3), exitZ);
            walk(s * (h + wall + 3), exitZ, rooms[i + 1].floor);
        } else if (!last) {
            walk(r.doorX, r.north + 2);
            walk(r.doorX, r.north - wall - 3, rooms[i + 1].floor);
        } else {
            const int keySide = random.chance(50) ? 1 : -1;
            const double top = r.top(), zn = r.north;
            const double kx = -keySide * (h - 5), dx = keySide * (h - 5.5);
            b.solid(d.side, &pedestal, {kx - 0.7, top, zn + 0.8}, {kx + 0.7, top + 1.2, zn + 2.2});
            const double ky = top + 1.2;
            for (const auto& [lo, hi] : keyShape()) {
                const auto [plo, phi] = r.frame.box({kx - 0.4 + lo.x, ky, zn + 1.5 + lo.y},
                                                    {kx - 0.4 + hi.x, ky + 0.1, zn + 1.5 + hi.y});
                d.keyParts.push_back(boxSolid(plo, phi));
            }
            std::tie(d.keyZone[0], d.keyZone[1]) =
                r.frame.box({kx - 2.5, top + 3.8, zn + 2.5}, {kx + 2.5, top + 5.8, zn + 7.0});
            GeneratedMaterial& door =
                b.material(d.main, "heavy_door", "iron_door.dds", 6.0, true, 32.0);
            GeneratedMaterial& frame =
                b.material(d.main, "door_frame", "stone_block.dds", 4.0, true);
            b.solid(d.main, &door, {dx - 3, top, zn}, {dx + 3, top + 9, zn + 0.5});
            b.solid(d.main, &frame, {dx - 3.8, top, zn}, {dx - 3, top + 10, zn + 0.8});
            b.solid(d.main, &frame, {dx + 3, top, zn}, {dx + 3.8, top + 10, zn + 0.8});
            b.solid(d.main, &frame, {dx - 3.9, top + 9, zn}, {dx + 3.9, top + 10, zn + 0.8}, false);
            std::tie(d.doorZone[0], d.doorZone[1]) =
                r.frame.box({dx - 2.5, top + 3.8, zn + 1.0}, {dx + 2.5, top + 5.8, zn + 6.0});
            const double brazierX =
                lifted ? (r.liftX >= 0 ? r.liftX - 3 : r.liftX + 3) : -r.side * (h - 4);
            b.brazier(braziers, "brazier_glow_key", brazierX, top, zn + 8.5);
            walk(kx, zn + 4.5);
            d.route.push_back("take");
            walk(dx, zn + 3.5);
            d.route.push_back("escape");
        }

        // The room's open space, its doorway on, its pit; the portal to the next room.
        const auto box = [&](const glm::dvec3& lo, const glm::dvec3& hi) {
            return r.frame.box(lo, hi);
        };
        GeneratedDungeon::Area area{"room" + id, {box({-h, f, r.north}, {h, r.ceiling, r.south})}};
        if (nextAfterTurn) {
            const int s = r.turnSide;
            const double inner = s * h, outer = s * (h + wall);
            area.boxes.push_back(
                box({std::min(inner, outer), f, exitZ - doorHalfWidth},
                    {std::max(inner, outer), f + doorHeight, exitZ + doorHalfWidth}));
            d.portals.push_back({"door" + id, "room" + id, "room" + std::to_string(i + 2),
                                 box({outer, f, exitZ - doorHalfWidth},
                                     {outer, f + doorHeight, exitZ + doorHalfWidth})
                                     .first,
                                 box({outer, f, exitZ - doorHalfWidth},
                                     {outer, f + doorHeight, exitZ + doorHalfWidth})
                                     .second});
        } else if (!last) {
            const double fn = rooms[i + 1].floor;
            area.boxes.push_back(box({r.doorX - doorHalfWidth, fn, zw},
                                     {r.doorX + doorHalfWidth, fn + doorHeight, r.north}));
            const auto [lo, hi] = box({r.doorX - doorHalfWidth, fn, zw},
                                      {r.doorX + doorHalfWidth, fn + doorHeight, zw});
            d.portals.push_back({"door" + id, "room" + id, "room" + std::to_string(i + 2), lo, hi});
        }
        if (lifted) {
            const double lz = r.liftZ();
            area.boxes.push_back(box({r.liftX - liftPitHalf, f - pitDepth, lz - liftPitHalf},
                                     {r.liftX + liftPitHalf, f, lz + liftPitHalf}));
        } else if (r.climb == Climb::ferry) {
            area.boxes.push_back(box({-h, f - pitDepth, r.pitNorth()}, {h, f, r.pitSouth()}));
        }
        d.areas.push_back(area);
        d.views.push_back({b.at({0.0, f + 7, r.south - 2}), b.at({0.0, f + 5, r.north})});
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
