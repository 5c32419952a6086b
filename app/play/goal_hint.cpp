// The first run's goal line and when it goes.
#include "app/play/goal_hint.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

// Every false result leaves `done` set, so the line cannot return in a later run, even though that
// run's clock starts again below the limit.
bool GoalHint::shows(const glm::vec3& position, double runSeconds, bool playing) {
    if (done) return false;
    if (!playing || runSeconds >= longestSeconds) {
        done = true;
        return false;
    }
    if (!start) start = position;
    const glm::vec2 across(position.x - start->x, position.z - start->z);
    if (glm::length(across) >= moveDistance) {
        done = true;
        return false;
    }
    return true;
}
