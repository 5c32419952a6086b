// The level's rules. Surfaces go through the shadow volumes' own adjacency build, so a mesh the
// rules pass is one the game can cast shadows with; floors, flames and headroom are questions
// to the level's collision world (collision_probe.h); platform paths and standing space are
// boxes around the collision triangles (a box's face is its own bounds, so for the boxes levels
// are built from this is exact); jumps are the game's own player jumping.
#include "level/level_rules.h"

#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>
#include <map>
#include <numeric>
#include <ostream>
#include <utility>

#include "level/collision_probe.h"
#include "level/dungeon_proof.h"
#include "level/level_text.h"
#include "scene/model.h"
#include "shadows/adjacency.h"

namespace {

using levelcapsule::centreToEye;
using levelcapsule::footToCentre;

constexpr int leastShadowTorches = 8;
// Counted in key times, not seconds: at 10 key times a second the loop of 170 lasts 17 s.
constexpr float clockEnd = 170.0f;  // the platforms' loop
constexpr float keyTimesPerSecond = 10.0f;
constexpr float leastHold = 2.0f;   // seconds a platform stands at a ledge
constexpr float dockStep = 0.1f;    // how far a docked platform's top may stand above the ledge
constexpr float dockGap = 0.35f;    // widest gap between a docked platform and its ledge
constexpr float headroom = 5.2f;    // a rider's height above a platform, a stander's above a floor
constexpr float clearance = 0.2f;   // least gap between a platform's path and anything else
// Taken off `clearance` in the overlap tests, so a gap authored as exactly 0.2 still passes after
// rounding: the tests fault only gaps under 0.199.
constexpr float fileSlack = 1e-3f;  // the scene files' single-precision numbers
constexpr float highestClimb = 5.0f;   // a jump's rise
constexpr float jumpHeadroom = 13.0f;  // clear above a take-off's floor
constexpr float capsuleTop = 5.0f;     // feet to the top of the resting capsule
constexpr float footTolerance = 0.1f;
constexpr float brazierReach = 0.5f;     // a brazier's bowl lies this far under its flame at most
constexpr float walkable = 0.99619470f;  // cos 5 degrees: the controller's slope limit
// Shared tolerance for positions, key times, seconds and heights that count as equal.
constexpr float same = 1e-4f;

// Strictly overlapping once each box is grown by `margin`.
bool overlaps(const LevelBox& a, const LevelBox& b, float margin) {
    for (int k = 0; k < 3; ++k) {
        // One axis with enough room is enough to part the boxes. The margin is the whole gap
        // wanted between them: with 0.199, a box starting at 1.2 beside one ending at 1.0 is
        // apart, since 1.2 < 1.199 fails.
        if (!(a.min[k] < b.max[k] + margin && b.min[k] < a.max[k] + margin)) return false;
    }
    return true;
}

// One collision or mesh triangle in world space. Its corner order matters, because `facesUp` takes
// the side it faces from the winding.
struct Triangle {
    glm::vec3 a, b, c;
    LevelBox bounds() const { return {glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c))}; }
    bool facesUp() const {
        // The normal's length is twice the area, so the length test keeps slivers out of the
        // division. A ceiling wound downwards has a negative n.y and is no floor, however flat it
        // is.
        const glm::vec3 n = glm::cross(b - a, c - a);
        const float length = glm::length(n);
        return length > 1e-6f && n.y / length >= walkable;
    }
    // The triangle's height over (x, z), when (x, z) lies on it seen from above.
    std::optional<float> heightAt(float x, float z) const {
        // Twice the signed area of the triangle seen from above, near zero for a wall, which has
        // no single height over a point. For a (0,0,0), b (4,4,0), c (0,8,4) and the point (1,1)
        // it is 16, the weights come out as 0.5, 0.25 and 0.25, and the height is 0 + 1 + 2 = 3.
        const float det = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::fabs(det) < 1e-9f) return std::nullopt;
        const float l1 = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / det;
        const float l2 = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / det;
        const float l3 = 1.0f - l1 - l2;
        // A negative weight puts the point beyond the edge opposite that corner; a weight of zero
        // is on the edge and still counts.
        if (l1 < 0.0f || l2 < 0.0f || l3 < 0.0f) return std::nullopt;
        return l1 * a.y + l2 * b.y + l3 * c.y;
    }
};

