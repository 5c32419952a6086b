// The portal culling of the scene passes: what a level's areas and portals let a frame leave out.
// Each frame the portal flow (level/portal_flow.h) finds the areas seen from the eye and the
// window rectangles they are seen through; then
//   - a mesh none of whose areas is seen is not drawn, in any pass;
//   - a shadow light whose reach holds no area in sight is not drawn; a drawn one is scissored to
//     its own rectangle cut to the union of the rectangles of the areas in sight it reaches; a
//     glow light whose reach holds no area in sight is not handed to the ambient program;
//   - for a drawn light, a caster casts a volume only if it lies in an area of the light's reach
//     and its box meets the box round the light and one of the light's areas in sight (every
//     segment from the light to a point it can shadow there lies in that box).
// Conservative throughout: an area's walls may stand a little behind its faces (the level checks
// allow 0.3 units), so the areas of a mesh and of a light's reach are found with a margin of
// `areaSlack`, and what the level's checks assigned is kept as well. An eye in no area draws
// everything.
//
// `PortalWorld` is a level's culling data; `PortalCulling` ties it to the models the passes draw
// (by the order of the meshes: the level's meshes are main, side and key in the order of the
// game's model lists, and the platform file's meshes are its platforms), checked once when the
// lists are first seen: a level whose lists do not match is drawn without culling, with one line.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <iosfwd>
#include <unordered_map>
#include <vector>

#include "app/play/portal_counters.h"
#include "level/level_checks.h"
#include "level/level_description.h"
#include "level/portal_flow.h"
#include "lighting/point_light.h"
#include "scene/model.h"
#include "shadows/light_pass.h"

// How far behind an area's face its walls may stand, with room to spare.
inline constexpr float areaSlack = 0.5f;

// A level's areas, portals and the areas its checks assigned to its lights, meshes and platforms.
class PortalWorld {
public:
    PortalWorld(const LevelDescription& description, const LevelAreaAssignment& assignment);

    const std::vector<LevelArea>& areas() const { return areaList; }
    const std::vector<LevelPortal>& portals() const { return portalList; }
    const LevelAreaAssignment& assignment() const { return assigned; }
    // The areas with a box within `distance` of `p`, and those `box` meets widened by `margin`.
    AreaList areasNear(const glm::vec3& p, float distance) const;
    AreaList areasTouching(const glm::vec3& min, const glm::vec3& max, float margin) const;

private:
    std::vector<LevelArea> areaList;
    std::vector<LevelPortal> portalList;
    LevelAreaAssignment assigned;
};

class PortalCulling : public LightCulling {
public:
    // Ties `world` to the lists and lights, unless it already is; a mismatch writes one line on
    // `log` (once per world and lists) and leaves the culling off. Returns whether it is on.
    bool bind(const PortalWorld* world, const ModelList& sceneList, const ModelList& keyList,
              const LightSet& lights, std::ostream& log);
    // This frame's flow; false when it rules nothing out (the eye in no area).
    bool flow(const glm::vec3& eye, const glm::mat4& viewProjection, const glm::ivec4& viewport);
    const PortalView& view() const { return portalView; }

    // Whether the mesh is in an area in sight (meshes the culling does not know are).
    bool meshSeen(const Mesh& mesh) const;
    // The glow lights of `glows` whose reach holds an area in sight, in order.
    std::vector<PointLight> seenGlows(const std::vector<PointLight>& glows) const;
    std::int32_t culledMeshes() const { return culledMeshCount; }

    bool lightSeen(std::size_t light, glm::ivec4& rect) const override;
    bool mayLight(std::size_t light, const Mesh& mesh) const override;
    bool mayCast(std::size_t light, const Mesh& mesh) const override;

private:
    struct MeshAreas {
        AreaList areas;
        bool seen = true;
    };
    struct LightAreas {
        glm::vec3 position{0.0f};
        AreaList reach;
        // This frame: the areas of the reach in sight, their rectangles' union, and per such
        // area box the box round it (widened by the slack, cut to the light's sphere) and the
        // light.
        AreaList seenReach;
        PixelRect rect;
        std::vector<LevelBox> shadowBoxes;
    };
    const MeshAreas* areasOf(const Mesh& mesh) const;
    bool anySeen(const AreaList& areas) const;

    const PortalWorld* world = nullptr;
    std::vector<const Mesh*> boundMeshes;  // the lists' meshes, in order, when bound
    std::size_t boundLights = 0;
    bool on = false;
    std::unordered_map<const Mesh*, MeshAreas> meshes;
    std::vector<LightAreas> shadowLights;
    std::vector<AreaList> glowReach;
    PortalView portalView;
    std::int32_t culledMeshCount = 0;
};
