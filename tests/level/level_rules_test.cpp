// The rules of a level on the shipped vault, which keeps every one of them, and on the vault's
// scene files read and then broken in memory, one fault at a time: each breaks exactly the rule
// that guards against it, with its line.
#include "level/level_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "level/level.h"
#include "support/process.h"

namespace {

const std::string vaultPath = "assets/scenes/dungeon/level.ini";

class VaultRules : public ::testing::Test {
protected:
    // Reads the files once for the whole suite. The tests share the result, so a test that breaks
    // something does so on its own copy.
    static void SetUpTestSuite() {
        std::ostringstream log;
        description = readLevelDescription(vaultPath, log);
        ASSERT_TRUE(description) << log.str();
        geometry = readLevelGeometry(*description, log);
        ASSERT_TRUE(geometry) << log.str();
    }
    static std::optional<LevelDescription> description;
    static std::optional<LevelGeometry> geometry;
};
std::optional<LevelDescription> VaultRules::description;
std::optional<LevelGeometry> VaultRules::geometry;

// One line for each fault and an empty string for none, so a failed comparison prints the faults
// themselves.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The shipped vault keeps every rule, and loading it passes the rules' gate without a line.
TEST_F(VaultRules, TheShippedVaultKeepsEveryRule) {
    EXPECT_EQ(joined(levelRuleFaults(*description, *geometry)), "");
    std::ostringstream log;
    // Reads the files again through the full loading path, where a broken rule would refuse the
    // level.
    EXPECT_TRUE(loadLevel(vaultPath, log));
    EXPECT_EQ(log.str(), "");
}

// The twelve triangles of the box from `lo` to `hi`, wound outwards, appended to the arrays.
void addBox(std::vector<glm::vec3>& positions, std::vector<std::uint32_t>& indices,
            const glm::vec3& lo, const glm::vec3& hi, bool insideOut = false) {
    // The arrays may already hold a mesh, so the new indices start after its vertices.
    const auto base = std::uint32_t(positions.size());
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
        // (hi.x, lo.y, hi.z).
        positions.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    }
    // each face as two triangles, counter-clockwise seen from outside
    static const std::uint32_t faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                              {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        const std::uint32_t tri[6] = {f[0], f[1], f[2], f[0], f[2], f[3]};
        // Reading the six indices backwards turns both triangles over. The face 0 4 6 2 gives 0 4
        // 6 and 0 6 2, or 2 6 0 and 6 4 0 when inside out.
        for (int k = 0; k < 6; ++k) indices.push_back(base + tri[insideOut ? 5 - k : k]);
    }
}

// Adds to the collision triangles only; the drawn meshes stay as they were.
void addSolid(LevelGeometry& g, const glm::vec3& lo, const glm::vec3& hi) {
    addBox(g.collisionPositions, g.collisionIndices, lo, hi);
}

// Returns a reference into `g`, so an edit lands in the case's own copy. A missing name throws
// instead of letting the case go on with nothing edited.
LevelPlatform& platform(LevelGeometry& g, const std::string& name) {
    for (LevelPlatform& p : g.platforms) {
        if (p.name == name) return p;
    }
    throw std::runtime_error("no platform " + name);
}

// Every key of the platform where `which` says moved by `by`, its swept box made again.
void movePlatform(LevelPlatform& p, const glm::vec3& by,
                  const std::function<bool(const glm::vec3&)>& which = nullptr) {
    // The test sees each key before it is moved. With no test given, every key moves, which keeps
    // the loop closed.
    for (glm::vec3& c : p.positions) {
        if (!which || which(c)) c += by;
    }
    // Starts from the first key, so the platform needs at least one. The old box would still
    // describe the path before the move.
    p.swept = {p.positions[0] - p.halfExtents, p.positions[0] + p.halfExtents};
    for (const glm::vec3& c : p.positions) {
        p.swept.min = glm::min(p.swept.min, c - p.halfExtents);
        p.swept.max = glm::max(p.swept.max, c + p.halfExtents);
    }
}

std::size_t meshNamed(const LevelGeometry& g, const std::string& name) {
    for (std::size_t i = 0; i < g.meshes.size(); ++i) {
        if (g.meshes[i].name == name) return i;
    }
    throw std::runtime_error("no mesh " + name);
}

