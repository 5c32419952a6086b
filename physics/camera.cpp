/*
 * Turns cursor motion and held keys into view matrices and displacements for a walking, a flying
 * and a drawing camera. For the first two, mouse input changes only yaw and pitch; the matrices
 * take them up at the next setPosition, so a movement computed in between still follows the old
 * view. The movement methods return a displacement and leave the eye where it is, so the caller
 * has to move first and place the camera afterwards. The walking camera also carries its fall
 * speed and jump state from one call to the next, and the collision flags of the last move choose
 * between its ground and air behaviour.
 */
#include "physics/camera.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <optional>

#include "physics/player_sound.h"

namespace {

// Just short of a quarter turn (about 1.5708), so the view cannot tip over the vertical.
constexpr float pitchLimit = 1.57f;

const char* const landingSound = "assets/audio/Landing.wav";
const char* const jumpSound = "assets/audio/Jump.wav";
const char* const stepSound = "assets/audio/Step.wav";

// Both the charge at which a jump leaves by itself and the charge gained per second;
// fullJumpForward is likewise both limit and rate.
constexpr float fullJumpPower = 4.25f;
constexpr float fullJumpForward = 2.6f;
constexpr float fallAcceleration = 10.0f;  // per second, before the move speed

// Moves the world by the negated position, which brings an eye at `position` to the origin.
glm::mat4 translationTo(const glm::vec3& position) {
    return glm::translate(glm::mat4(1.0f), -position);
}

}  // namespace

glm::vec3 listenerDirection(const glm::mat4& view) {
    return -glm::vec3(view[0][2], view[1][2], view[2][2]);
}

