// The level's checks. The static collision of the level goes into a collision world of its own,
// built as the game builds it (cooked triangle meshes and the ground plane at y = 0), and every
// question is a query of that world: capsule sweeps and contacts with the player's capsule for
// the spawn and the route, rays for openings and enclosure. Areas and faces are sampled on a
// half-unit grid: an opening narrower than that between samples can go unseen, but not one the
// capsule (0.4 wide) passes through.
#include "level/level_checks.h"

#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>
#include <memory>
#include <ostream>

#include "level/collision_probe.h"
#include "level/level_text.h"
#include "lighting/point_light.h"

namespace {

using levelcapsule::centreToEye;
using levelcapsule::contactOffset;
using levelcapsule::footToCentre;
constexpr float footTolerance = 0.1f;
constexpr float jumpRise = 8.0f;            // peak of a full charge at 60 fps
constexpr float walkable = 0.99619470f;     // cos 5 degrees: the controller's slope limit
constexpr float platformClockEnd = 170.0f;  // the platforms' loop (scene/dynamic_model.cpp)
constexpr float farReach = 100.0f;          // the camera's far plane
constexpr float faceSpacing = 0.5f;
constexpr float floorSpacing = 1.0f;
// Slack for comparing area boxes and points, so rounding in the level's numbers does not part
// boxes meant to touch. `areasApart` passes it negated, so that touching boxes count as apart.
constexpr float areaMargin = 1e-3f;
constexpr float faceSlack = 0.3f;  // how far behind an area's face its wall may stand

// Thrown by a check that fails and caught in `checkLevel`, so the first failure ends the run and
// its reason is the one logged.
struct Refusal {
    std::string reason;
};

// Boxes overlap when their ranges meet on all three axes, touching ends included. A positive
// margin also accepts a gap of that size; a negative one asks for that much shared depth. With
// margin -0.001, boxes spanning 0 to 4 and 4 to 8 on x are apart, because 4 > 4 - 0.001.
bool overlaps(const LevelBox& a, const LevelBox& b, float margin) {
    for (int k = 0; k < 3; ++k) {
        if (a.min[k] > b.max[k] + margin || b.min[k] > a.max[k] + margin) return false;
    }
    return true;
}

// The probe of the level's collision, refusing the level when it cannot be made.
class Probe : public CollisionProbe {
public:
    explicit Probe(const LevelGeometry& geometry) : CollisionProbe(geometry) {
        // The world is asked about before the meshes, so a world that failed to start is reported
        // as that. Throwing here stops the construction of `Checks`, which is why `checkLevel`
        // builds it inside its try block.
        if (!worldStarts()) throw Refusal{"the collision world cannot start"};
        if (!collisionCooks()) throw Refusal{"its collision meshes do not cook"};
    }
};

// Runs the checks over one description and geometry, sharing one probe and filling `assignment`
// along the way. Both inputs are held by reference and must outlive the object. `run` is meant for
// one call: a second would append the lights, meshes and platforms again.
class Checks {
public:
    Checks(const LevelDescription& d, const LevelGeometry& g) : d(d), g(g), probe(g) {}

    // The order decides which failure is reported when a level has several. `spawn` comes before
    // `route`, which starts from the spawn without testing it again, and `portals` before `faces`,
    // which accepts a portal's rectangle without asking whether it joins its areas.
    LevelAreaAssignment run() {
        spawn();
        zones();
        route();
        views();
        areasApart();
        portals();
        standingSpace();
        faces();
        assign();
        return assignment;
    }

private:
    // The areas whose boxes hold `p` (closed, with a small margin).
    AreaList areasAt(const glm::vec3& p) const {
        AreaList found;
        for (std::size_t a = 0; a < d.areas.size(); ++a) {
            for (const LevelBox& b : d.areas[a].boxes) {
                if (b.containsClosed(p, areaMargin)) {
                    // The break lists an area once even when several of its boxes hold the point,
                    // and the loop order keeps the indices ascending. A point on a face shared by
                    // two areas gives both.
                    found.push_back(int(a));
                    break;
                }
            }
        }
        return found;
    }
    AreaList areasTouching(const LevelBox& box, float margin = areaMargin) const {
        AreaList found;
        for (std::size_t a = 0; a < d.areas.size(); ++a) {
            for (const LevelBox& b : d.areas[a].boxes) {
                if (overlaps(b, box, margin)) {
                    found.push_back(int(a));
                    break;
                }
            }
        }
        return found;
    }
    bool inArea(const glm::vec3& p) const { return !areasAt(p).empty(); }

