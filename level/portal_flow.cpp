// The portal flow: a walk from the eye's areas through the portals, depth first, each step
// narrowing the window rectangle to the portal's projection (clipped at the near plane), an area
// never entered twice along one chain (areas and portals may form rings).
#include "level/portal_flow.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

namespace {

// Beyond this many portal steps in one frame (a level whose areas form many rings) the flow
// gives up and rules nothing out.
constexpr int maxSteps = 20000;
// The eye counts as inside an area's box this near to it, as the level checks do.
constexpr float insideMargin = 1e-3f;

// The portal's four corners in the world, in order round the rectangle.
void corners(const LevelPortal& portal, glm::vec3 out[4]) {
    const int u = (portal.axis + 1) % 3, v = (portal.axis + 2) % 3;
    const glm::vec3 lo = portal.rectangle.min, hi = portal.rectangle.max;
    for (int k = 0; k < 4; ++k) out[k] = lo;
    out[1][u] = hi[u];
    out[2][u] = hi[u];
    out[2][v] = hi[v];
    out[3][v] = hi[v];
}

// The window rectangle of the portal's part beyond the near plane (empty when none is).
PixelRect project(const LevelPortal& portal, const glm::mat4& viewProjection,
                  const glm::ivec4& viewport) {
    glm::vec3 world[4];
    corners(portal, world);
    glm::vec4 clip[4];
    for (int k = 0; k < 4; ++k) clip[k] = viewProjection * glm::vec4(world[k], 1.0f);
    // Sutherland-Hodgman against z + w >= 0: at most five corners are left of four.
    glm::vec4 kept[8];
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        const glm::vec4& a = clip[k];
        const glm::vec4& b = clip[(k + 1) % 4];
        const float da = a.z + a.w, db = b.z + b.w;
        if (da >= 0.0f) kept[count++] = a;
        if ((da >= 0.0f) != (db >= 0.0f)) kept[count++] = a + (b - a) * (da / (da - db));
    }
    if (count == 0) return {};
    glm::vec2 lo(INFINITY), hi(-INFINITY);
    for (int k = 0; k < count; ++k) {
        // Beyond the near plane w is at least the near distance; guard the plane itself.
        const float w = std::max(kept[k].w, 1e-6f);
        const glm::vec2 ndc = glm::clamp(glm::vec2(kept[k]) / w, glm::vec2(-2.0f), glm::vec2(2.0f));
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    const auto pixel = [](float ndc, int origin, int size) {
        return float(origin) + (ndc * 0.5f + 0.5f) * float(size);
    };
    PixelRect rect;
    rect.x0 = int(std::floor(pixel(lo.x, viewport.x, viewport.z))) - 1;
    rect.x1 = int(std::ceil(pixel(hi.x, viewport.x, viewport.z))) + 1;
    rect.y0 = int(std::floor(pixel(lo.y, viewport.y, viewport.w))) - 1;
    rect.y1 = int(std::ceil(pixel(hi.y, viewport.y, viewport.w))) + 1;
    return intersect(rect, PixelRect::ofViewport(viewport));
}

float distanceToArea(const LevelArea& area, const glm::vec3& p) {
    float nearest = INFINITY;
    for (const LevelBox& box : area.boxes) nearest = std::min(nearest, distanceToBox(box, p));
    return nearest;
}

struct Flow {
    const std::vector<LevelArea>& areas;
    const std::vector<LevelPortal>& portals;
    glm::vec3 eye;
    glm::mat4 viewProjection;
    glm::ivec4 viewport;
    float nearReach;
    PortalView& view;
    std::vector<std::vector<int>> portalsOf;  // per area, the portals in its faces
    std::vector<bool> onChain;
    int steps = 0;
    bool overflow = false;

    void enter(int area, const PixelRect& rect) {
        onChain[area] = true;
        for (const int p : portalsOf[area]) {
            const LevelPortal& portal = portals[p];
            const int other = portal.areas[0] == area ? portal.areas[1] : portal.areas[0];
            if (onChain[other]) continue;
            if (++steps > maxSteps) {
                overflow = true;
                break;
            }
            const PixelRect through =
                distanceToBox(portal.rectangle, eye) <= nearReach
                    ? rect
                    : intersect(rect, project(portal, viewProjection, viewport));
            if (through.empty()) continue;
            view.visible[other] = true;
            view.rects[other] = unite(view.rects[other], through);
            enter(other, through);
            if (overflow) break;
        }
        onChain[area] = false;
    }
};

}  // namespace

glm::ivec4 PixelRect::scissor() const {
    if (empty()) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::ofViewport(const glm::ivec4& viewport) {
    return {viewport.x, viewport.y, viewport.x + viewport.z, viewport.y + viewport.w};
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                      std::min(a.y1, b.y1)};
    return r.empty() ? PixelRect{} : r;
}

int PortalView::seen() const {
    return int(std::count(visible.begin(), visible.end(), true));
}

float distanceToBox(const LevelBox& box, const glm::vec3& p) {
    return glm::length(glm::clamp(p, box.min, box.max) - p);
}

float portalNearReach(const glm::mat4& viewProjection, const glm::vec3& eye) {
    const glm::mat4 inverse = glm::inverse(viewProjection);
    float farthest = 0.0f;
    for (const float x : {-1.0f, 1.0f}) {
        for (const float y : {-1.0f, 1.0f}) {
            const glm::vec4 p = inverse * glm::vec4(x, y, -1.0f, 1.0f);
            farthest = std::max(farthest, glm::distance(glm::vec3(p) / p.w, eye));
        }
    }
    return 2.0f * farthest;
}

PortalView flowPortals(const std::vector<LevelArea>& areas, const std::vector<LevelPortal>& portals,
                       const glm::vec3& eye, const glm::mat4& viewProjection,
                       const glm::ivec4& viewport) {
    PortalView view;
    const float nearReach = portalNearReach(viewProjection, eye);
    std::vector<int> start;
    bool inside = false;
    for (std::size_t a = 0; a < areas.size(); ++a) {
        const float distance = distanceToArea(areas[a], eye);
        inside = inside || distance <= insideMargin;
        if (distance <= nearReach) start.push_back(int(a));
    }
    if (!inside) return view;

    view.everything = false;
    view.visible.assign(areas.size(), false);
    view.rects.assign(areas.size(), PixelRect{});
    Flow flow{areas,
              portals,
              eye,
              viewProjection,
              viewport,
              nearReach,
              view,
              std::vector<std::vector<int>>(areas.size()),
              std::vector<bool>(areas.size(), false)};
    for (std::size_t p = 0; p < portals.size(); ++p) {
        for (const int a : portals[p].areas) {
            if (a >= 0 && a < int(areas.size())) flow.portalsOf[a].push_back(int(p));
        }
    }
    const PixelRect whole = PixelRect::ofViewport(viewport);
    for (const int a : start) {
        view.visible[a] = true;
        view.rects[a] = whole;
    }
    for (const int a : start) {
        flow.enter(a, whole);
        if (flow.overflow) {
            view = PortalView{};
            break;
        }
    }
    return view;
}
