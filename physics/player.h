// The player: a capsule character controller steered by the active camera. Every frame the
// update turns the view from the cursor, asks the camera for the frame's movement, moves the
// capsule through the physics world together with the moving platforms' obstacles, and puts the
// camera at the capsule's eye.
#pragma once

#include <cstdint>
#include <glm/gtc/type_precision.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "physics/camera.h"
#include "physics/collision_flags.h"
#include "physics/key_state.h"

class CharacterController;
class ObstacleContext;
class PhysicsWorld;

struct Player {
    CharacterController* controller = nullptr;    // owned by the physics world's controller manager
    ObstacleContext* obstacleContext = nullptr;   // the moving platforms' obstacles, same owner
    ControllerCollisionFlags collisionFlags = 0;  // result of the last controller move
    Camera* camera = nullptr;                     // the active camera
    bool playerCameraActive = true;
    glm::dvec3 eyeOffset{0.0, 2.25, 0.0};      // from the capsule's centre to the eye
    glm::dvec3 spawnPosition{0.0, 6.0, 20.0};  // capsule start; F2 returns here
    float moveSpeed = 14.0f;                   // multiplier of the camera's movement vector

    // The camera that `toggleCamera` made and that is active now; freed when it is replaced. The
    // start-up camera is never held here.
    std::unique_ptr<Camera> toggledCamera;
};

extern Player player;

// Creates the capsule controller (radius 0.2, height 4.5) at the start-up camera's position and
// the obstacle context of the moving platforms; the start-up camera becomes the active camera.
// Resets the rest of `player` to its initial values.
void createPlayer(PhysicsWorld& world, PlayerCamera& startupCamera);

// One frame of the player: mouse look, the movement of the active camera, the controller move
// with the obstacles, the camera at the eye. Cursor in whole window pixels; `deltaTime` is the
// previous frame's duration.
void updatePlayer(const KeyState& keys, std::int32_t cursorX, std::int32_t cursorY,
                  float deltaTime);
// The same for the game's window.
void updatePlayer(GLFWwindow* window, std::int32_t cursorX, std::int32_t cursorY, float deltaTime);

// F2: teleports the capsule back to the spawn position; nothing else of the player changes.
void resetPlayer();