    void spawn() {
        if (!probe.fits(d.spawn))
            throw Refusal{"the spawn " + shown(d.spawn) + " is inside a solid"};
        const AreaList areas = areasAt(d.spawn);
        if (areas.empty()) throw Refusal{"the spawn " + shown(d.spawn) + " lies in no area"};
        assignment.spawnArea = areas.front();
    }

    // Some floor inside the zone's x/z puts a standing eye strictly inside the zone.
    void zones() {
        const struct {
            const char* name;
            const LevelBox& box;
            AreaList& areas;
        } zoneList[] = {{"key", d.keyZone, assignment.keyZone},
                        {"door", d.doorZone, assignment.doorZone}};
        for (const auto& zone : zoneList) {
            bool floor = false;
            const glm::vec3 size = zone.box.max - zone.box.min;
            // One column of samples per half unit, rounded down but at least one, each at the
            // middle of its cell. A zone 1.8 wide gets int(3.6) = 3 columns, 0.3, 0.9 and 1.5 from
            // its low side.
            const int nx = std::max(1, int(size.x / faceSpacing));
            const int nz = std::max(1, int(size.z / faceSpacing));
            for (int i = 0; i < nx && !floor; ++i) {
                for (int k = 0; k < nz && !floor; ++k) {
                    const float x = zone.box.min.x + size.x * (i + 0.5f) / nx;
                    const float z = zone.box.min.z + size.z * (k + 0.5f) / nz;
                    // The capsule's centre when the eye is level with the zone's top. The search
                    // for a floor starts there, so a column where the capsule does not fit at that
                    // height is passed over.
                    const glm::vec3 top(x, zone.box.max.y - centreToEye, z);
                    if (!probe.fits(top)) continue;
                    const std::optional<float> foot = probe.floorUnder(top, size.y + 1.0f);
                    if (!foot) continue;
                    const glm::vec3 eye(x, *foot + footToCentre + centreToEye, z);
                    floor = zone.box.containsStrictly(eye);
                }
            }
            if (!floor) {
                throw Refusal{std::string("the ") + zone.name +
                              " zone is over no floor that puts a standing eye inside it"};
            }
            zone.areas = areasTouching(zone.box, 0.0f);
            if (zone.areas.empty())
                throw Refusal{std::string("the ") + zone.name + " zone lies in no area"};
        }
    }

    const LevelPlatform* platformNamed(const std::string& name) const {
        for (const LevelPlatform& p : g.platforms) {
            if (p.name == name) return &p;
        }
        return nullptr;
    }

    [[noreturn]] void refuseStep(std::size_t i, const std::string& why) const {
        throw Refusal{"route step " + std::to_string(i + 1) + " (" + d.route[i].text + ") " + why};
    }

