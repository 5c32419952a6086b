// Cameras: the eye position and orientation of the viewer, mouse look, the movement vector of a
// frame from the held keys, and the view and projection matrices for the renderer.
//
// Two kinds exist. `PlayerCamera` is the walking player (walking, jumping and landing from the
// held keys); `FreeRoamCamera` flies where the viewer looks. Neither moves itself: the
// player update hands the movement vector to the capsule controller and then places the camera at
// the capsule's eye with `setPosition`. Angles are radians; matrices are column-major.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "physics/camera_view.h"
#include "physics/collision_flags.h"
#include "physics/key_state.h"
#include "physics/player_sound.h"

class Camera : public CameraView {
public:
    virtual ~Camera() = default;

    virtual glm::vec3 getPosition() const = 0;
    // projection × view
    virtual glm::mat4 getViewProjection() const = 0;
    virtual glm::mat4 getView() const = 0;
    // The charge shown on the heads-up display.
    virtual float getJumpPower() const = 0;
    // The displacement of this frame, before the player's move speed is applied, from the keys
    // held under `bindings`; steps, jumps and landings are played on `sounds`. `flags` are the
    // collision flags of the previous controller move.
    virtual glm::vec3 computeMovement(const KeyState& keys, const KeyBindings& bindings,
                                      PlayerSoundOutput& sounds, ControllerCollisionFlags flags,
                                      float deltaTime) = 0;
    // Turns the view by the cursor motion since the previous sample (window pixels).
    virtual void processMouse(std::int32_t cursorX, std::int32_t cursorY, float deltaTime) = 0;
    virtual glm::vec3 toWorldDirection(float x, float y, float z) const = 0;
    // Places the eye and rebuilds the view.
    virtual void setPosition(float x, float y, float z) = 0;
    // Forgets the previous cursor sample (the cursor moved while nothing read it).
    void dropCursorSample() { hasCursorSample = false; }
    // Forgets a jump being charged, as if Space had never been held (the game paused: the key's
    // release away from the game must not launch it). Only the player camera charges jumps.
    virtual void dropJumpCharge() {}

    std::int32_t lastCursorX = 0;
    std::int32_t lastCursorY = 0;
    // False until the first cursor sample is recorded, and again after `dropCursorSample`: the
    // next sample then only records the cursor, so the view does not jump.
    bool hasCursorSample = false;
    float yaw = 0.0f;          // about the world y axis
    float pitch = 0.0f;        // about the camera's x axis, within -1.57 … 1.57
    float fov = 0.0f;          // vertical field of view
    float sensitivity = 0.0f;  // radians per pixel of cursor motion
    bool invertY = false;      // cursor motion down tilts the view up

protected:
    // Copies the lens and placement values and the look direction setting from another camera.
    void copyLens(const Camera& other);
    // Applies the cursor motion to yaw and pitch and records the sample.
    void turn(std::int32_t cursorX, std::int32_t cursorY);
    glm::mat4 yawRotation() const;
    glm::mat4 pitchRotation() const;
};

// The right-handed perspective projection every camera uses (clip-space depth -1 … 1).
glm::mat4 cameraProjection(float fov, float aspect, float nearPlane, float farPlane);

// The direction a camera with this view matrix looks along, in world space: the vector the view
// maps to -z, i.e. minus the third row of its rotation. The sound listener is placed facing it.
glm::vec3 listenerDirection(const glm::mat4& view);

class FreeRoamCamera : public Camera {
public:
    // Takes lens, position, yaw, pitch and the previous cursor sample from `other`; when `other`
    // has none, the first sample only records the cursor.
    explicit FreeRoamCamera(const Camera& other);

    glm::vec3 getPosition() const override { return position; }
    glm::mat4 getViewProjection() const override { return projection * view; }
    glm::mat4 getView() const override { return view; }
    float getJumpPower() const override { return 3.0f; }
    // Flies along the camera's own axes on the walking keys, or the walk direction of a stick in
    // their place (pitch included); the jump key and C move up and down along world y (C only
    // while no action is bound to it); the run key speeds up four times, the creep key slows to
    // a fifth. Collision flags are ignored.
    glm::vec3 computeMovement(const KeyState& keys, const KeyBindings& bindings,
                              PlayerSoundOutput& sounds, ControllerCollisionFlags flags,
                              float deltaTime) override;
    void processMouse(std::int32_t cursorX, std::int32_t cursorY, float deltaTime) override;
    glm::vec3 toWorldDirection(float x, float y, float z) const override;
    void setPosition(float x, float y, float z) override;
};

class PlayerCamera : public Camera {
public:
    static constexpr float restingJumpPower = 2.25f;
    static constexpr float restingJumpForward = 1.0f;

    // The start-up camera. Also sets the master volume of `sounds`, the player's sound output, to
    // 0.5.
    PlayerCamera(float nearPlane, float farPlane, glm::vec3 position, float fov, float aspect,
                 float sensitivity, PlayerSoundOutput& sounds);
    // A player camera taking lens, position, yaw, pitch and the previous cursor sample from
    // `other`, with its jump state at rest.
    explicit PlayerCamera(const Camera& other);

    glm::vec3 getPosition() const override { return position; }
    glm::mat4 getViewProjection() const override { return projection * view; }
    glm::mat4 getView() const override { return view; }
    float getJumpPower() const override { return jumpPower; }
    // Walking, charging and releasing a jump, and the player's own fall.
    glm::vec3 computeMovement(const KeyState& keys, const KeyBindings& bindings,
                              PlayerSoundOutput& sounds, ControllerCollisionFlags flags,
                              float deltaTime) override;
    // Mouse look; a stored previous sample of 0 on either axis means there is none yet (as does
    // a dropped sample), so the first sample only records the cursor.
    void processMouse(std::int32_t cursorX, std::int32_t cursorY, float deltaTime) override;
    glm::vec3 toWorldDirection(float x, float y, float z) const override;
    // While a jump charges, the eye sinks by the charge gained (the crouch).
    void setPosition(float x, float y, float z) override;
    // The charge back at rest; the crouch goes at the next setPosition.
    void dropJumpCharge() override;

    glm::mat4 yawView{1.0f};    // the view without pitch
    glm::mat4 jumpBasis{1.0f};  // transpose of yawView at the moment a jump leaves
    float verticalSpeed = -1.0f;
    float jumpPower = restingJumpPower;
    float jumpForward = restingJumpForward;
    bool inJump = false;
    bool chargingJump = false;
};

// The camera a frame is drawn from: another camera's lens, view rotation and jump power, with the
// eye moved to where the picture stands between two simulation steps. It neither moves nor turns
// by itself.
class DrawnCamera : public Camera {
public:
    // Copies `source` with the eye at `eye`; the view keeps the source's rotation as it is now.
    void show(const Camera& source, const glm::vec3& eye);

    glm::vec3 getPosition() const override { return position; }
    glm::mat4 getViewProjection() const override { return projection * view; }
    glm::mat4 getView() const override { return view; }
    float getJumpPower() const override { return jumpPower; }
    glm::vec3 computeMovement(const KeyState&, const KeyBindings&, PlayerSoundOutput&,
                              ControllerCollisionFlags, float) override {
        return glm::vec3(0.0f);
    }
    void processMouse(std::int32_t, std::int32_t, float) override {}
    glm::vec3 toWorldDirection(float x, float y, float z) const override;
    // Moves the eye and keeps the view's rotation.
    void setPosition(float x, float y, float z) override;

    float jumpPower = 0.0f;
};