// Runs the rules over one level and gathers their faults. It holds references to the description
// and the geometry, so both must outlive it, and faults pile up across calls, so each object is
// meant for one `run`.
class Rules {
public:
    Rules(const LevelDescription& d, const LevelGeometry& g) : d(d), g(g), probe(g) {
        // Writing the bound as t + 2 < size keeps an empty list from underflowing the unsigned
        // size and drops an incomplete last triple.
        for (std::size_t t = 0; t + 2 < g.collisionIndices.size(); t += 3) {
            collision.push_back({g.collisionPositions[g.collisionIndices[t]],
                                 g.collisionPositions[g.collisionIndices[t + 1]],
                                 g.collisionPositions[g.collisionIndices[t + 2]]});
        }
    }

    std::vector<std::string> run() {
        // Floors, lights and jumps all put questions to the probe, so without a working collision
        // world their answers would mean nothing; this one fault stands in for the whole list.
        if (!probe.worldStarts() || !probe.collisionCooks()) {
            return {"its collision cannot be put into a collision world"};
        }
        // The order of these calls is the order of the faults, and `keepsLevelRules` logs only the
        // first, so reordering them changes the line a refused level prints.
        surfaces();
        floors();
        lights();
        platforms();
        jumps();
        return faults;
    }

private:
    void fault(const std::string& line) { faults.push_back(line); }

    // Closed for the shadow volumes' adjacency, every edge once each way, every solid outwards.
    // Only for the casters: a mesh named to cast no shadow ("Plane", "no_shadow") never reaches
    // the adjacency build, so it may be open or share edges.
    void surfaces() {
        for (const LevelMesh& mesh : g.meshes) {
            if (mesh.indices.empty() || isShadowlessName(mesh.name)) continue;
            const std::string what = "the mesh " + mesh.name + " of '" + mesh.file + "'";
            // The result indexes into `mesh.positions` with coinciding corners welded to one
            // index. Without that, two faces meeting at an edge but carrying their own copies of
            // its corners would not count as neighbours.
            const AdjacencyResult adjacency = buildAdjacency(mesh.positions, mesh.indices);
            if (!adjacency.success) {
                fault(what + " is not closed: an edge lacks its second triangle");
                continue;
            }
            // The welded corners of each triangle: 0, 2 and 4 of its six adjacency indices.
            const std::vector<std::uint32_t>& w = adjacency.indices;
            const std::size_t count = w.size() / 6;
            // Counts each edge by direction. Triangle (0, 1, 2) adds 0-1, 1-2 and 2-0, and an
            // evenly wound neighbour across the first edge adds 1-0.
            std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
            for (std::size_t f = 0; f < count; ++f) {
                for (int c = 0; c < 3; ++c)
                    ++directed[{w[6 * f + 2 * c], w[6 * f + 2 * ((c + 1) % 3)]}];
            }
            bool even = true;
            for (const auto& [edge, uses] : directed) {
                // An edge is right when it runs once this way and its reverse is there too; the
                // reverse's own count is tested when the loop reaches it.
                even = even && uses == 1 && directed.count({edge.second, edge.first}) == 1;
            }
            if (!even) {
                fault(what + " uses an edge twice the same way: two of its solids share an edge " +
                      "or a face is wound against its neighbours");
                continue;
            }
            // Solids: triangles joined through their corners; each encloses a positive volume.
            std::vector<std::uint32_t> parent(mesh.positions.size());
            // Union-find over the corners: each starts as its own root, and joining a triangle's
            // three corners leaves one root per connected solid. Corners no triangle uses stay
            // alone and are not looked at again.
            std::iota(parent.begin(), parent.end(), 0u);
            // Finds the set's root and shortens the path on the way by pointing each visited
            // corner at its grandparent, which keeps later lookups quick on big meshes.
            const auto root = [&](std::uint32_t v) {
                while (parent[v] != v) v = parent[v] = parent[parent[v]];
                return v;
            };
            for (std::size_t f = 0; f < count; ++f) {
                parent[root(w[6 * f + 2])] = root(w[6 * f]);
                parent[root(w[6 * f + 4])] = root(w[6 * f]);
            }
            std::map<std::uint32_t, std::pair<double, glm::vec3>> solids;  // volume, a corner
            // Sums the signed volumes of the tetrahedra between the origin and each triangle. For
            // a closed solid the parts outside it cancel, wherever it stands: a cube of side 2
            // gives 8 wound outwards and -8 wound inwards. Doubles are used because far from the
            // origin large terms cancel to a small sum.
            for (std::size_t f = 0; f < count; ++f) {
                const glm::dvec3 a(mesh.positions[w[6 * f]]), b(mesh.positions[w[6 * f + 2]]),
                    c(mesh.positions[w[6 * f + 4]]);
                auto& solid = solids[root(w[6 * f])];
                solid.first += glm::dot(a, glm::cross(b, c)) / 6.0;
                solid.second = glm::vec3(a);
            }
            for (const auto& [id, solid] : solids) {
                // Zero counts as a fault too, so a solid folded flat is refused. Each connected
                // shell is judged alone, so an outward one cannot hide an inverted one in the same
                // mesh.
                if (solid.first <= 0.0) {
                    fault(what + " has a solid wound inside out at " + shown(solid.second));
                }
            }
        }
    }