    // The route from the spawn, as far as geometry can tell: the capsule's centre moves along it.
    void route() {
        // `centre` carries the walk from step to step: a step starts where the one before it
        // ended. `waited` and `waitedAt` hold the platform and clock time of the latest wait until
        // a ride uses them up.
        glm::vec3 centre = d.spawn;
        const LevelPlatform* waited = nullptr;
        float waitedAt = 0.0f;
        const auto footOf = [](const glm::vec3& c) { return c.y - footToCentre; };
        const auto sweep = [&](std::size_t i, const glm::vec3& from, const glm::vec3& to) {
            glm::vec3 where;
            if (probe.sweepMeets(from, to, where)) {
                refuseStep(i, "runs from " + shown(from) + " to " + shown(to) + " into a wall at " +
                                  shown(where));
            }
        };
        // Returns the centre of a capsule standing on the floor below `from`. The height comes
        // from the floor found, not the one stated, so the tolerance does not add up along the
        // route: with 2.0 stated and 2.06 found, the next step starts from feet at 2.06.
        const auto land = [&](std::size_t i, const glm::vec3& from, float depth, float foot) {
            const std::optional<float> floor = probe.floorUnder(from, depth);
            if (!floor || std::fabs(*floor - foot) > footTolerance) {
                refuseStep(i,
                           "ends over " +
                               (floor ? "a floor at y " + shown(*floor) : std::string("no floor")) +
                               ", not one at y " + shown(foot));
            }
            return glm::vec3(from.x, *floor + footToCentre, from.z);
        };
        for (std::size_t i = 0; i < d.route.size(); ++i) {
            const RouteStep& step = d.route[i];
            // `step.point` is a pair in the ground plane, so its y is the world's z. Keeping the
            // current height makes the sweeps toward `target` level.
            const glm::vec3 target(step.point.x, centre.y, step.point.y);
            switch (step.kind) {
                case RouteStep::Kind::land:
                    // Land, drop, ride and jump read `foot` without a test, so the description
                    // must give one for these kinds; a walk falls back to its current height.
                    centre = land(i, centre, farReach, *step.foot);
                    break;
                case RouteStep::Kind::walk: {
                    sweep(i, centre, target);
                    const float foot = step.foot.value_or(footOf(centre));
                    // Searches as deep as the step goes down, plus half a unit. From feet at 3 to
                    // a floor at 2.5 the depth is 0.5 + 0.5 = 1; on level ground it is 0.5.
                    centre = land(i, target, std::max(0.0f, footOf(centre) - foot) + 0.5f, foot);
                    break;
                }
                case RouteStep::Kind::drop:
                    sweep(i, centre, target);
                    centre = land(i, target, farReach, *step.foot);
                    break;
                case RouteStep::Kind::board:
                    // No floor is looked for: the platform's place depends on the clock, and a
                    // ride tests whether the capsule stands over it.
                    sweep(i, centre, target);
                    centre = target;
                    break;
                case RouteStep::Kind::wait:
                case RouteStep::Kind::ride: {
                    const LevelPlatform* platform = platformNamed(step.platform);
                    if (platform == nullptr) {
                        refuseStep(i, "names no platform of '" + d.files.platforms + "'");
                    }
                    if (step.to > platformClockEnd) {
                        refuseStep(i, "waits past the platform clock's end at 170");
                    }
                    if (step.kind == RouteStep::Kind::wait) {
                        // A wait moves nothing; it records the platform and time for the ride,
                        // replacing an earlier wait.
                        waited = platform;
                        waitedAt = step.from;
                        break;
                    }
                    // Comparing addresses is enough, since `platformNamed` returns pointers into
                    // the unchanging `g.platforms`. A ride sets `waited` back to null, so the next
                    // ride needs a wait of its own.
                    if (waited != platform) refuseStep(i, "rides a platform it did not wait for");
                    const glm::vec3 at = platform->centreAt(waitedAt);
                    const glm::vec3& half = platform->halfExtents;
                    if (std::fabs(centre.x - at.x) > half.x ||
                        std::fabs(centre.z - at.z) > half.z) {
                        refuseStep(i, "starts off the platform, which waits at " + shown(at));
                    }
                    const glm::vec3 end = platform->centreAt(step.from);
                    const float top = end.y + half.y;
                    if (std::fabs(top - *step.foot) > footTolerance) {
                        refuseStep(i, "ends on the platform's top at y " + shown(top) +
                                          ", not at y " + shown(*step.foot));
                    }
                    // The rider keeps the same offset from the platform's centre. Standing at x
                    // 10.5 over a centre at 10 that travels to 16 ends at 10.5 + 16 - 10 = 16.5.
                    centre = glm::vec3(centre.x + end.x - at.x, top + footToCentre,
                                       centre.z + end.z - at.z);
                    waited = nullptr;
                    break;
                }
                case RouteStep::Kind::jump: {
                    // A jump is tested as three straight legs: up to the peak, level across to the
                    // point, then down to the floor. A ceiling that stops the capsule below the
                    // peak therefore refuses the step.
                    const glm::vec3 peak = centre + glm::vec3(0.0f, jumpRise, 0.0f);
                    sweep(i, centre, peak);
                    const glm::vec3 over(step.point.x, peak.y, step.point.y);
                    sweep(i, peak, over);
                    // The depth is the fall from the peak to the stated floor plus half a unit:
                    // from feet at 0 to a floor at 3, 8 + 0 - 3 + 0.5 = 5.5.
                    centre =
                        land(i, over, jumpRise + footOf(centre) - *step.foot + 0.5f, *step.foot);
                    break;
                }
                case RouteStep::Kind::take:
                case RouteStep::Kind::escape: {
                    const bool take = step.kind == RouteStep::Kind::take;
                    const glm::vec3 eye = centre + glm::vec3(0.0f, centreToEye, 0.0f);
                    if (!(take ? d.keyZone : d.doorZone).containsStrictly(eye)) {
                        refuseStep(i, "stands with the eye at " + shown(eye) + ", outside the " +
                                          (take ? "key" : "door") + " zone");
                    }
                    break;
                }
            }
        }
    }

