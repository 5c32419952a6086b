#include "physics/player.h"

#include <GLFW/glfw3.h>

#include <cmath>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include "physics/physics_world.h"
#include "physics/player_sound.h"

Player player;

namespace {

const char* const landingSound = "assets/audio/Landing.wav";
const char* const jumpSound = "assets/audio/Jump.wav";
const char* const stepSound = "assets/audio/Step.wav";

constexpr float fullJumpPower = 4.25f;
constexpr float fullJumpForward = 2.6f;
constexpr float fallAcceleration = 10.0f;  // per second, before the move speed
constexpr float minimumMoveDistance = 0.001f;

// The capsule: radius 0.2 and 4.5 between the sphere centres, 4.9 from bottom to top; the eye
// sits 2.25 above the centre.
constexpr float capsuleRadius = 0.2f;
constexpr float capsuleHeight = 4.5f;

}  // namespace

ControllerBehaviorFlags PlayerBehaviorCallback::getBehaviorFlags(const btCollisionObject&) {
    return 0;
}

ControllerBehaviorFlags PlayerBehaviorCallback::getBehaviorFlags(const CharacterController&) {
    return 0;
}

ControllerBehaviorFlags PlayerBehaviorCallback::getBehaviorFlags(const BoxObstacle&) {
    return ControllerBehaviorFlag::eCCT_CAN_RIDE_ON_OBJECT | ControllerBehaviorFlag::eCCT_SLIDE;
}

bool createPlayer(PhysicsWorld& world, PlayerCamera& startupCamera) {
    if (!world.controllerManager) return false;
    player.spawnPosition = glm::dvec3(startupCamera.position);
    player.behaviorCallback = std::make_unique<PlayerBehaviorCallback>();

    CapsuleControllerDesc desc;
    desc.position = player.spawnPosition;
    desc.slopeLimit = std::cos(0.0872665f);  // 5 degrees: barely sloped floors are walls
    desc.contactOffset = 0.1f;
    desc.stepOffset = 0.0f;  // steps are jumped, never walked up
    desc.scaleCoeff = 0.8f;
    desc.behaviorCallback = player.behaviorCallback.get();
    desc.nonWalkableMode = ControllerNonWalkableMode::ePREVENT_CLIMBING_AND_FORCE_SLIDING;
    desc.radius = capsuleRadius;
    desc.height = capsuleHeight;
    desc.climbingMode = CapsuleClimbingMode::eCONSTRAINED;

    player.controller = world.controllerManager->createController(desc);
    player.obstacleContext = world.controllerManager->createObstacleContext();
    player.collisionFlags = 0;
    player.toggledCamera.reset();
    player.camera = &startupCamera;
    player.playerCameraActive = true;
    player.eyeOffset = glm::dvec3(0.0, capsuleHeight * 0.5, 0.0);
    player.moveSpeed = 14.0f;
    player.eyeJumped = true;
    return player.controller != nullptr;
}

void turnPlayerView(std::int32_t cursorX, std::int32_t cursorY) {
    if (player.camera == nullptr) return;
    // The cameras turn by whole cursor samples; the time argument is not used.
    player.camera->processMouse(cursorX, cursorY, 0.0f);
}

void stepPlayer(const KeyState& keys, float deltaTime) {
    if (player.camera == nullptr || player.controller == nullptr) return;
    if (player.controller->getPosition() != player.steppedCapsule) player.eyeJumped = true;
    const glm::vec3 movement =
        player.camera->computeMovement(keys, player.collisionFlags, deltaTime);
    player.collisionFlags = player.controller->move(
        movement * player.moveSpeed, minimumMoveDistance, deltaTime, player.obstacleContext);
    placeCameraAtEye();
}

void placeCameraAtEye() {
    if (player.camera == nullptr || player.controller == nullptr) return;
    const glm::dvec3 eye = player.controller->getPosition() + player.eyeOffset;
    player.camera->setPosition(static_cast<float>(eye.x), static_cast<float>(eye.y),
                               static_cast<float>(eye.z));
}

void recordEyeStep() {
    if (player.camera == nullptr) return;
    const glm::vec3 eye = player.camera->getPosition();
    player.previousEye = player.eyeJumped ? eye : player.latestEye;
    player.latestEye = eye;
    player.eyeJumped = false;
    if (player.controller != nullptr) player.steppedCapsule = player.controller->getPosition();
}