    // The first floor top under (x, z) between heights `high` and `low`.
    std::optional<float> topUnder(float x, float z, float high, float low) const {
        glm::vec3 hit;
        if (!probe.ray({x, high, z}, {x, low, z}, &hit)) return std::nullopt;
        return hit.y;
    }

    void floors() {
        if (!probe.floorUnder(d.spawn, 100.0f))
            fault("the spawn " + shown(d.spawn) + " is over no floor");
        const struct {
            const char* name;
            const LevelBox& box;
        } zones[] = {{"key", d.keyZone}, {"door", d.doorZone}};
        for (const auto& zone : zones) {
            const LevelBox& b = zone.box;
            const float eye = footToCentre + centreToEye;
            const float cx = (b.min.x + b.max.x) / 2, cz = (b.min.z + b.max.z) / 2;
            // A floor at y puts the eye at y + eye, so the floors that fit lie between the zone's
            // bottom and top, each lowered by the eye's height. Were the eye 4 above the feet, a
            // zone from y 3 to 9 would take floors from -1 to just under 5.
            const std::optional<float> floor =
                topUnder(cx, cz, b.max.y - eye - same, b.min.y - eye);
            if (!floor) {
                fault(std::string("the ") + zone.name +
                      " zone's centre is over no floor that puts a standing eye inside it");
                continue;
            }
            // The corners are drawn in by 0.01 so that a floor ending exactly at the zone's edge
            // is still hit by the ray.
            for (float x : {b.min.x + 0.01f, b.max.x - 0.01f}) {
                for (float z : {b.min.z + 0.01f, b.max.z - 0.01f}) {
                    // The ray covers only 0.05 either side of the centre's floor, so a ceiling or
                    // a lower storey is not mistaken for it. Within that, a top more than 0.01 off
                    // is still a fault: a step of 0.03 is found and refused.
                    const std::optional<float> top = topUnder(x, z, *floor + 0.05f, *floor - 0.05f);
                    if (!top || std::fabs(*top - *floor) > 0.01f) {
                        fault(std::string("the ") + zone.name + " zone's corner (" + shown(x) +
                              ", " + shown(z) + ") has no floor at y " + shown(*floor));
                    }
                }
            }
        }
    }

