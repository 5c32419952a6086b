// The portal flow of one frame, as id Tech 4 runs it: the area that holds the eye, then every area
// seen through a chain of portals, each portal's window rectangle cut to the rectangles of the
// portals before it. What the portal culling of the scene passes draws from: an area none of whose
// rectangles reach the window cannot be seen, nor anything that stands only in it.
//
// Pure geometry over the level description's areas and portals, no OpenGL. Conservative where
// the projection cannot be trusted: a portal the eye stands in or is nearer to than the near
// plane's corners is seen through the whole rectangle of the area before it (part of it may lie
// between the eye and the near plane, where the projection of what is left says nothing), and the
// areas whose boxes come that near the eye count as holding it (the near plane may reach into
// them through a thin wall). Each rectangle is widened by a pixel on every side for rounding.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "level/level_description.h"

// A window rectangle in pixels, [x0, x1) x [y0, y1); empty when either side is not positive.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    // As glScissor takes it: x, y, width, height (0 x 0 when empty).
    glm::ivec4 scissor() const;
    static PixelRect ofViewport(const glm::ivec4& viewport);
};

// The smallest rectangle holding both (an empty one adds nothing); the overlap (empty if none).
PixelRect unite(const PixelRect& a, const PixelRect& b);
PixelRect intersect(const PixelRect& a, const PixelRect& b);

struct PortalView {
    // The eye lies in no area (the free-roam camera inside a wall): nothing can be ruled out.
    bool everything = true;
    std::vector<bool> visible;     // per area of the description
    std::vector<PixelRect> rects;  // per area: the union of the rectangles it is seen through
    int seen() const;              // the number of visible areas
};

// How near to the eye (world units) a portal counts as stood in, for a camera with this
// view-projection: the distance from the eye to the near plane's farthest corner, doubled.
float portalNearReach(const glm::mat4& viewProjection, const glm::vec3& eye);

// The areas seen from `eye` through `viewProjection` (clip depth -1 ... 1) in the window
// rectangle `viewport` (x, y, width, height).
PortalView flowPortals(const std::vector<LevelArea>& areas, const std::vector<LevelPortal>& portals,
                       const glm::vec3& eye, const glm::mat4& viewProjection,
                       const glm::ivec4& viewport);

// The distance from `p` to the closed box (0 inside).
float distanceToBox(const LevelBox& box, const glm::vec3& p);