    void views() {
        for (std::size_t i = 0; i < d.views.size(); ++i) {
            const glm::vec3& eye = d.views[i].eye;
            if (!inArea(eye))
                throw Refusal{"view " + std::to_string(i + 1) + ": the eye " + shown(eye) +
                              " lies in no area"};
            if (probe.insideSolid(eye)) {
                throw Refusal{"view " + std::to_string(i + 1) + ": the eye " + shown(eye) +
                              " is inside a solid"};
            }
        }
    }

    void areasApart() {
        for (std::size_t a = 0; a < d.areas.size(); ++a) {
            for (std::size_t b = a + 1; b < d.areas.size(); ++b) {
                for (const LevelBox& x : d.areas[a].boxes) {
                    for (const LevelBox& y : d.areas[b].boxes) {
                        // The negated margin lets areas share a face, which portals need. Boxes of
                        // one area are not compared with each other, so they may overlap.
                        if (overlaps(x, y, -areaMargin)) {
                            throw Refusal{"the areas " + d.areas[a].name + " and " +
                                          d.areas[b].name + " overlap"};
                        }
                    }
                }
            }
        }
    }

    // Where a box of area `a` and one of `b` meet face to face on the plane of `portal`, with the
    // portal's rectangle inside that shared face.
    bool portalBetween(const LevelPortal& portal) const {
        const int k = portal.axis;
        // The plane is read from the rectangle's min alone, which takes the rectangle to be flat
        // along `axis`.
        const float c = portal.rectangle.min[k];
        const LevelArea& a = d.areas[portal.areas[0]];
        const LevelArea& b = d.areas[portal.areas[1]];
        for (const LevelBox& x : a.boxes) {
            for (const LevelBox& y : b.boxes) {
                // One box has to end at the plane where the other begins, in either order. Two
                // boxes that both end there lie on the same side and do not meet.
                const bool meet = (std::fabs(x.max[k] - c) <= areaMargin &&
                                   std::fabs(y.min[k] - c) <= areaMargin) ||
                                  (std::fabs(x.min[k] - c) <= areaMargin &&
                                   std::fabs(y.max[k] - c) <= areaMargin);
                if (!meet) continue;
                bool inside = true;
                for (int u = 0; u < 3; ++u) {
                    if (u == k) continue;
                    // The shared face runs from the higher low to the lower high: ranges 0 to 6
                    // and 4 to 10 share 4 to 6. The whole rectangle has to fit the face of a
                    // single pair of boxes; one that needs two pairs to cover it is refused.
                    const float lo = std::max(x.min[u], y.min[u]) - areaMargin;
                    const float hi = std::min(x.max[u], y.max[u]) + areaMargin;
                    inside =
                        inside && portal.rectangle.min[u] >= lo && portal.rectangle.max[u] <= hi;
                }
                if (inside) return true;
            }
        }
        return false;
    }

    void portals() {
        for (const LevelPortal& portal : d.portals) {
            const std::string name = "the portal " + portal.name + " leads nowhere: ";
            if (!portalBetween(portal)) {
                throw Refusal{name + "its rectangle does not lie where " +
                              d.areas[portal.areas[0]].name + " and " +
                              d.areas[portal.areas[1]].name + " meet"};
            }
            const int k = portal.axis;
            const int u = (k + 1) % 3, v = (k + 2) % 3;
            glm::vec3 across(0.0f);
            across[k] = 0.2f;
            bool open = false;
            for (int i = 0; i < 5 && !open; ++i) {
                for (int j = 0; j < 5 && !open; ++j) {
                    glm::vec3 p = portal.rectangle.min;
                    // Samples sit at 10, 30, 50, 70 and 90 percent of each side, 25 in all. One
                    // ray crossing the plane without a hit is enough to call the portal open, so a
                    // partly blocked one still passes.
                    p[u] += (portal.rectangle.max[u] - portal.rectangle.min[u]) * (0.1f + 0.2f * i);
                    p[v] += (portal.rectangle.max[v] - portal.rectangle.min[v]) * (0.1f + 0.2f * j);
                    open = !probe.ray(p - across, p + across);
                }
            }
            if (!open) throw Refusal{name + "a wall closes it"};
        }
    }

    bool inPortal(int a, int b, int axis, const glm::vec3& p) const {
        for (const LevelPortal& portal : d.portals) {
            const bool pair = (portal.areas[0] == a && portal.areas[1] == b) ||
                              (portal.areas[0] == b && portal.areas[1] == a);
            if (pair && portal.axis == axis && portal.rectangle.containsClosed(p, areaMargin)) {
                return true;
            }
        }
        return false;
    }

