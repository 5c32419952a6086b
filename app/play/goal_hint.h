// The run's goal said once, as the level's first run starts: one line ("Find the key, then the
// heavy door") while the player has not moved, for at most `longestSeconds` of the run. Once the
// active camera has moved `moveDistance` across the floor from where the line was first shown,
// or the time is up, it goes for good. Falling at the spawn does not count as moving, nor does
// looking around.
#pragma once

#include <glm/vec3.hpp>
#include <optional>

class GoalHint {
public:
    static constexpr double longestSeconds = 15.0;
    static constexpr float moveDistance = 0.5f;

    // Whether the line shows in a frame of a run `runSeconds` long with the active camera at
    // `position`; `playing` is false once escaped (the end screen shows no goal).
    bool shows(const glm::vec3& position, double runSeconds, bool playing);
    // Whether the line went for good.
    bool gone() const { return done; }

private:
    std::optional<glm::vec3> start;
    bool done = false;
};
