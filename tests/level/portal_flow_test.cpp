// The portal flow: which areas a camera sees through the portals and through which window
// rectangles. Checked on a small row of rooms made here, where the answer is known, and against
// an independent walk of rays: every ray from the eye through a pixel centre, followed through
// the area boxes and across the portals until it meets a closed face, must find each area it
// passes through visible and the pixel inside that area's rectangle. The walk runs on the rooms,
// on the shipped vault (its views, eyes in its portals and on both sides of them, random eyes in
// its areas) and on a generated dungeon.
#include "level/portal_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <random>
#include <sstream>

#include "level/dungeon.h"
#include "level/level.h"
#include "support/process.h"

namespace {

constexpr int size = 120;  // the window, square
const glm::ivec4 viewport(0, 0, size, size);

glm::mat4 viewProjection(const glm::vec3& eye, const glm::vec3& target, float nearPlane = 0.1f) {
    const glm::vec3 dir = glm::normalize(target - eye);
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    return glm::perspective(1.0471976f, 1.0f, nearPlane, 200.0f) * glm::lookAt(eye, target, up);
}

LevelBox box(glm::vec3 a, glm::vec3 b) {
    return {a, b};
}

// Three rooms in a row along x, 10 x 10 x 10 each: a small opening from the first into the
// second, and from the second into the third, far to the side.
struct Rooms {
    std::vector<LevelArea> areas;
    std::vector<LevelPortal> portals;
};

Rooms rooms(float secondDoorZ) {
    Rooms r;
    r.areas = {{"a", {box({0, 0, 0}, {10, 10, 10})}},
               {"b", {box({10, 0, 0}, {20, 10, 10})}},
               {"c", {box({20, 0, 0}, {30, 10, 10})}}};
    r.portals = {{"ab", {0, 1}, box({10, 0, 4}, {10, 5, 6}), 0},
                 {"bc", {1, 2}, box({20, 0, secondDoorZ}, {20, 5, secondDoorZ + 2}), 0}};
    return r;
}

bool inside(const LevelArea& area, const glm::vec3& p) {
    for (const LevelBox& b : area.boxes) {
        if (b.containsClosed(p, 1e-4f)) return true;
    }
    return false;
}

std::vector<int> areasAt(const std::vector<LevelArea>& areas, const glm::vec3& p) {
    std::vector<int> found;
    for (std::size_t a = 0; a < areas.size(); ++a) {
        if (inside(areas[a], p)) found.push_back(int(a));
    }
    return found;
}

// The areas a ray from `eye` along `dir` passes through before it meets a face no portal opens:
// exact, from the ray's entry and exit distances of every box.
std::vector<int> areasAlongRay(const std::vector<LevelArea>& areas,
                               const std::vector<LevelPortal>& portals, const glm::vec3& eye,
                               const glm::vec3& dir) {
    std::vector<float> events{0.0f};
    for (const LevelArea& area : areas) {
        for (const LevelBox& b : area.boxes) {
            for (int axis = 0; axis < 3; ++axis) {
                if (std::abs(dir[axis]) < 1e-9f) continue;
                for (const float plane : {b.min[axis], b.max[axis]}) {
                    const float t = (plane - eye[axis]) / dir[axis];
                    if (t > 0.0f && t < 300.0f) events.push_back(t);
                }
            }
        }
    }
    std::sort(events.begin(), events.end());
    std::vector<int> current = areasAt(areas, eye);
    std::vector<int> seen = current;
    for (std::size_t k = 0; k + 1 < events.size(); ++k) {
        if (events[k + 1] - events[k] < 1e-6f) continue;
        const glm::vec3 crossing = eye + dir * events[k];
        const std::vector<int> next =
            areasAt(areas, eye + dir * (0.5f * (events[k] + events[k + 1])));
        std::vector<int> kept;
        for (const int b : next) {
            bool reached = std::find(current.begin(), current.end(), b) != current.end();
            for (const LevelPortal& p : portals) {
                const bool joins = (p.areas[0] == b || p.areas[1] == b);
                const int other = p.areas[0] == b ? p.areas[1] : p.areas[0];
                if (!reached && joins &&
                    std::find(current.begin(), current.end(), other) != current.end() &&
                    distanceToBox(p.rectangle, crossing) <= 1e-3f) {
                    reached = true;
                }
            }
            if (reached) kept.push_back(b);
        }
        if (kept.empty()) break;
        for (const int b : kept) {
            if (std::find(seen.begin(), seen.end(), b) == seen.end()) seen.push_back(b);
        }
        current = kept;
    }
    return seen;
}

// Every pixel centre's ray (every `stride`-th pixel): each area it passes through is visible and
// holds the pixel in its rectangle. Returns the number of rays that left the eye's area.
int checkAgainstRays(const std::vector<LevelArea>& areas, const std::vector<LevelPortal>& portals,
                     const glm::vec3& eye, const glm::vec3& target, int stride = 3) {
    const glm::mat4 vp = viewProjection(eye, target);
    const PortalView view = flowPortals(areas, portals, eye, vp, viewport);
    EXPECT_FALSE(view.everything);
    if (view.everything) return 0;
    const glm::mat4 inverse = glm::inverse(vp);
    int through = 0;
    for (int y = 0; y < size; y += stride) {
        for (int x = 0; x < size; x += stride) {
            const glm::vec2 ndc((x + 0.5f) / size * 2.0f - 1.0f, (y + 0.5f) / size * 2.0f - 1.0f);
            const glm::vec4 far = inverse * glm::vec4(ndc, 1.0f, 1.0f);
            const glm::vec3 dir = glm::normalize(glm::vec3(far) / far.w - eye);
            const std::vector<int> passed = areasAlongRay(areas, portals, eye, dir);
            if (passed.size() > areasAt(areas, eye).size()) ++through;
            for (const int a : passed) {
                const PixelRect& r = view.rects[a];
                const bool holds =
                    view.visible[a] && x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
                EXPECT_TRUE(holds) << "area " << areas[a].name << " seen at pixel " << x << ", "
                                   << y << " but not in the flow";
                if (!holds) return through;
            }
        }
    }
    return through;
}

// Catches: a chain that is not followed, a portal behind the eye taken as seen, a far portal not
// cut to the rectangle of the portal before it, an eye in no area not drawing everything, and a
// portal just in front of the eye (nearer than the near plane) dropped by the clipping.
TEST(PortalFlow, RoomsInARow) {
    const struct Case {
        const char* name;
        float secondDoorZ;
        glm::vec3 eye, target;
        std::vector<bool> visible;
        bool fullFirstPortal;  // the second room seen through the whole window
    } cases[] = {
        {"through both doors", 4.0f, {2, 2.5f, 5}, {25, 2.5f, 5}, {true, true, true}, false},
        {"looking away", 4.0f, {2, 2.5f, 5}, {-5, 2.5f, 5}, {true, false, false}, false},
        {"second door out of the first's sight",
         8.0f,
         {2, 2.5f, 5},
         {25, 2.5f, 5},
         {true, true, false},
         false},
        {"eye in the first door", 4.0f, {10, 2.5f, 5}, {10, 2.5f, 20}, {true, true, false}, true},
        {"nearer the door than the near plane",
         4.0f,
         {9.95f, 2.5f, 5},
         {25, 2.5f, 5},
         {true, true, true},
         true},
        {"beside the door, looking along the wall",
         4.0f,
         {9.9f, 2.5f, 5},
         {9.9f, 2.5f, 20},
         {true, true, false},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rooms r = rooms(c.secondDoorZ);
        const PortalView view =
            flowPortals(r.areas, r.portals, c.eye, viewProjection(c.eye, c.target), viewport);
        ASSERT_FALSE(view.everything);
        EXPECT_EQ(view.visible, c.visible);
        if (c.fullFirstPortal) {
            EXPECT_EQ(view.rects[1].scissor(), viewport);
        } else if (c.visible[1]) {
            EXPECT_LT(view.rects[1].scissor().z, size / 2) << "the door is small in view";
        }
        if (c.visible[2]) {
            const PixelRect cut = intersect(view.rects[2], view.rects[1]);
            EXPECT_EQ(cut.scissor(), view.rects[2].scissor()) << "cut to the door before it";
        }
        checkAgainstRays(r.areas, r.portals, c.eye, c.target, 1);
    }
    const Rooms r = rooms(4.0f);
    const glm::vec3 outside(5, 20, 5);
    const PortalView view =
        flowPortals(r.areas, r.portals, outside, viewProjection(outside, {5, 0, 5}), viewport);
    EXPECT_TRUE(view.everything);
}

// A ring of four rooms (each joined to the next, the last to the first): the flow ends and finds
// the rooms seen both ways round.
TEST(PortalFlow, RingOfRoomsEnds) {
    std::vector<LevelArea> areas = {{"a", {box({0, 0, 0}, {10, 10, 10})}},
                                    {"b", {box({10, 0, 0}, {20, 10, 10})}},
                                    {"c", {box({10, 0, 10}, {20, 10, 20})}},
                                    {"d", {box({0, 0, 10}, {10, 10, 20})}}};
    std::vector<LevelPortal> portals = {{"ab", {0, 1}, box({10, 0, 2}, {10, 8, 8}), 0},
                                        {"bc", {1, 2}, box({12, 0, 10}, {18, 8, 10}), 2},
                                        {"cd", {2, 3}, box({10, 0, 12}, {10, 8, 18}), 0},
                                        {"da", {3, 0}, box({2, 0, 10}, {8, 8, 10}), 2}};
    const glm::vec3 eye(5, 4, 5);
    for (const glm::vec3 target :
         {glm::vec3(25, 4, 5), glm::vec3(5, 4, 25), glm::vec3(25, 4, 25)}) {
        checkAgainstRays(areas, portals, eye, target, 1);
    }
}

class ShippedVault : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::ScopedCwd cwd(UMBRA_SOURCE_DIR);
        std::ostringstream log;
        level = new std::optional<Level>(loadLevel("assets/scenes/dungeon/level.ini", log));
        ASSERT_TRUE(level->has_value()) << log.str();
    }
    static void TearDownTestSuite() {
        delete level;
        level = nullptr;
    }
    const LevelDescription& description() const { return (*level)->description; }
    static std::optional<Level>* level;
};
std::optional<Level>* ShippedVault::level = nullptr;

