// The proof of a level: its route played by the game's own player from the spawn through the key
// to the door, headless. The real capsule controller and the real player camera (walking,
// charging and landing jumps) move through the level's real collision, imported from its scene
// files, in the game's own collision world, with the moving platforms' box obstacles following
// their key frames on the game's clock (10 key times per second, one group node, back to 0 after
// 170). Every step is the game's fixed 1/60 s in the game's frame order: physics step, player
// update, platform animation. The player is steered the way a player plays: held action keys
// and the cursor, no teleport after the spawn.
//
// The run is kept as it went: the player's eye and view after every step, and the steps at which
// the key was taken and the door opened, the first ghost of the level and its proof time.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "level/level_description.h"
#include "level/level_geometry.h"

// The player after one simulation step.
struct ProofSample {
    glm::vec3 eye{0.0f};
    float yaw = 0.0f;
    float pitch = 0.0f;
    bool keyCarried = false;
};

struct ProofRun {
    bool finished = false;
    std::string failure;  // why the run stopped, when it did not finish
    double stepLength = 1.0 / 60.0;
    std::vector<ProofSample> samples;  // one per step
    std::uint32_t keyStep = 0;         // steps taken when the key was taken
    std::uint32_t doorStep = 0;        // steps taken when the door opened: the run's last
    std::vector<std::string> ridden;   // platforms stood on, in the order first stood on
    double seconds() const { return doorStep * stepLength; }
};

// Plays the route of `description` on `geometry`. The player's sounds go to a silent output of
// the run's own and nothing process-wide is touched, so a proof may run on a thread of its own
// beside the game's frames (the key bindings are only read).
ProofRun proveRoute(const LevelDescription& description, const LevelGeometry& geometry);

// Where one full-charge jump of the game's own player comes down.
struct JumpLanding {
    bool landed = false;     // it stood at the take-off and stands again within 10 s
    glm::vec3 centre{0.0f};  // the capsule's centre where it stands again (or fell to)
    float foot = 0.0f;       // the height its feet stand at
};

// The player set down with its centre at `centre`, the platforms at `clock` and moving on, lands,
// then jumps with a full charge towards (toward.x, toward.y) in x/z, in the same steps and with
// the same keys as the proof's jumps.
JumpLanding proveJump(const LevelGeometry& geometry, const glm::vec3& centre, float clock,
                      const glm::vec2& toward);