    // Every face of every area's box, on a grid: where it meets another box of the same area it
    // is inside; where it meets another area it is a portal or closed; elsewhere it is closed.
    void faces() {
        for (std::size_t a = 0; a < d.areas.size(); ++a) {
            const LevelArea& area = d.areas[a];
            for (std::size_t bi = 0; bi < area.boxes.size(); ++bi) {
                const LevelBox& box = area.boxes[bi];
                for (int k = 0; k < 3; ++k) {
                    for (int side = 0; side < 2; ++side) face(int(a), bi, box, k, side);
                }
            }
        }
    }

    // Tests one face: `k` is the axis across it, and `side` picks its low (0) or high (1) end. A
    // sample passes when another box of the area continues beyond it, when a portal covers it, or
    // when a ray hits collision; otherwise the level is refused.
    void face(int a, std::size_t boxIndex, const LevelBox& box, int k, int side) {
        const int u = (k + 1) % 3, v = (k + 2) % 3;
        glm::vec3 out(0.0f);
        out[k] = side ? 1.0f : -1.0f;
        const float plane = side ? box.max[k] : box.min[k];
        // Rounded up, so samples are at most half a unit apart: a side of 2.2 gives ceil(4.4) = 5
        // samples 0.44 apart.
        const int nu = std::max(1, int(std::ceil((box.max[u] - box.min[u]) / faceSpacing)));
        const int nv = std::max(1, int(std::ceil((box.max[v] - box.min[v]) / faceSpacing)));
        const LevelArea& area = d.areas[a];
        for (int i = 0; i < nu; ++i) {
            for (int j = 0; j < nv; ++j) {
                glm::vec3 q;
                q[k] = plane;
                q[u] = box.min[u] + (box.max[u] - box.min[u]) * (i + 0.5f) / nu;
                q[v] = box.min[v] + (box.max[v] - box.min[v]) * (j + 0.5f) / nv;
                // What lies on the other side is decided 0.05 past the face, clear of this box
                // even with `areaMargin` added.
                const glm::vec3 beyond = q + out * 0.05f;
                bool inner = false;
                for (std::size_t b = 0; b < area.boxes.size() && !inner; ++b) {
                    inner = b != boxIndex && area.boxes[b].containsClosed(beyond);
                }
                if (inner) continue;
                const AreaList others = areasAt(beyond);
                int other = -1;
                for (int o : others) {
                    if (o != a) other = o;
                }
                // Portals are tested before the ray because an opening is wanted there and the ray
                // may pass through.
                if (other >= 0 && inPortal(a, other, k, q)) continue;
                // The ray starts 0.05 inside, so a wall standing slightly in front of the face
                // also closes it. Past this line nothing was hit, and `other` just picks the
                // message.
                if (probe.ray(q - out * 0.05f, q + out * faceSlack)) continue;
                if (other >= 0) {
                    throw Refusal{"the areas " + area.name + " and " + d.areas[other].name +
                                  " meet at an opening with no portal near " + shown(q)};
                }
                throw Refusal{"the area " + area.name + " is open to the outside near " + shown(q)};
            }
        }
    }

    // The capsule standing with its feet at `foot`: its feet, centre and eye lie in areas.
    void standsInAreas(const glm::vec3& foot, const std::string& what) const {
        const glm::vec3 up(0.0f, 1.0f, 0.0f);
        for (float h : {contactOffset, footToCentre, footToCentre + centreToEye}) {
            if (!inArea(foot + up * h)) {
                throw Refusal{what + " " + shown(foot) + " lies in no area"};
            }
        }
    }

