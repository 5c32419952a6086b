/*
 * Moves the player's capsule by what the active camera asks for and keeps the camera at the
 * capsule's eye. Within a frame the view turns first, then each simulation step runs stepPlayer
 * followed by recordEyeStep, and placeDrawnCamera finally blends the two recorded eyes for the
 * picture. Most functions share the global `player`; the overloads that take a Player do the same
 * work on another one, but eye recording and drawing exist for the global one alone. `eyeJumped`
 * links the two halves: it marks a move made outside the steps, which must not be blended.
 */
#include "physics/player.h"

#include <GLFW/glfw3.h>

#include <cmath>

#include "physics/physics_world.h"

Player player;

namespace {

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
    return createPlayer(player, world, startupCamera);
}

bool createPlayer(Player& player, PhysicsWorld& world, PlayerCamera& startupCamera) {
    // Leaves `player` untouched when the world has no controller manager.
    if (!world.controllerManager) return false;
    player.spawnPosition = glm::dvec3(startupCamera.position);
    player.behaviorCallback = std::make_unique<PlayerBehaviorCallback>();

    CapsuleControllerDesc desc;
    desc.position = player.spawnPosition;
    // The limit is given as a cosine, here about 0.9962.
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
    // This may free the camera that `player.camera` points to, so that pointer is replaced
    // straight afterwards.
    player.toggledCamera.reset();
    player.camera = &startupCamera;
    player.playerCameraActive = true;
    player.eyeOffset = glm::dvec3(0.0, capsuleHeight * 0.5, 0.0);
    player.moveSpeed = 14.0f;
    player.eyeJumped = true;
    return player.controller != nullptr;
}

void turnPlayerView(std::int32_t cursorX, std::int32_t cursorY) {
    turnPlayerView(player, cursorX, cursorY);
}

void turnPlayerView(Player& player, std::int32_t cursorX, std::int32_t cursorY) {
    if (player.camera == nullptr) return;
    // The cameras turn by whole cursor samples; the time argument is not used.
    player.camera->processMouse(cursorX, cursorY, 0.0f);
}

void stepPlayer(const KeyState& keys, float deltaTime) {
    stepPlayer(player, keys, deltaTime);
}

void stepPlayer(Player& player, const KeyState& keys, float deltaTime) {
    if (player.camera == nullptr || player.controller == nullptr) return;
    // Has to be tested before the move below, which changes the position itself. `steppedCapsule`
    // comes from recordEyeStep, so a difference means that something else placed the capsule since
    // then.
    if (player.controller->getPosition() != player.steppedCapsule) player.eyeJumped = true;
    // `collisionFlags` still describes the previous move here; the next statement overwrites it
    // with the result of this one.
    const glm::vec3 movement = player.camera->computeMovement(
        keys, player.keyBindings, player.sounds(), player.collisionFlags, deltaTime);
    player.collisionFlags = player.controller->move(
        movement * player.moveSpeed, minimumMoveDistance, deltaTime, player.obstacleContext);
    placeCameraAtEye(player);
}

void placeCameraAtEye() {
    placeCameraAtEye(player);
}

void placeCameraAtEye(Player& player) {
    if (player.camera == nullptr || player.controller == nullptr) return;
    // The sum is made in double and narrowed to float only for the camera.
    const glm::dvec3 eye = player.controller->getPosition() + player.eyeOffset;
    player.camera->setPosition(static_cast<float>(eye.x), static_cast<float>(eye.y),
                               static_cast<float>(eye.z));
}

void recordEyeStep() {
    if (player.camera == nullptr) return;
    const glm::vec3 eye = player.camera->getPosition();
    // Must run before `latestEye` is overwritten. With the latest eye at height 2 and the camera
    // now at 3, the pair becomes 2 and 3; after a jump both become 3, so there is nothing to slide
    // across.
    player.previousEye = player.eyeJumped ? eye : player.latestEye;
    player.latestEye = eye;
    player.eyeJumped = false;
    if (player.controller != nullptr) player.steppedCapsule = player.controller->getPosition();
}

// Between the ends the eye is interpolated linearly: heights 2 and 3 with `alpha` 0.25 give 2.25.
// Values above 1 are held at the latest eye, while negative ones are not clamped. Without an
// active camera the drawn camera is returned as it last was.
const Camera& placeDrawnCamera(float alpha) {
    if (player.camera == nullptr) return player.drawnCamera;
    const glm::vec3 eye = player.camera->getPosition();
    // An eye that differs from the recorded one moved without a step. Recording it again makes
    // both eyes equal, so every `alpha` draws the same place, and also updates `steppedCapsule`,
    // so the next stepPlayer does not report the same jump twice.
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

// Does not call recordEyeStep. A caller that also draws through placeDrawnCamera has to do so
// after this, or each moved eye counts as a jump and is drawn without blending.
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
    // Only the capsule moves here. The camera follows at the next placeCameraAtEye or stepPlayer,
    // and the changed position is what marks the jump.
    if (player.controller != nullptr) player.controller->setPosition(player.spawnPosition);
}

void toggleCamera() {
    if (player.camera == nullptr) return;
    const bool wasPlayerCamera = player.playerCameraActive;
    player.playerCameraActive = !wasPlayerCamera;
    // The new camera is built while the old one still exists, because its constructor reads from
    // it. `player.camera` is then switched over before the last assignment can free the old one.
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