const Camera& placeDrawnCamera(float alpha) {
    if (player.camera == nullptr) return player.drawnCamera;
    const glm::vec3 eye = player.camera->getPosition();
    if (player.eyeJumped || eye != player.latestEye) {
        player.eyeJumped = true;
        recordEyeStep();
    }
    // Exact at both ends, and still when the eye stood: no wobble of a rounding step.
    const glm::vec3 drawnEye =
        alpha >= 1.0f ? player.latestEye
                      : player.previousEye + (player.latestEye - player.previousEye) * alpha;
    player.drawnCamera.show(*player.camera, drawnEye);
    return player.drawnCamera;
}

void updatePlayer(const KeyState& keys, std::int32_t cursorX, std::int32_t cursorY,
                  float deltaTime) {
    if (player.camera == nullptr || player.controller == nullptr) return;
    turnPlayerView(cursorX, cursorY);
    stepPlayer(keys, deltaTime);
}

void updatePlayer(GLFWwindow* window, std::int32_t cursorX, std::int32_t cursorY, float deltaTime) {
    updatePlayer(GlfwKeyState(window), cursorX, cursorY, deltaTime);
}

void resetPlayer() {
    if (player.controller != nullptr) player.controller->setPosition(player.spawnPosition);
}

void toggleCamera() {
    if (player.camera == nullptr) return;
    const bool wasPlayerCamera = player.playerCameraActive;
    player.playerCameraActive = !wasPlayerCamera;
    std::unique_ptr<Camera> next;
    if (wasPlayerCamera) {
        next = std::make_unique<FreeRoamCamera>(*player.camera);
    } else {
        next = std::make_unique<PlayerCamera>(*player.camera);
    }
    player.camera = next.get();
    // Frees the replaced camera when an earlier toggle made it; the start-up camera is not ours.
    player.toggledCamera = std::move(next);
}

glm::vec3 PlayerCamera::computeMovement(const KeyState& keys, ControllerCollisionFlags flags,
                                        float deltaTime) {
    PlayerSoundOutput& sounds = playerSoundOutput();
    glm::vec3 v(0.0f);
    if (flags & ControllerCollisionFlag::eCOLLISION_DOWN) {
        verticalSpeed = -1.0f;
        if (inJump) {
            sounds.playOnce(landingSound);
            inJump = false;
            jumpPower = restingJumpPower;
            jumpForward = restingJumpForward;
        }
        if (!chargingJump) {
            float x = 0.0f;
            float z = 0.0f;
            const int walkKeys[] = {GLFW_KEY_W, GLFW_KEY_A, GLFW_KEY_S, GLFW_KEY_D};
            if (keys.isKeyDown(GLFW_KEY_W)) z = -1.0f;
            if (keys.isKeyDown(GLFW_KEY_A)) x = -1.0f;
            if (keys.isKeyDown(GLFW_KEY_S)) z += 1.0f;
            if (keys.isKeyDown(GLFW_KEY_D)) x += 1.0f;
            for (int key : walkKeys) {
                if (keys.isKeyDown(key) && !sounds.isCurrentlyPlaying(stepSound)) {
                    sounds.playOnce(stepSound);
                }
            }
            if (keys.isKeyDown(GLFW_KEY_LEFT_SHIFT)) {
                x *= 2.0f;
                z *= 2.0f;
            }
            if (keys.isKeyDown(GLFW_KEY_LEFT_CONTROL)) {
                x *= 0.2f;
                z *= 0.2f;
            }
            // Turned by the yaw only, so W walks along the horizontal view whatever the pitch.
            v = glm::vec3(glm::transpose(yawView) * glm::vec4(x, 0.0f, z, 1.0f));
        }
        bool launch = false;
        if (keys.isKeyDown(GLFW_KEY_SPACE)) {
            if (jumpPower < fullJumpPower) jumpPower += fullJumpPower * deltaTime;
            if (jumpForward < fullJumpForward) jumpForward += fullJumpForward * deltaTime;
            chargingJump = true;
            launch = jumpPower >= fullJumpPower;
        } else {
            launch = chargingJump;
        }
        if (launch) {
            inJump = true;
            chargingJump = false;
            jumpBasis = glm::transpose(yawView);
            sounds.playOnce(jumpSound);
            flags = 0;
        }
    } else {
        verticalSpeed -= fallAcceleration * deltaTime;
    }
    if (inJump) {
        // Upwards by the charge plus forwards along the view of the launch moment.
        v = glm::vec3(jumpBasis * glm::vec4(0.0f, jumpPower, -jumpForward, 1.0f));
        if (flags & ControllerCollisionFlag::eCOLLISION_UP) {
            jumpPower = 0.0f;
            verticalSpeed = 0.0f;
            jumpForward *= 0.75f;
        }
    }
    return {v.x * deltaTime, (verticalSpeed + v.y) * deltaTime, v.z * deltaTime};
}
