// The portal culling: the level's areas tied to the models' meshes and the lights once, then per
// frame the flow and what it rules out.
#include "app/render/portal_culling.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "scene/dynamic_model.h"


namespace {

// Ties the meshes and lights of a scene to the level's areas, then works out per frame which of
// them matter to the picture. `bind` has to succeed before `flow` does anything; `flow` stores the
// areas in sight and refreshes the per-frame fields of the bound meshes and shadow lights, and the
// queries read those fields. Their answers count only after a `flow` that returned true, since a
// false one leaves the previous frame's fields in place. Meshes are known by address and lights by
// index; an unknown one gets the answer that draws it.
bool overlaps(const glm::vec3& aMin, const glm::vec3& aMax, const glm::vec3& bMin,
              const glm::vec3& bMax) {
    return aMin.x <= bMax.x && bMin.x <= aMax.x && aMin.y <= bMax.y && bMin.y <= aMax.y &&
           aMin.z <= bMax.z && bMin.z <= aMax.z;
}

bool contains(const AreaList& list, int area) {
    return std::find(list.begin(), list.end(), area) != list.end();
}

// An empty list meets nothing, which is how `mayLight` and `mayCast` turn down a light that
// reaches no area.
bool meet(const AreaList& a, const AreaList& b) {
    for (const int area : a) {
        if (contains(b, area)) return true;
    }
    return false;
}

// `a` is taken by value, so the caller's list stays as it was. {3, 1} with {1, 2} gives {1, 2, 3}.
AreaList joined(AreaList a, const AreaList& b) {
    for (const int area : b) {
        if (!contains(a, area)) a.push_back(area);
    }
    std::sort(a.begin(), a.end());
    return a;
}

// The light's reach: everything it can add lies within the lit programs' fade radius.
constexpr float reachRadius = lightRadius + areaSlack;

}  // namespace

PortalWorld::PortalWorld(const LevelDescription& description, const LevelAreaAssignment& assignment)
    : areaList(description.areas), portalList(description.portals), assigned(assignment) {}

// An area is named by its index in `areaList`, the same number that indexes `portalView.visible`
// and `portalView.rects`.
AreaList PortalWorld::areasNear(const glm::vec3& p, float distance) const {
    AreaList found;
    for (std::size_t a = 0; a < areaList.size(); ++a) {
        for (const LevelBox& box : areaList[a].boxes) {
            if (distanceToBox(box, p) <= distance) {
                found.push_back(int(a));
                // One box is enough; going on would list an area of several boxes more than once.
                break;
            }
        }
    }
    return found;
}

AreaList PortalWorld::areasTouching(const glm::vec3& min, const glm::vec3& max,
                                    float margin) const {
    AreaList found;
    for (std::size_t a = 0; a < areaList.size(); ++a) {
        for (const LevelBox& box : areaList[a].boxes) {
            // Touching faces count as meeting. With a margin of 0.5 an area box from 0 to 4 spans
            // -0.5 to 4.5, so a mesh that starts at 4.3 still touches it.
            if (overlaps(min, max, box.min - margin, box.max + margin)) {
                found.push_back(int(a));
                break;
            }
        }
    }
    return found;
}

