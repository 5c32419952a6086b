// The player: a capsule character controller steered by the active camera. Every frame the
// update turns the view from the cursor, asks the camera for the frame's movement, moves the
// capsule through the physics world together with the moving platforms' obstacles, and puts the
// camera at the capsule's eye. The active camera always holds the latest state, for the game's
// rules and the heads-up display; the picture is drawn from `drawnCamera`, whose eye stands
// between the eyes of the last two simulation steps and whose view turns with the mouse at once.
#pragma once

#include <cstdint>
#include <glm/gtc/type_precision.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "physics/camera.h"
#include "physics/character_controller.h"
#include "physics/collision_flags.h"
#include "physics/key_state.h"
#include "physics/player_sound.h"

class PhysicsWorld;

// Lets the capsule ride and slide off the moving platforms' obstacles; static shapes and other
// controllers get no special treatment.
class PlayerBehaviorCallback : public ControllerBehaviorCallback {
public:
    ControllerBehaviorFlags getBehaviorFlags(const btCollisionObject& shape) override;
    ControllerBehaviorFlags getBehaviorFlags(const CharacterController& controller) override;
    ControllerBehaviorFlags getBehaviorFlags(const BoxObstacle& obstacle) override;
};

struct Player {
    CharacterController* controller = nullptr;    // owned by the physics world's controller manager
    ObstacleContext* obstacleContext = nullptr;   // the moving platforms' obstacles, same owner
    ControllerCollisionFlags collisionFlags = 0;  // result of the last controller move
    Camera* camera = nullptr;                     // the active camera
    bool playerCameraActive = true;
    glm::dvec3 eyeOffset{0.0, 2.25, 0.0};  // from the capsule's centre to the eye
    glm::dvec3 spawnPosition{0.0};         // capsule start (the level's spawn); F2 returns here
    float moveSpeed = 14.0f;               // multiplier of the camera's movement vector

    // The camera that `toggleCamera` made and that is active now; freed when it is replaced. The
    // start-up camera is never held here.
    std::unique_ptr<Camera> toggledCamera;
    // Lives as long as the controller.
    std::unique_ptr<PlayerBehaviorCallback> behaviorCallback;

    // The active camera's eye after the previous and after the latest simulation step.
    glm::vec3 previousEye{0.0f};
    glm::vec3 latestEye{0.0f};
    // The capsule's centre after the latest step: a capsule found elsewhere at the next step was
    // moved outside the steps (F2, a teleport), and the picture jumps there instead of sliding.
    glm::dvec3 steppedCapsule{0.0};
    bool eyeJumped = true;  // the next record starts both eyes afresh
    DrawnCamera drawnCamera;

    // The bindings in force: set from the settings at start-up and by the menu's rebinding.
    KeyBindings keyBindings;
    // Where the player's sounds go instead of the player sound engine (not owned); a test sets
    // it to hear what the player asked for. Null: the engine.
    PlayerSoundOutput* soundOutput = nullptr;
    PlayerSoundOutput& sounds() {
        return soundOutput != nullptr ? *soundOutput
                                      : static_cast<PlayerSoundOutput&>(engineSounds);
    }

private:
    PlayerSoundEngineOutput engineSounds;
};

extern Player player;

// Creates the capsule controller (radius 0.2, height 4.5) at the start-up camera's position and
// the obstacle context of the moving platforms; the start-up camera becomes the active camera.
// Resets the rest of `player` to its initial values, but for its bindings and sound output. Returns
// false when the world has not been initialised (no controller is made then).
bool createPlayer(PhysicsWorld& world, PlayerCamera& startupCamera);

// The same for another player than the game's: a headless run (the level's proof) with a world
// and a camera of its own.
bool createPlayer(Player& target, PhysicsWorld& world, PlayerCamera& startupCamera);

// F1: replaces the active camera of the player with a camera of the other kind built from it.
// The camera it replaces is freed when `toggleCamera` made it; the start-up camera belongs to the
// program entry and is left alone.
void toggleCamera();

// The player's update comes in three pieces, so that the frame update can turn the view once a
// frame and move the capsule in fixed simulation steps:
// mouse look of the active camera from the cursor (whole window pixels), once a frame;
void turnPlayerView(std::int32_t cursorX, std::int32_t cursorY);
// one simulation step `deltaTime` long: the movement of the active camera from the held keys, the
// controller move with the obstacles, the camera at the eye;
void stepPlayer(const KeyState& keys, float deltaTime);
// the active camera at the capsule's eye, its view rebuilt with the latest yaw and pitch.
void placeCameraAtEye();
// The same two pieces for another player than the game's.
void turnPlayerView(Player& target, std::int32_t cursorX, std::int32_t cursorY);
void stepPlayer(Player& target, const KeyState& keys, float deltaTime);
void placeCameraAtEye(Player& target);
// After every simulation step, whether the player stepped in it or not: the active camera's eye
// becomes the latest eye and the one before it the previous eye.
void recordEyeStep();
// Once a frame, after the steps and placeCameraAtEye: `drawnCamera` with the active camera's lens
// and current rotation and the eye `alpha` of the way from the previous eye to the latest (0 the
// previous, 1 the latest, exactly). An eye that moved since the latest step without a step (F2
// or a teleport in a frame too short for a step, F1 out of a crouch) is drawn where it is.
const Camera& placeDrawnCamera(float alpha);

// One frame of the player as one piece: turnPlayerView, then stepPlayer.
void updatePlayer(const KeyState& keys, std::int32_t cursorX, std::int32_t cursorY,
                  float deltaTime);
// The same for the game's window.
void updatePlayer(GLFWwindow* window, std::int32_t cursorX, std::int32_t cursorY, float deltaTime);

// F2: teleports the capsule back to the spawn position; nothing else of the player changes (a
// jump in progress goes on and lands with its sound).
void resetPlayer();