    // A mesh named "braziers" right under the flame.
    bool onBrazier(const glm::vec3& flame) const {
        for (const LevelMesh& mesh : g.meshes) {
            // A prefix test: any name that begins with "braziers" counts, whatever follows.
            if (mesh.name.rfind("braziers", 0) != 0) continue;
            for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
                const Triangle tri{mesh.positions[mesh.indices[t]],
                                   mesh.positions[mesh.indices[t + 1]],
                                   mesh.positions[mesh.indices[t + 2]]};
                const std::optional<float> y = tri.heightAt(flame.x, flame.z);
                // The surface may touch the flame but not rise above it: a flame at y 3.2 accepts
                // heights from 2.7 to 3.2.
                if (y && *y <= flame.y && *y >= flame.y - brazierReach) return true;
            }
        }
        return false;
    }

    void lights() {
        int shadows = 0;
        std::map<std::string, int> names;
        for (const LevelLight& light : g.lights) {
            shadows += light.glow ? 0 : 1;
            // Testing for exactly 2 reports a shared name once, even when three or more lights
            // carry it.
            if (++names[light.name] == 2) fault("two lights are named " + light.name);
            const bool brazier = onBrazier(light.position);
            // Glow and brazier must agree, so either one without the other is a fault, each with
            // its own line.
            if (light.glow && !brazier) {
                fault("the glow light " + light.name + " stands on no brazier");
            } else if (!light.glow && brazier) {
                fault("the light " + light.name +
                      " stands on a brazier and casts shadows: a brazier's light glows");
            }
            if (probe.insideSolid(light.position)) {
                fault("the flame of " + light.name + " at " + shown(light.position) +
                      " is inside a solid");
            }
        }
        if (shadows < leastShadowTorches) {
            fault("only " + std::to_string(shadows) + " shadow-casting torches, need at least " +
                  std::to_string(leastShadowTorches));
        }
    }

    // A stop of a platform, in key times. After `holdsOf` joins the wrap, `to` may lie beyond 170.
    struct Hold {
        float from, to;
        glm::vec3 centre;
    };

    // Where consecutive keys keep the platform still, joined across the wrap from 170 to 0.
    static std::vector<Hold> holdsOf(const LevelPlatform& p) {
        std::vector<Hold> holds;
        for (std::size_t k = 0; k + 1 < p.times.size(); ++k) {
            if (glm::length(p.positions[k + 1] - p.positions[k]) > same) continue;
            // Exact comparison is right here, since `to` was copied from this same key time one
            // step earlier. Still keys at 20, 30 and 40 thus become one hold from 20 to 40.
            if (!holds.empty() && holds.back().to == p.times[k]) {
                holds.back().to = p.times[k + 1];
            } else {
                holds.push_back({p.times[k], p.times[k + 1], p.positions[k]});
            }
        }
        // A stop that spans the loop's end shows up as two holds: 0 to 10 and 155 to 170 become
        // 155 to 180, which is 2.5 s. The size test matters for a platform that stays still
        // throughout: its single hold is both front and back and would be erased.
        if (holds.size() > 1 && holds.front().from == 0.0f && holds.back().to == clockEnd &&
            glm::length(holds.front().centre - holds.back().centre) <= same) {
            holds.back().to += holds.front().to;
            holds.erase(holds.begin());
        }
        return holds;
    }

    // A floor whose top lies 0 to 0.1 under the platform's and beside it within the gap.
    bool besideALedge(const LevelPlatform& p, const glm::vec3& centre) const {
        const glm::vec3 lo = centre - p.halfExtents, hi = centre + p.halfExtents;
        // Each upward triangle is tried by its own bounds, so a floor made of two triangles passes
        // when either of them lies beside the platform.
        for (const Triangle& tri : collision) {
            if (!tri.facesUp()) continue;
            const LevelBox ledge = tri.bounds();
            const float step = hi.y - ledge.max.y;
            if (step < -1e-3f || step >= dockStep) continue;
            // Along each axis the gap is positive when the boxes are apart and negative when they
            // overlap.
            const float gapX = std::max(ledge.min.x - hi.x, lo.x - ledge.max.x);
            const float gapZ = std::max(ledge.min.z - hi.z, lo.z - ledge.max.z);
            const float gap = std::max(gapX, gapZ);
            // Apart on one axis and overlapping on the other means side by side; a ledge only
            // diagonally off the corner is refused. A platform over x 0 to 4, z 0 to 4 and a ledge
            // over x 4.3 to 8, z 1 to 3 give gaps 0.3 and -3, which passes.
            if (gap > same && gap <= dockGap + same && std::min(gapX, gapZ) < 0.0f) return true;
        }
        return false;
    }

    void platforms() {
        std::vector<LevelBox> withRiders;
        for (const LevelPlatform& p : g.platforms) {
            const std::string what = "the platform " + p.name;
            if (p.times.empty()) continue;
            if (std::fabs(p.times.front()) > same || std::fabs(p.times.back() - clockEnd) > same) {
                fault(what + "'s keys run from " + shown(p.times.front()) + " to " +
                      shown(p.times.back()) + ", not from 0 to 170");
            }
            // The clock jumps from 170 back to 0, so a differing last key would make the platform
            // leap there.
            if (glm::length(p.positions.back() - p.positions.front()) > same) {
                fault(what + "'s last key " + shown(p.positions.back()) + " is not its first " +
                      shown(p.positions.front()) + ": the loop does not close");
            }
            for (const Hold& hold : holdsOf(p)) {
                const float seconds = (hold.to - hold.from) / keyTimesPerSecond;
                if (seconds < leastHold - same) {
                    fault(what + " stops at " + shown(hold.centre) + " for only " + shown(seconds) +
                          " s, less than 2");
                }
                if (!besideALedge(p, hold.centre)) {
                    fault(what + " stops at " + shown(hold.centre) +
                          " beside no ledge: none has its top 0 to 0.1 under the platform's "
                          "and lies within 0.35 beside it");
                }
            }
            // The box covers the whole path at once, raised by the headroom so that a rider is
            // covered anywhere along it.
            LevelBox rider = p.swept;
            rider.max.y += headroom;
            withRiders.push_back(rider);
            bool solid = false, standing = false;
            for (const Triangle& tri : collision) {
                const LevelBox bounds = tri.bounds();
                // The flags limit each platform to one fault of each kind. The triangle that
                // raises the first fault is not tested for the second.
                if (!solid && overlaps(bounds, rider, clearance - fileSlack)) {
                    solid = true;
                    fault(what + "'s path or the 5.2 above it comes within 0.2 of the solid at " +
                          shown((tri.a + tri.b + tri.c) / 3.0f));
                } else if (!standing && tri.facesUp()) {
                    // Here the headroom goes on the floor instead and is held against the bare
                    // path. Over a floor at y 0 the standing space ends at 5.2, so a platform
                    // whose path dips to 5.3 is refused and one that stays at 5.4 or higher
                    // passes.
                    LevelBox space = bounds;
                    space.max.y += headroom;
                    if (overlaps(space, p.swept, clearance - fileSlack)) {
                        standing = true;
                        fault(what + "'s path crosses the standing space above the floor at " +
                              shown((tri.a + tri.b + tri.c) / 3.0f));
                    }
                }
            }
        }
        // Compares whole paths without regard to time: two platforms that cross the same place at
        // different moments still share space.
        for (std::size_t a = 0; a < withRiders.size(); ++a) {
            for (std::size_t b = a + 1; b < withRiders.size(); ++b) {
                if (overlaps(withRiders[a], withRiders[b], clearance - fileSlack)) {
                    fault("the platforms " + g.platforms[a].name + " and " + g.platforms[b].name +
                          " share space");
                }
            }
        }
    }

    // Gives the first match as a pointer into the geometry, or null for an unknown name, which
    // `jumps` treats as a ride that moves nobody sideways.
    const LevelPlatform* platformNamed(const std::string& name) const {
        for (const LevelPlatform& p : g.platforms) {
            if (p.name == name) return &p;
        }
        return nullptr;
    }

    // The route followed as its steps place the player, to each jump's take-off; the platform
    // clock is the window the last wait or ride waited for.
    void jumps() {
        // The capsule's centre, not the feet; `standAt` turns the foot heights the steps name into
        // it.
        glm::vec3 centre = d.spawn;
        float clock = 0.0f, waitedAt = 0.0f;
        const LevelPlatform* waited = nullptr;
        for (std::size_t i = 0; i < d.route.size(); ++i) {
            const RouteStep& step = d.route[i];
            const auto standAt = [&](float foot) { centre.y = foot + footToCentre; };
            switch (step.kind) {
                case RouteStep::Kind::land:
                    // Land, ride and jump steps must name a foot height, since it is read here
                    // without a test; walk, drop and board may leave it out and keep the present
                    // height.
                    standAt(*step.foot);
                    break;
                case RouteStep::Kind::walk:
                case RouteStep::Kind::drop:
                case RouteStep::Kind::board:
                    centre.x = step.point.x;
                    // The step's point is a flat pair, so its y is the world's z.
                    centre.z = step.point.y;
                    if (step.foot) standAt(*step.foot);
                    break;
                case RouteStep::Kind::wait:
                    waited = platformNamed(step.platform);
                    waitedAt = clock = step.from;
                    break;
                case RouteStep::Kind::ride:
                    if (waited != nullptr) {
                        // Carries the player by the platform's own shift, which keeps their place
                        // on its top. If its centre is at x 10 at the waited time and at x 22 at
                        // the ride's, the player moves 12 along x. The height comes from the
                        // step's foot instead.
                        const glm::vec3 move =
                            waited->centreAt(step.from) - waited->centreAt(waitedAt);
                        centre.x += move.x;
                        centre.z += move.z;
                    }
                    standAt(*step.foot);
                    clock = step.from;
                    waited = nullptr;
                    break;
                case RouteStep::Kind::jump:
                    jump(i, centre, clock);
                    // Goes on from the landing the route names, not from the one the simulation
                    // found, so one failed jump does not shift the take-offs of the later ones.
                    centre = glm::vec3(step.point.x, *step.foot + footToCentre, step.point.y);
                    break;
                case RouteStep::Kind::take:
                case RouteStep::Kind::escape:
                    break;
            }
        }
    }

    // Three separate tests, so one jump can raise up to three faults: its climb, the room above it
    // and where the player really lands.
    void jump(std::size_t i, const glm::vec3& centre, float clock) {
        const RouteStep& step = d.route[i];
        const std::string what = "route step " + std::to_string(i + 1) + " (" + step.text + ")";
        const float foot = centre.y - footToCentre;
        // Only the rise is limited: from feet at 0 a target at 5 passes and one at 5.2 fails,
        // while a jump downwards gives a negative climb and passes.
        if (*step.foot - foot > highestClimb + same) {
            fault(what + " climbs " + shown(*step.foot - foot) + ", more than 5");
        }
        glm::vec3 where;
        // The resting capsule already reaches 5 above the floor, so lifting it by 13 - 5 = 8
        // sweeps its top to 13.
        const glm::vec3 top = centre + glm::vec3(0.0f, jumpHeadroom - capsuleTop, 0.0f);
        if (probe.sweepMeets(centre, top, where)) {
            fault(what + " has less than 13 units clear above its take-off " + shown(centre) +
                  ": a solid at " + shown(where));
        }
        const JumpLanding landing = proveJump(g, centre, clock, step.point);
        // The landing's height is compared only once `landed` is known to be true.
        if (!landing.landed) {
            fault(what + ": the player's full-charge jump from " + shown(centre) + " never lands");
        } else if (std::fabs(landing.foot - *step.foot) > footTolerance) {
            fault(what + ": the player's full-charge jump from " + shown(centre) +
                  " lands with its feet at y " + shown(landing.foot) + " at " +
                  shown(landing.centre) + ", not at y " + shown(*step.foot));
        }
    }

    // Declared ahead of `probe` and `collision`, which the constructor fills from the geometry.
    const LevelDescription& d;
    const LevelGeometry& g;
    CollisionProbe probe;
    std::vector<Triangle> collision;
    std::vector<std::string> faults;
};

}  // namespace

std::vector<std::string> levelRuleFaults(const LevelDescription& description,
                                         const LevelGeometry& geometry) {
    Rules rules(description, geometry);
    return rules.run();
}

bool keepsLevelRules(const LevelDescription& description, const LevelGeometry& geometry,
                     std::ostream& log) {
    // Every rule runs even though only the first fault is logged, so a refusal costs as much as
    // the full list.
    const std::vector<std::string> faults = levelRuleFaults(description, geometry);
    if (faults.empty()) return true;
    log << levelRefusal(description.path, faults.front()) << std::endl;
    return false;
}