int areaNamed(const LevelDescription& d, const std::string& name) {
    for (std::size_t a = 0; a < d.areas.size(); ++a) {
        if (d.areas[a].name == name) return int(a);
    }
    return -1;
}

// The views of the vault: from the hall's view through the arch the tower is seen and the upper
// rooms are not; at every view what the rays see is in the flow.
TEST_F(ShippedVault, ViewsSeeWhatTheirRaysSee) {
    const LevelDescription& d = description();
    ASSERT_FALSE(d.views.empty());
    for (std::size_t v = 0; v < d.views.size(); ++v) {
        SCOPED_TRACE("view " + std::to_string(v + 1));
        checkAgainstRays(d.areas, d.portals, d.views[v].eye, d.views[v].target);
    }
    const LevelView& hall = d.views.front();
    const PortalView view =
        flowPortals(d.areas, d.portals, hall.eye, viewProjection(hall.eye, hall.target), viewport);
    EXPECT_TRUE(view.visible[areaNamed(d, "hall")]);
    EXPECT_TRUE(view.visible[areaNamed(d, "tower")]);
    EXPECT_FALSE(view.visible[areaNamed(d, "corridor")]);
    EXPECT_FALSE(view.visible[areaNamed(d, "door_room")]);
}

// Eyes in each portal's plane and half a unit to either side of it, looking through it, along
// it and back: the cases where the portal crosses the near plane.
TEST_F(ShippedVault, EyesInAndBesidePortals) {
    const LevelDescription& d = description();
    for (const LevelPortal& portal : d.portals) {
        const glm::vec3 centre = 0.5f * (portal.rectangle.min + portal.rectangle.max);
        glm::vec3 normal(0.0f);
        normal[portal.axis] = 1.0f;
        glm::vec3 along(0.0f);
        along[(portal.axis + 1) % 3 == 1 ? (portal.axis + 2) % 3 : (portal.axis + 1) % 3] = 1.0f;
        for (const float side : {-0.5f, -0.05f, 0.0f, 0.05f, 0.5f}) {
            const glm::vec3 eye = centre + normal * side + glm::vec3(0.0f, -1.0f, 0.0f);
            for (const glm::vec3& look : {normal, -normal, along, normal + along, along - normal}) {
                SCOPED_TRACE(portal.name + " side " + std::to_string(side));
                checkAgainstRays(d.areas, d.portals, eye, eye + look * 10.0f);
            }
        }
    }
}

