// How a route's walk steers the player's own input one frame at a time: toward the spot at
// walking speed, creeping for the last stretch. The proof of a generated dungeon and the scripted
// playthrough of the game both walk this way, so a route the proof walked is the route the
// playthrough walks.
#pragma once

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <optional>

#include "level/level_description.h"

struct RouteWalkStep {
    bool arrived = false;       // within a frame's creep of the spot: stop
    double dx = 0.0, dz = 0.0;  // where to face
    bool creep = false;         // hold the creep key with forward
};

// A frame's walk is as long as the frame, so at a low frame rate (`frameLength` the longest) the
// walk creeps as soon as a full-speed frame could pass the spot by more than `overrun`, and stops
// within one frame's creep before it: a spot at a ledge's edge is never overrun. Boarding a
// platform needs full speed over its lip (creeping does not carry the capsule over it) and may
// overrun its middle.
inline RouteWalkStep routeWalkStep(const glm::dvec3& centre, double x, double z, double frameLength,
                                   double overrun) {
    constexpr double walkSpeed = 14.0;
    constexpr double creepSpeed = walkSpeed * 0.2;
    RouteWalkStep step;
    step.dx = x - centre.x;
    step.dz = z - centre.z;
    const double distance = std::hypot(step.dx, step.dz);
    step.arrived = distance < std::max(0.12, creepSpeed * frameLength);
    step.creep = distance < std::max(1.5, walkSpeed * frameLength - overrun);
    return step;
}

// One movement step of the route (every kind but take and escape, which give nothing: E is the
// owner's) played by `mover`, which runs its own frames as it walks to (x, z) (`walkTo(x, z,
// overEdge, overrun)`), falls until standing (`land(seconds)`), jumps with full charge along
// (dx, dz) (`jump(dx, dz)`), waits for the platform clock (`waitForClock(from, to)`), and tells
// where it stands (`centre()`, `footNear(foot)`). The proof and the scripted playthrough play the
// steps through this one reading of the route.
template <typename Mover>
std::optional<bool> playMovementStep(Mover& mover, const RouteStep& step) {
    const bool hasFoot = step.foot.has_value();
    const double wantFoot = hasFoot ? double(*step.foot) : 0.0;
    switch (step.kind) {
        case RouteStep::Kind::land:
            return mover.land(4.0) && mover.footNear(wantFoot);
        case RouteStep::Kind::walk:
            return mover.walkTo(step.point.x, step.point.y) &&
                   (!hasFoot || mover.footNear(wantFoot));
        case RouteStep::Kind::drop:
            return mover.walkTo(step.point.x, step.point.y, true) && mover.land(4.0) &&
                   mover.footNear(wantFoot);
        case RouteStep::Kind::board:
            return mover.walkTo(step.point.x, step.point.y, false, 1.5);
        case RouteStep::Kind::wait:
            return mover.waitForClock(step.from, step.to);
        case RouteStep::Kind::ride:
            return mover.waitForClock(step.from, step.to) && mover.footNear(wantFoot);
        case RouteStep::Kind::jump: {
            const glm::dvec3 c = mover.centre();
            return mover.jump(step.point.x - c.x, step.point.y - c.z) && mover.footNear(wantFoot);
        }
        case RouteStep::Kind::take:
        case RouteStep::Kind::escape:
            return std::nullopt;
    }
    return false;
}