bool PortalCulling::bind(const PortalWorld* portalWorld, const ModelList& sceneList,
                         const ModelList& keyList, const LightSet& lights, std::ostream& log) {
    std::vector<const Mesh*> all;
    for (const ModelList* list : {&sceneList, &keyList}) {
        for (const Model* model : *list) {
            for (const std::shared_ptr<Mesh>& mesh : model->meshes) all.push_back(mesh.get());
        }
    }
    const std::size_t lightCount = lights.shadowLights.size() + lights.glowLights.size();
    // With nothing changed the earlier verdict stands, a refusal included, which keeps the log to
    // one line. Only the number of lights is compared: their positions are copied at binding and
    // not looked at again here.
    if (portalWorld == world && all == boundMeshes && lightCount == boundLights) return on;
    world = portalWorld;
    boundMeshes = std::move(all);
    boundLights = lightCount;
    // Stays off until the last check has passed, so that an early return leaves `flow` doing
    // nothing.
    on = false;
    meshes.clear();
    shadowLights.clear();
    glowReach.clear();
    if (world == nullptr) return false;

    // A mismatch can turn up halfway through the meshes or lights, so the tables filled so far are
    // emptied again.
    const auto refuse = [&](const std::string& why) {
        log << "Portal culling is off for this level: " << why << ".\n";
        meshes.clear();
        shadowLights.clear();
        glowReach.clear();
        return false;
    };
    const LevelAreaAssignment& assigned = world->assignment();
    std::size_t statics = 0, platforms = 0;
    for (const ModelList* list : {&sceneList, &keyList}) {
        for (const Model* model : *list) {
            const bool platform = dynamic_cast<const DynamicModel*>(model) != nullptr;
            (platform ? platforms : statics) += model->meshes.size();
        }
    }
    // The three counts are compared first because the loops below index the assigned lists without
    // a bounds check.
    if (statics != assigned.meshAreas.size()) {
        return refuse("the level has " + std::to_string(assigned.meshAreas.size()) +
                      " meshes, the scene " + std::to_string(statics));
    }
    if (platforms != assigned.platformAreas.size()) {
        return refuse("the level has " + std::to_string(assigned.platformAreas.size()) +
                      " platforms, the scene " + std::to_string(platforms) + " platform meshes");
    }
    if (lightCount != assigned.lightArea.size()) {
        return refuse("the level has " + std::to_string(assigned.lightArea.size()) +
                      " lights, the scene " + std::to_string(lightCount));
    }
    // Fixed and platform meshes are numbered apart, though the lists may mix them: fixed,
    // platform, fixed reads meshAreas[0], platformAreas[0], meshAreas[1].
    std::size_t nextStatic = 0, nextPlatform = 0;
    for (const ModelList* list : {&sceneList, &keyList}) {
        for (const Model* model : *list) {
            const bool platform = dynamic_cast<const DynamicModel*>(model) != nullptr;
            for (const std::shared_ptr<Mesh>& mesh : model->meshes) {
                const BoundingBox box = mesh->getBoundingBox();
                const AreaList touching = world->areasTouching(box.min, box.max, areaSlack);
                MeshAreas areas;
                if (platform) {
                    // The path's areas hold the platform wherever it is; it stands in one now.
                    areas.areas = assigned.platformAreas[nextPlatform++];
                    // One shared area is enough here, because the path's list also names areas the
                    // platform is not in at the moment.
                    if (!meet(areas.areas, touching)) {
                        return refuse("platform mesh " + std::to_string(nextPlatform - 1) +
                                      " stands apart from its path's areas");
                    }
                } else {
                    const AreaList& given = assigned.meshAreas[nextStatic++];
                    // A fixed mesh must touch every area it was given, and what else it touches is
                    // added. Given {2} and touching {1, 2} it gets {1, 2}; given {2, 5} it is
                    // refused.
                    for (const int area : given) {
                        if (!contains(touching, area)) {
                            return refuse("mesh " + std::to_string(nextStatic - 1) +
                                          " stands apart from the areas the level gives it");
                        }
                    }
                    areas.areas = joined(given, touching);
                }
                meshes[mesh.get()] = std::move(areas);
            }
        }
    }
    for (const PointLight& light : lights.shadowLights) {
        // Standing in an area is tested with the small slack, while the reach below uses the much
        // wider light radius.
        if (world->areasNear(light.position, areaSlack).empty()) {
            return refuse("a light stands in no area");
        }
        LightAreas areas;
        areas.position = light.position;
        areas.reach = world->areasNear(light.position, reachRadius);
        shadowLights.push_back(std::move(areas));
    }
    // Filled in the order of `glowLights`, as `seenGlows` pairs the two by index.
    for (const PointLight& glow : lights.glowLights) {
        glowReach.push_back(world->areasNear(glow.position, reachRadius));
    }
    on = true;
    return true;
}

bool PortalCulling::flow(const glm::vec3& eye, const glm::mat4& viewProjection,
                         const glm::ivec4& viewport) {
    if (!on) return false;
    portalView = flowPortals(world->areas(), world->portals(), eye, viewProjection, viewport);
    // Nothing is ruled out, so the caller has to draw without asking the queries.
    if (portalView.everything) return false;
    culledMeshCount = 0;
    for (auto& [mesh, areas] : meshes) {
        areas.seen = anySeen(areas.areas);
        culledMeshCount += !areas.seen;
    }
    for (LightAreas& light : shadowLights) {
        // The loop below only adds, so last frame's areas, rectangle and boxes must go first.
        light.seenReach.clear();
        light.rect = PixelRect{};
        light.shadowBoxes.clear();
        const glm::vec3 sphereMin = light.position - reachRadius;
        const glm::vec3 sphereMax = light.position + reachRadius;
        for (const int area : light.reach) {
            if (!portalView.visible[area]) continue;
            light.seenReach.push_back(area);
            light.rect = unite(light.rect, portalView.rects[area]);
            // On one axis, with a light at 0, a reach of 10 and an area box from 4 to 20: the
            // slack makes it 3.5 to 20.5, the sphere cuts it to 3.5 to 10, and taking in the light
            // gives 0 to 10. A caster at 2 then counts, though it stands outside the area.
            for (const LevelBox& box : world->areas()[area].boxes) {
                const glm::vec3 lo = glm::max(box.min - areaSlack, sphereMin);
                const glm::vec3 hi = glm::min(box.max + areaSlack, sphereMax);
                // An area is in reach if one of its boxes is, so another may lie wholly beyond the
                // sphere. In the example above a box from 12 to 20 gives lo 11.5 and hi 10, and is
                // skipped.
                if (glm::any(glm::greaterThan(lo, hi))) continue;
                light.shadowBoxes.push_back(
                    {glm::min(lo, light.position), glm::max(hi, light.position)});
            }
        }
    }
    return true;
}