// Each case breaks one rule of the vault and expects the line of the rule that guards it.
// A mesh named to cast no shadow never reaches the shadow volumes: open, or sharing edges between
// its solids, it breaks no rule. Catches the surface rule applied to every visible mesh.
TEST_F(VaultRules, AMeshThatCastsNoShadowMayBeOpen) {
    LevelGeometry g = *geometry;
    LevelMesh& m = g.meshes[meshNamed(g, "hall_floor_no_shadow")];
    // Drops the last triangle, which leaves its three edges without a partner.
    m.indices.resize(m.indices.size() - 3);
    // The two boxes meet in the square at x = 31. Each has its own vertices there, so the shared
    // edges are equal in position, not in index.
    addBox(m.positions, m.indices, {30, 0, 0}, {31, 1, 1});
    addBox(m.positions, m.indices, {31, 0, 0}, {32, 1, 1});
    ::testing::internal::CaptureStdout();
    const std::vector<std::string> faults = levelRuleFaults(*description, g);
    ::testing::internal::GetCapturedStdout();
    // No line of any rule is accepted here, not just none about the surface.
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

// Each case edits fresh copies and passes if some fault contains its text. Other lines are allowed
// beside it, since one edit can disturb several rules.
TEST_F(VaultRules, EachBrokenRuleGivesItsLine) {
    const struct {
        const char* what;
        std::function<void(LevelDescription&, LevelGeometry&)> edit;
        // A fragment of the expected line, often ending before a position or count that the case
        // does not pin down.
        const char* line;
    } cases[] = {
        {"a caster with a hole",
         [](LevelDescription&, LevelGeometry& g) {
             LevelMesh& m = g.meshes[meshNamed(g, "braziers")];
             m.indices.resize(m.indices.size() - 3);
         },
         "the mesh braziers of 'scenes/dungeon/dungeonSide.fbx' is not closed"},
        {"two solids of a mesh sharing an edge",
         [](LevelDescription&, LevelGeometry& g) {
             LevelMesh& m = g.meshes[meshNamed(g, "braziers")];
             addBox(m.positions, m.indices, {30, 0, 0}, {31, 1, 1});
             // On the square at x = 31 each box runs along every outer edge once in each
             // direction, so together they use it twice each way.
             addBox(m.positions, m.indices, {31, 0, 0}, {32, 1, 1});
         },
         "the mesh braziers of 'scenes/dungeon/dungeonSide.fbx' uses an edge twice the same way"},
        {"a solid wound inside out",
         [](LevelDescription&, LevelGeometry& g) {
             LevelMesh& m = g.meshes[meshNamed(g, "braziers")];
             // The added box is closed and shares no edge with the rest, so its winding is the
             // only thing wrong with it.
             addBox(m.positions, m.indices, {30, 0, 0}, {31, 1, 1}, true);
         },
         "the mesh braziers of 'scenes/dungeon/dungeonSide.fbx' has a solid wound inside out at"},
        {"a spawn over nothing",
         [](LevelDescription& d, LevelGeometry&) {
             d.spawn = {500, 150, 500};
         },
         "the spawn (500, 150, 500) is over no floor"},
        {"a key zone hanging over the ledge's edge",
         [](LevelDescription& d, LevelGeometry&) { d.keyZone.max.x += 4.0f; },
         "the key zone's corner"},
        {"a door zone over no floor",
         [](LevelDescription& d, LevelGeometry&) {
             // Both bounds drop together, so the zone keeps its height: 46 to 48 becomes 36 to 38.
             // An eye standing on the floor at 42 is at 46.8, now above the zone.
             d.doorZone.min.y -= 10.0f;
             d.doorZone.max.y -= 10.0f;
         },
         "the door zone's centre is over no floor that puts a standing eye inside it"},
        {"too few shadow-casting torches",
         [](LevelDescription&, LevelGeometry& g) {
             std::vector<LevelLight> kept;
             for (const LevelLight& l : g.lights) {
                 // Glow lights stay, so only the number of shadow-casting torches falls.
                 if (l.glow || l.name.find("hall") != std::string::npos) kept.push_back(l);
             }
             g.lights = kept;
         },
         "shadow-casting torches, need at least 8"},
        {"two lights of one name",
         [](LevelDescription&, LevelGeometry& g) { g.lights[1].name = g.lights[0].name; },
         "two lights are named torch_hall_west"},
        {"a flame inside a wall",
         [](LevelDescription&, LevelGeometry& g) {
             g.lights[0].position = {-10.5f, 7, 14};
         },
         "the flame of torch_hall_west at (-10.5, 7, 14) is inside a solid"},
        {"a glow light on a wall",
         [](LevelDescription&, LevelGeometry& g) { g.lights[0].glow = true; },
         "the glow light torch_hall_west stands on no brazier"},
        {"a brazier casting shadows",
         [](LevelDescription&, LevelGeometry& g) {
             for (LevelLight& l : g.lights) {
                 // Found by name, because the light's place in the list is not fixed here.
                 if (l.name == "brazier_glow_key") l.glow = false;
             }
         },
         "the light brazier_glow_key stands on a brazier and casts shadows"},
        {"keys that end before 170",
         [](LevelDescription&, LevelGeometry& g) { platform(g, "ferryWest").times.back() = 160; },
         "the platform ferryWest's keys run from 0 to 160, not from 0 to 170"},
        {"a loop that does not close",
         [](LevelDescription&, LevelGeometry& g) {
             // Only the last key moves, so the platform would jump by 0.5 each time the loop
             // starts again.
             platform(g, "ferryWest").positions.back().z -= 0.5f;
         },
         "the platform ferryWest's last key"},
        {"a stop shorter than 2 s",
         [](LevelDescription&, LevelGeometry& g) { platform(g, "liftNorth").times[3] = 110; },
         "the platform liftNorth stops at (0, 36.8, -47.9) for only 1 s, less than 2"},
        {"a stop out of reach of its ledge",
         [](LevelDescription&, LevelGeometry& g) {
             // Only the keys at the near stop move, from z -4.3 to -5.3, which opens a gap to the
             // ledge; the far end stays in place.
             movePlatform(platform(g, "ferryGallery"), {0, 0, -1},
                          [](const glm::vec3& c) { return c.z > -10; });
         },
         "the platform ferryGallery stops at (20, 41.8, -5.3) beside no ledge"},
        {"a stop above its ledge",
         [](LevelDescription&, LevelGeometry& g) {
             // Lifts just the upper stop, from 36.8 to 37.1, so it is the height and not the
             // distance that is wrong.
             movePlatform(platform(g, "liftNorth"), {0, 0.3f, 0},
                          [](const glm::vec3& c) { return c.y > 30; });
         },
         "the platform liftNorth stops at (0, 37.1, -47.9) beside no ledge"},
        {"a platform through a ledge",
         [](LevelDescription&, LevelGeometry& g) {
             // The whole path shifts, so the loop still closes and the stops keep their length.
             movePlatform(platform(g, "liftHall"), {0, 0, -1});
         },
         "the platform liftHall's path or the 5.2 above it comes within 0.2 of the solid"},
        {"a platform under an overhang",
         [](LevelDescription&, LevelGeometry& g) {
             // A rider's feet reach 15.05, and 5.2 above that is 20.25, so a slab with its
             // underside at 18 is in the way.
             addSolid(g, {-2, 18, -4}, {2, 19, 0});
         },
         "the platform liftHall's path or the 5.2 above it comes within 0.2 of the solid at"},
        {"a platform over standing space",
         [](LevelDescription&, LevelGeometry& g) {
             const LevelPlatform& p = platform(g, "ferryGallery");
             const glm::vec3 c = p.positions[0];
             // The block's top is 1.5 below the lowest point of the path: clear of the platform
             // itself, but too close for a player standing on it.
             addSolid(g, {c.x - 0.5f, p.swept.min.y - 2.5f, c.z - 0.5f},
                      {c.x + 0.5f, p.swept.min.y - 1.5f, c.z + 0.5f});
         },
         "the platform ferryGallery's path crosses the standing space above the floor at"},
        {"two platforms in one place",
         [](LevelDescription&, LevelGeometry& g) {
             LevelPlatform& ferry = platform(g, "ferryWest");
             // The offset is worked out before any key moves, and it puts the ferry's first key on
             // the lift's first key.
             movePlatform(ferry, platform(g, "liftHall").positions[0] - ferry.positions[0]);
         },
         "the platforms liftHall and ferryWest share space"},
        {"a jump that lands elsewhere than its step says",
         [](LevelDescription& d, LevelGeometry&) { *d.route[7].foot += 1.0f; },
         "route step 8 (jump -15.7 -9.5 19): the player's full-charge jump from (-4.8, 17.55, "
         "-9.5) lands with its feet at y 19"},
        {"a jump turned away from its ledge",
         [](LevelDescription& d, LevelGeometry&) {
             // The new point has the same x as the take-off, so the jump goes straight along z
             // instead of towards the ledge at x -15.7. The line still quotes the step as it was
             // written, because only the parsed point changed.
             d.route[7].point = {-4.8f, 10.0f};
         },
         "route step 8 (jump -15.7 -9.5 19): the player's full-charge jump from (-4.8, 17.55, "
         "-9.5) lands with its feet at y 0"},
        {"a jump climbing more than 5",
         [](LevelDescription& d, LevelGeometry&) { *d.route[23].foot += 2.5f; },
         "route step 24 (jump 18 -49.7 45) climbs 5.5, more than 5"},
        {"a ceiling over a take-off",
         [](LevelDescription&, LevelGeometry& g) {
             // The take-off has its centre at 17.55, so its feet are at 15. The slab's underside
             // at 25 leaves 10 units clear, not 13.
             addSolid(g, {-6, 25, -11}, {-4, 26, -8});
         },
         "route step 8 (jump -15.7 -9.5 19) has less than 13 units clear above its take-off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied anew for each case, so no fault carries over into the next.
        LevelDescription d = *description;
        LevelGeometry g = *geometry;
        c.edit(d, g);
        ::testing::internal::CaptureStdout();  // the adjacency build's own lines
        const std::vector<std::string> faults = levelRuleFaults(d, g);
        ::testing::internal::GetCapturedStdout();
        bool found = false;
        for (const std::string& line : faults)
            found = found || line.find(c.line) != std::string::npos;
        // On failure this prints every fault found, which shows whether the rule kept silent or
        // its wording changed.
        EXPECT_TRUE(found) << joined(faults);
    }
}

}  // namespace