    // Floors where the capsule fits and that collision closes above and on four sides, sampled
    // on a grid over every walkable triangle, and the platforms' tops at every key.
    void standingSpace() {
        const std::vector<glm::vec3>& p = g.collisionPositions;
        const std::vector<std::uint32_t>& index = g.collisionIndices;
        static const glm::vec3 around[] = {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
        for (std::size_t t = 0; t + 2 < index.size(); t += 3) {
            const glm::vec3 a = p[index[t]], b = p[index[t + 1]], c = p[index[t + 2]];
            const glm::vec3 cross = glm::cross(b - a, c - a);
            const float length = glm::length(cross);
            // The normal's y over its length is the cosine of the slope. Triangles with almost no
            // area are dropped before the division, and those wound to face down have a negative
            // cosine and drop out too.
            if (length < 1e-6f || cross.y / length < walkable) continue;
            const glm::vec3 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
            // Samples sit at the middles of whole-unit cells of the world, so neighbouring
            // triangles share one grid. From a low x of 2.3 they run 2.5, 3.5 and on; a triangle
            // that covers no cell middle gets no sample.
            for (float x = std::floor(lo.x) + floorSpacing / 2; x < hi.x; x += floorSpacing) {
                for (float z = std::floor(lo.z) + floorSpacing / 2; z < hi.z; z += floorSpacing) {
                    // barycentric in x/z: the sample lies on the triangle
                    const float det = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
                    // l1, l2 and l3 are the weights of a, b and c at the sample and add up to 1. A
                    // negative one means the sample lies outside the triangle; otherwise they
                    // blend the corner heights into the floor's. `det` would be zero for an
                    // upright triangle, which the slope test has left out.
                    const float l1 = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / det;
                    const float l2 = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / det;
                    const float l3 = 1.0f - l1 - l2;
                    if (l1 < 0.0f || l2 < 0.0f || l3 < 0.0f) continue;
                    const glm::vec3 foot(x, l1 * a.y + l2 * b.y + l3 * c.y, z);
                    const glm::vec3 centre = foot + glm::vec3(0.0f, footToCentre, 0.0f);
                    if (!probe.fits(centre)) continue;
                    bool enclosed = true;
                    for (const glm::vec3& d : around) {
                        // One ray that reaches `farReach` without a hit makes the place open, and
                        // the rest are not cast. A floor under open sky thus needs no area.
                        enclosed = enclosed && probe.ray(centre, centre + d * farReach);
                    }
                    if (enclosed) standsInAreas(foot, "the standing space at");
                }
            }
        }
        for (const LevelPlatform& platform : g.platforms) {
            for (const glm::vec3& c : platform.positions) {
                standsInAreas(c + glm::vec3(0.0f, platform.halfExtents.y, 0.0f),
                              "the top of the platform " + platform.name + " at");
            }
        }
    }

    void assign() {
        for (const LevelLight& light : g.lights) {
            const AreaList home = areasAt(light.position);
            if (home.empty()) {
                throw Refusal{"the light " + light.name + " at " + shown(light.position) +
                              " lies in no area"};
            }
            // One entry per light, in the order of `g.lights`, so results are looked up by the
            // same index. A light in no area is refused, not skipped, which keeps the lists in
            // step.
            assignment.lightArea.push_back(home.front());
            AreaList reach;
            for (std::size_t a = 0; a < d.areas.size(); ++a) {
                for (const LevelBox& b : d.areas[a].boxes) {
                    // Clamping gives the box's point closest to the light: for a light 5 units
                    // left of a box, a point on its left face, 5 away. A light inside is its own
                    // closest point, at distance 0.
                    const glm::vec3 nearest = glm::clamp(light.position, b.min, b.max);
                    if (glm::length(nearest - light.position) <= lightRadius) {
                        reach.push_back(int(a));
                        break;
                    }
                }
            }
            assignment.lightReach.push_back(reach);
        }
        for (const LevelMesh& mesh : g.meshes) {
            const AreaList areas = areasTouching(mesh.bounds);
            if (areas.empty()) {
                throw Refusal{"the mesh " + mesh.name + " of '" + mesh.file + "' touches no area"};
            }
            assignment.meshAreas.push_back(areas);
        }
        for (const LevelPlatform& platform : g.platforms) {
            LevelBox path = platform.swept;
            // Raises the top of the swept box to the eye of a rider standing on it, so areas that
            // just the rider passes through count too.
            path.max.y += footToCentre + centreToEye;
            const AreaList areas = areasTouching(path);
            if (areas.empty()) throw Refusal{"the platform " + platform.name + " touches no area"};
            assignment.platformAreas.push_back(areas);
        }
    }

    const LevelDescription& d;
    const LevelGeometry& g;
    Probe probe;
    LevelAreaAssignment assignment;
};

}  // namespace

std::optional<LevelAreaAssignment> checkLevel(const LevelDescription& description,
                                              const LevelGeometry& geometry, std::ostream& log) {
    try {
        Checks checks(description, geometry);
        return checks.run();
    } catch (const Refusal& refusal) {
        log << levelRefusal(description.path, refusal.reason) << std::endl;
        return std::nullopt;
    }
}