// The pointer leads into `meshes` and is good until the next `bind` that rebuilds the table.
const PortalCulling::MeshAreas* PortalCulling::areasOf(const Mesh& mesh) const {
    const auto found = meshes.find(&mesh);
    return found == meshes.end() ? nullptr : &found->second;
}

bool PortalCulling::anySeen(const AreaList& areas) const {
    for (const int area : areas) {
        if (portalView.visible[area]) return true;
    }
    return false;
}

bool PortalCulling::meshSeen(const Mesh& mesh) const {
    const MeshAreas* areas = areasOf(mesh);
    return areas == nullptr || areas->seen;
}

std::vector<PointLight> PortalCulling::seenGlows(const std::vector<PointLight>& glows) const {
    // With another number of glows than was bound the indices no longer pair up, so all are kept.
    if (glows.size() != glowReach.size()) return glows;
    std::vector<PointLight> seen;
    for (std::size_t i = 0; i < glows.size(); ++i) {
        if (anySeen(glowReach[i])) seen.push_back(glows[i]);
    }
    return seen;
}

// `rect` comes in as x, y, width, height and is narrowed only when a part of it is left. {100, 50,
// 200, 100} has corners (100, 50) and (300, 150); cut to an area rectangle from (200, 0) to (400,
// 120) it becomes {200, 50, 100, 70}.
bool PortalCulling::lightSeen(std::size_t light, glm::ivec4& rect) const {
    if (light >= shadowLights.size()) return true;
    const LightAreas& areas = shadowLights[light];
    if (areas.seenReach.empty()) return false;
    const PixelRect own{rect.x, rect.y, rect.x + rect.z, rect.y + rect.w};
    const PixelRect cut = intersect(own, areas.rect);
    if (cut.empty()) return false;
    rect = cut.scissor();
    return true;
}

bool PortalCulling::mayLight(std::size_t light, const Mesh& mesh) const {
    const MeshAreas* areas = areasOf(mesh);
    if (areas == nullptr || light >= shadowLights.size()) return true;
    // `seenReach` holds only areas in sight, so a mesh that meets it is seen anyway; the flag just
    // saves the search for hidden ones.
    return areas->seen && meet(areas->areas, shadowLights[light].seenReach);
}

bool PortalCulling::mayCast(std::size_t light, const Mesh& mesh) const {
    const MeshAreas* areas = areasOf(mesh);
    if (areas == nullptr || light >= shadowLights.size()) return true;
    const LightAreas& lightAreas = shadowLights[light];
    // The whole reach is asked, not just the part in sight: a caster in a hidden area can still
    // throw its shadow into a visible one.
    if (!meet(areas->areas, lightAreas.reach)) return false;
    // The volume's own sphere, as the light pass places it: it holds the caster however its
    // matrix turns it.
    BoundingBox box = mesh.getBoundingBox();
    if (mesh.volumeRadius > 0.0f) {
        const glm::mat3 m(mesh.modelMatrix);
        // The longest column is the largest stretch along an axis: scales of 1, 2 and 1 turn a
        // radius of 3 into 6.
        const float scale = std::max({glm::length(m[0]), glm::length(m[1]), glm::length(m[2])});
        const glm::vec3 centre(mesh.modelMatrix * glm::vec4(mesh.volumeCentre, 1.0f));
        box = {centre - mesh.volumeRadius * scale, centre + mesh.volumeRadius * scale};
    }
    // A light with no area in sight has no boxes here, so nothing casts for it.
    for (const LevelBox& around : lightAreas.shadowBoxes) {
        if (overlaps(box.min, box.max, around.min, around.max)) return true;
    }
    return false;
}