// Indices are column, then row. The -1 in p[2][3] puts the distance ahead of the eye into w for
// the perspective divide. With near 1 and far 3 the depth terms are -2 and -3: z = -1 gives -1 / 1
// = -1, and z = -3 gives 3 / 3 = 1. The planes must differ, and neither aspect nor the tangent may
// be zero.
glm::mat4 cameraProjection(float fov, float aspect, float nearPlane, float farPlane) {
    const float t = std::tan(fov / 2.0f);
    glm::mat4 p(0.0f);
    p[0][0] = 1.0f / (aspect * t);
    p[1][1] = 1.0f / t;
    p[2][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    p[2][3] = -1.0f;
    p[3][2] = -(2.0f * farPlane * nearPlane) / (farPlane - nearPlane);
    return p;
}

// Leaves out yaw, pitch, the cursor sample and the matrices, which the callers set themselves.
void Camera::copyLens(const Camera& other) {
    nearPlane = other.nearPlane;
    farPlane = other.farPlane;
    position = other.position;
    fov = other.fov;
    aspect = other.aspect;
    sensitivity = other.sensitivity;
    invertY = other.invertY;
}

void Camera::turn(std::int32_t cursorX, std::int32_t cursorY) {
    yaw += static_cast<float>(cursorX - lastCursorX) * sensitivity;
    const float tilt = static_cast<float>(cursorY - lastCursorY) * sensitivity;
    pitch += invertY ? -tilt : tilt;
    lastCursorX = cursorX;
    lastCursorY = cursorY;
    hasCursorSample = true;
    // Clamped after the sample is stored, so motion beyond the limit is not saved up and turning
    // back responds at once. Yaw has no limit.
    pitch = std::clamp(pitch, -pitchLimit, pitchLimit);
}

glm::mat4 Camera::yawRotation() const {
    return glm::rotate(glm::mat4(1.0f), yaw, glm::vec3(0.0f, 1.0f, 0.0f));
}

glm::mat4 Camera::pitchRotation() const {
    return glm::rotate(glm::mat4(1.0f), pitch, glm::vec3(1.0f, 0.0f, 0.0f));
}

FreeRoamCamera::FreeRoamCamera(const Camera& other) {
    copyLens(other);
    // Holds the position only; the copied yaw and pitch enter the view at the first setPosition.
    view = translationTo(position);
    projection = cameraProjection(fov, aspect, nearPlane, farPlane);
    pitch = other.pitch;
    yaw = other.yaw;
    lastCursorX = other.lastCursorX;
    lastCursorY = other.lastCursorY;
    hasCursorSample = other.hasCursorSample;
}

glm::vec3 FreeRoamCamera::computeMovement(const KeyState& keys, const KeyBindings& bindings,
                                          PlayerSoundOutput&, ControllerCollisionFlags,
                                          float deltaTime) {
    // The transpose of a rotation is its inverse, so this turns camera axes into world axes. The
    // view's translation lands in the bottom row and affects only w, which the vec3 conversion
    // drops.
    const glm::mat4 toWorld = glm::transpose(view);
    struct Direction {
        Action action;
        glm::vec3 local;
    };
    static const Direction directions[] = {{Action::forward, {0.0f, 0.0f, -1.0f}},
                                           {Action::left, {-1.0f, 0.0f, 0.0f}},
                                           {Action::back, {0.0f, 0.0f, 1.0f}},
                                           {Action::right, {1.0f, 0.0f, 0.0f}}};
    glm::vec3 sum(0.0f);
    if (const std::optional<glm::vec2> stick = keys.walkDirection()) {
        sum = glm::vec3(toWorld * glm::vec4(stick->x, 0.0f, stick->y, 1.0f));
    } else {
        // Held directions add up without normalising: opposite keys cancel, and two at right
        // angles give a length of about 1.41.
        for (const Direction& d : directions) {
            if (isActionDown(keys, bindings, d.action))
                sum += glm::vec3(toWorld * glm::vec4(d.local, 1.0f));
        }
    }
    if (isActionDown(keys, bindings, Action::jump)) sum.y += 1.0f;
    if (keys.isKeyDown(freeRoamDownKey) && !bindings.actionOf(freeRoamDownKey)) sum.y -= 1.0f;
    // Scaled after the vertical keys are added, so run and creep affect climbing too; both
    // together give 4 × 0.2 = 0.8.
    if (isActionDown(keys, bindings, Action::run)) sum *= 4.0f;
    if (isActionDown(keys, bindings, Action::creep)) sum *= 0.2f;
    return sum * deltaTime;
}

void FreeRoamCamera::processMouse(std::int32_t cursorX, std::int32_t cursorY, float) {
    // Taking the present cursor as the previous one makes the difference in `turn` zero, and
    // `turn` then marks the sample as recorded.
    if (!hasCursorSample) {
        lastCursorX = cursorX;
        lastCursorY = cursorY;
    }
    turn(cursorX, cursorY);
}

glm::vec3 FreeRoamCamera::toWorldDirection(float x, float y, float z) const {
    return glm::vec3(glm::transpose(view) * glm::vec4(x, y, z, 1.0f));
}

void FreeRoamCamera::setPosition(float x, float y, float z) {
    position = glm::vec3(x, y, z);
    // Applied from right to left: the eye goes to the origin, then yaw turns about the world's y
    // axis, then pitch about the camera's own x axis.
    view = pitchRotation() * yawRotation() * translationTo(position);
}

PlayerCamera::PlayerCamera(float nearPlane, float farPlane, glm::vec3 position, float fov,
                           float aspect, float sensitivity, PlayerSoundOutput& sounds) {
    this->nearPlane = nearPlane;
    this->farPlane = farPlane;
    this->position = position;
    this->fov = fov;
    this->aspect = aspect;
    this->sensitivity = sensitivity;
    view = translationTo(position);
    yawView = view;
    jumpBasis = view;
    projection = cameraProjection(fov, aspect, nearPlane, farPlane);
    sounds.setSoundVolume(0.5f);
}

PlayerCamera::PlayerCamera(const Camera& other) {
    copyLens(other);
    view = translationTo(position);
    yawView = glm::mat4(1.0f);
    jumpBasis = translationTo(position);
    projection = cameraProjection(fov, aspect, nearPlane, farPlane);
    pitch = other.pitch;
    yaw = other.yaw;
    lastCursorX = other.lastCursorX;
    lastCursorY = other.lastCursorY;
    hasCursorSample = other.hasCursorSample;
}

void PlayerCamera::processMouse(std::int32_t cursorX, std::int32_t cursorY, float) {
    if (!hasCursorSample || lastCursorX == 0 || lastCursorY == 0) {
        lastCursorX = cursorX;
        lastCursorY = cursorY;
    }
    turn(cursorX, cursorY);
}

glm::vec3 PlayerCamera::toWorldDirection(float x, float y, float z) const {
    return glm::vec3(glm::transpose(yawView) * glm::vec4(x, y, z, 1.0f));
}

void PlayerCamera::setPosition(float x, float y, float z) {
    // A charge of 3.25 lowers the eye by 3.25 - 2.25 = 1. The lowered height is what gets stored,
    // so callers must pass the standing eye height each time; feeding getPosition back in would
    // sink it further.
    if (chargingJump) y -= jumpPower - restingJumpPower;
    position = glm::vec3(x, y, z);
    const glm::mat4 yawOnly = yawRotation() * translationTo(position);
    view = pitchRotation() * yawOnly;
    yawView = yawOnly;
}

void PlayerCamera::dropJumpCharge() {
    // A jump already in flight is no longer charging, so its power is left alone.
    if (!chargingJump) return;
    chargingJump = false;
    jumpPower = restingJumpPower;
    jumpForward = restingJumpForward;
}

glm::vec3 PlayerCamera::computeMovement(const KeyState& keys, const KeyBindings& bindings,
                                        PlayerSoundOutput& sounds, ControllerCollisionFlags flags,
                                        float deltaTime) {
    glm::vec3 v(0.0f);
    if (flags & ControllerCollisionFlag::eCOLLISION_DOWN) {
        // A constant downward speed on the ground, so fall speed does not build up while standing.
        verticalSpeed = -1.0f;
        if (inJump) {
            sounds.playOnce(landingSound);
            inJump = false;
            jumpPower = restingJumpPower;
            jumpForward = restingJumpForward;
        }
        // No walking while a charge is held; v stays zero until the launch.
        if (!chargingJump) {
            float x = 0.0f;
            float z = 0.0f;
            const bool forward = isActionDown(keys, bindings, Action::forward);
            const bool left = isActionDown(keys, bindings, Action::left);
            const bool back = isActionDown(keys, bindings, Action::back);
            const bool right = isActionDown(keys, bindings, Action::right);
            if (forward) z = -1.0f;
            if (left) x = -1.0f;
            if (back) z += 1.0f;
            if (right) x += 1.0f;
            bool walking = forward || left || back || right;
            if (const std::optional<glm::vec2> stick = keys.walkDirection()) {
                x = stick->x;
                z = stick->y;
                walking = true;
            }
            // Starts a step only once the last has ended, so steps do not overlap.
            if (walking && !sounds.isCurrentlyPlaying(stepSound)) sounds.playOnce(stepSound);
            if (isActionDown(keys, bindings, Action::run)) {
                x *= 2.0f;
                z *= 2.0f;
            }
            if (isActionDown(keys, bindings, Action::creep)) {
                x *= 0.2f;
                z *= 0.2f;
            }
            // Turned by the yaw only, so W walks along the horizontal view whatever the pitch.
            v = glm::vec3(glm::transpose(yawView) * glm::vec4(x, 0.0f, z, 1.0f));
        }
        bool launch = false;
        if (isActionDown(keys, bindings, Action::jump)) {
            // From rest, power needs (4.25 - 2.25) / 4.25, about 0.47 s, to fill. The forward part
            // has then reached about 1 + 2.6 × 0.47 = 2.2, so a longer hold jumps both higher and
            // farther.
            if (jumpPower < fullJumpPower) jumpPower += fullJumpPower * deltaTime;
            if (jumpForward < fullJumpForward) jumpForward += fullJumpForward * deltaTime;
            chargingJump = true;
            launch = jumpPower >= fullJumpPower;
        } else {
            // Letting go launches only if a charge was building; after dropJumpCharge nothing
            // happens.
            launch = chargingJump;
        }
        if (launch) {
            inJump = true;
            chargingJump = false;
            // Kept for the whole flight, so turning in the air does not bend the path.
            jumpBasis = glm::transpose(yawView);
            sounds.playOnce(jumpSound);
            // These flags belong to the move before the launch; an upward contact left in them
            // would cancel the jump below. Only the local copy is cleared.
            flags = 0;
        }
    } else {
        // Without a jump v stays zero here, so walking off an edge drops straight down.
        verticalSpeed -= fallAcceleration * deltaTime;
    }
    if (inJump) {
        // Upwards by the charge plus forwards along the view of the launch moment.
        v = glm::vec3(jumpBasis * glm::vec4(0.0f, jumpPower, -jumpForward, 1.0f));
        // Hitting something above ends the climb. v is already built, so the lost power and the
        // reduced forward part show from the next call, and each further contact takes another
        // quarter off the forward part.
        if (flags & ControllerCollisionFlag::eCOLLISION_UP) {
            jumpPower = 0.0f;
            verticalSpeed = 0.0f;
            jumpForward *= 0.75f;
        }
    }
    return {v.x * deltaTime, (verticalSpeed + v.y) * deltaTime, v.z * deltaTime};
}

void DrawnCamera::show(const Camera& source, const glm::vec3& eye) {
    copyLens(source);
    projection = source.projection;
    yaw = source.yaw;
    pitch = source.pitch;
    jumpPower = source.getJumpPower();
    // View and position must come from the same source before setPosition, which shifts the view
    // by the difference between that position and the new eye.
    view = source.getView();
    position = source.getPosition();
    setPosition(eye.x, eye.y, eye.z);
}

glm::vec3 DrawnCamera::toWorldDirection(float x, float y, float z) const {
    return glm::vec3(glm::transpose(view) * glm::vec4(x, y, z, 1.0f));
}

void DrawnCamera::setPosition(float x, float y, float z) {
    // A view is the rotation after a translation by the negated eye: moving the eye is one more
    // translation, which is exactly the identity when the eye stays.
    const glm::vec3 eye(x, y, z);
    view = view * glm::translate(glm::mat4(1.0f), position - eye);
    position = eye;
}