TEST_F(ShippedVault, RandomEyesInTheAreas) {
    const LevelDescription& d = description();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int through = 0;
    for (int n = 0; n < 60; ++n) {
        const LevelArea& area = d.areas[n % d.areas.size()];
        const LevelBox& b =
            area.boxes[std::size_t(unit(random) * area.boxes.size()) % area.boxes.size()];
        const glm::vec3 eye =
            glm::mix(b.min, b.max, glm::vec3(unit(random), unit(random), unit(random)));
        const glm::vec3 look(unit(random) - 0.5f, 0.6f * (unit(random) - 0.5f),
                             unit(random) - 0.5f);
        SCOPED_TRACE("eye " + std::to_string(eye.x) + " " + std::to_string(eye.y) + " " +
                     std::to_string(eye.z));
        through += checkAgainstRays(d.areas, d.portals, eye, eye + look, 4);
    }
    EXPECT_GT(through, 0) << "some rays cross a portal, or the walk tests nothing";
}

// A generated dungeon, with many more areas and portals: its route's eyes see what their rays see.
TEST(PortalFlowDungeon, GeneratedDungeonRoute) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("assets"));
    std::filesystem::create_directory_symlink(std::string(UMBRA_SOURCE_DIR) + "/assets/textures",
                                              dir.file("assets/textures"));
    std::ostringstream log;
    const std::optional<ProvenDungeon> dungeon = buildDungeon(4242, dir.file("assets/"), "d", log);
    ASSERT_TRUE(dungeon.has_value()) << log.str();
    const LevelDescription& d = dungeon->level.description;
    ASSERT_GE(d.portals.size(), 3u);
    int through = 0;
    for (std::size_t v = 0; v < d.views.size(); ++v) {
        SCOPED_TRACE("view " + std::to_string(v + 1));
        through += checkAgainstRays(d.areas, d.portals, d.views[v].eye, d.views[v].target);
        const PortalView view =
            flowPortals(d.areas, d.portals, d.views[v].eye,
                        viewProjection(d.views[v].eye, d.views[v].target), viewport);
        EXPECT_LT(view.seen(), int(d.areas.size())) << "a chain of rooms is never seen whole";
    }
    EXPECT_GT(through, 0);
}

}  // namespace
