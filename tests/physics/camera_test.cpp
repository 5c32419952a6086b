// Cameras: projection, mouse look with its pitch limit and first-sample rule, free-roam flying,
// the crouch while charging, and the F1 toggle.
#include "physics/camera.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "physics/player.h"
#include "support/scripted_input.h"

namespace {

constexpr float fov = 1.0471976f;
constexpr float sensitivity = 0.0015f;

PlayerCamera startupCamera() {
    return PlayerCamera(0.1f, 100.0f, {0.0f, 6.0f, 20.0f}, fov, 1.5f, sensitivity, player.sounds());
}

TEST(CameraTest, ProjectionIsTheRightHandedPerspectiveOfTheLens) {
    const PlayerCamera player = startupCamera();
    const FreeRoamCamera roam(player);
    const float t = std::tan(fov / 2.0f);
    for (const Camera* camera :
         {static_cast<const Camera*>(&player), static_cast<const Camera*>(&roam)}) {
        const glm::mat4& p = camera->projection;
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                float expected = 0.0f;
                if (c == 0 && r == 0) expected = 1.0f / (1.5f * t);
                if (c == 1 && r == 1) expected = 1.0f / t;
                if (c == 2 && r == 2) expected = -100.1f / 99.9f;
                if (c == 2 && r == 3) expected = -1.0f;
                if (c == 3 && r == 2) expected = -(2.0f * 100.0f * 0.1f) / 99.9f;
                EXPECT_NEAR(p[c][r], expected, 1e-5f) << c << "," << r;
            }
        }
    }
    // At yaw 0 and pitch 0 the camera looks along -z: a point ahead lands in the centre.
    PlayerCamera camera = startupCamera();
    camera.setPosition(0.0f, 6.0f, 20.0f);
    const glm::vec4 clip = camera.getViewProjection() * glm::vec4(0.0f, 6.0f, 10.0f, 1.0f);
    EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-6f);
    EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-6f);
    EXPECT_GT(clip.w, 0.0f);
}

TEST(CameraTest, PitchStaysWithinTheLimitWhileYawGrowsFreely) {
    PlayerCamera camera = startupCamera();
    camera.processMouse(100, 100, 0.0f);
    camera.processMouse(100, 100000, 0.0f);
    EXPECT_FLOAT_EQ(camera.pitch, 1.57f);
    camera.processMouse(100, -100000, 0.0f);
    EXPECT_FLOAT_EQ(camera.pitch, -1.57f);
    camera.processMouse(10100, -100000, 0.0f);
    EXPECT_NEAR(camera.yaw, 10000 * sensitivity, 1e-4f);
    EXPECT_GT(camera.yaw, 6.3f);
}

// A stored previous sample of 0 on either axis means "no sample yet": nothing turns.
TEST(CameraTest, FirstCursorSampleOfThePlayerCameraTurnsNothing) {
    struct Case {
        int lastX, lastY;
    };
    for (const Case& c : {Case{0, 0}, Case{50, 0}, Case{0, 50}}) {
        PlayerCamera camera = startupCamera();
        camera.lastCursorX = c.lastX;
        camera.lastCursorY = c.lastY;
        camera.processMouse(300, 200, 0.016f);
        EXPECT_EQ(camera.yaw, 0.0f);
        EXPECT_EQ(camera.pitch, 0.0f);
        EXPECT_EQ(camera.lastCursorX, 300);
        EXPECT_EQ(camera.lastCursorY, 200);
    }
    // From then on the motion turns: right turns right (positive yaw), down tilts down.
    PlayerCamera camera = startupCamera();
    camera.processMouse(300, 200, 0.0f);
    camera.processMouse(310, 196, 0.0f);
    EXPECT_FLOAT_EQ(camera.yaw, 10 * sensitivity);
    EXPECT_FLOAT_EQ(camera.pitch, -4 * sensitivity);
    // A free-roam camera made now inherits the sample and turns only by real motion.
    FreeRoamCamera roam(camera);
    roam.processMouse(315, 196, 0.0f);
    EXPECT_FLOAT_EQ(roam.yaw, 15 * sensitivity);
}

// Catches: a direction off the view, a speed key ignored, and a stick that does not fly the free
// camera (or adds to the keys it stands in for).
TEST(CameraTest, FreeRoamFliesAlongTheViewAndWorldVertical) {
    struct Case {
        const char* name;
        std::set<int> keys;
        float yaw, pitch;
        glm::vec3 expected;  // per second
        std::optional<glm::vec2> stick;
    };
    const Case cases[] = {
        {"W ahead", {GLFW_KEY_W}, 0.0f, 0.0f, {0, 0, -1}},
        {"D right", {GLFW_KEY_D}, 0.0f, 0.0f, {1, 0, 0}},
        {"W turned right", {GLFW_KEY_W}, 1.5707963f, 0.0f, {1, 0, 0}},
        {"W pitched down", {GLFW_KEY_W}, 0.0f, 1.57f, {0, -1, 0}},
        {"space while pitched", {GLFW_KEY_SPACE}, 0.7f, 1.0f, {0, 1, 0}},
        {"C", {GLFW_KEY_C}, 0.3f, -0.5f, {0, -1, 0}},
        {"shift", {GLFW_KEY_W, GLFW_KEY_LEFT_SHIFT}, 0.0f, 0.0f, {0, 0, -4}},
        {"control", {GLFW_KEY_W, GLFW_KEY_LEFT_CONTROL}, 0.0f, 0.0f, {0, 0, -0.2f}},
        {"shift and control",
         {GLFW_KEY_W, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_LEFT_CONTROL},
         0.0f,
         0.0f,
         {0, 0, -0.8f}},
        {"W and S cancel", {GLFW_KEY_W, GLFW_KEY_S}, 0.4f, 0.2f, {0, 0, 0}},
        {"stick ahead", {}, 0.0f, 0.0f, {0, 0, -1}, glm::vec2(0.0f, -1.0f)},
        {"stick half right, turned right", {}, 1.5707963f, 0.0f, {0, 0, 0.5f}, glm::vec2(0.5f, 0)},
        {"stick ahead, pitched down", {}, 0.0f, 1.57f, {0, -1, 0}, glm::vec2(0.0f, -1.0f)},
        {"stick in place of W", {GLFW_KEY_W}, 0.0f, 0.0f, {1, 0, 0}, glm::vec2(1.0f, 0.0f)},
        {"stick with shift", {GLFW_KEY_LEFT_SHIFT}, 0.0f, 0.0f, {0, 0, 2}, glm::vec2(0, 0.5f)},
        {"stick and space", {GLFW_KEY_SPACE}, 0.0f, 0.0f, {-1, 1, 0}, glm::vec2(-1.0f, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeRoamCamera camera(startupCamera());
        camera.yaw = c.yaw;
        camera.pitch = c.pitch;
        camera.setPosition(1.0f, 2.0f, 3.0f);
        test::ScriptedKeys keys;
        keys.down = c.keys;
        keys.walk = c.stick;
        const glm::vec3 m = camera.computeMovement(keys, player.keyBindings, player.sounds(),
                                                   ControllerCollisionFlag::eCOLLISION_DOWN, 0.5f);
        EXPECT_NEAR(m.x, c.expected.x * 0.5f, 2e-3f);
        EXPECT_NEAR(m.y, c.expected.y * 0.5f, 2e-3f);
        EXPECT_NEAR(m.z, c.expected.z * 0.5f, 2e-3f);
    }
}

TEST(CameraTest, ViewSinksWhileAJumpCharges) {
    PlayerCamera camera = startupCamera();
    camera.jumpPower = 3.25f;
    camera.setPosition(0.0f, 5.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera.getPosition().y, 5.0f);
    camera.chargingJump = true;
    camera.setPosition(0.0f, 5.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera.getPosition().y, 4.0f);
    EXPECT_FLOAT_EQ((camera.getView() * glm::vec4(0.0f, 4.0f, 0.0f, 1.0f)).y, 0.0f);
}

// Catches a charge that survives a pause: with Space let go while the game was paused, the next
// step must not launch, play the jump sound or keep the eye sunk; a jump already in the air and a
// camera that charges nothing are left alone.
TEST(CameraTest, ADroppedChargeDoesNotLaunchWhenSpaceIsUp) {
    test::RecordingSounds sounds;
    test::ScriptedKeys keys;
    const auto down = ControllerCollisionFlags(ControllerCollisionFlag::eCOLLISION_DOWN);
    PlayerCamera camera = startupCamera();
    keys.down = {GLFW_KEY_SPACE};
    for (int i = 0; i < 10; ++i)
        camera.computeMovement(keys, player.keyBindings, player.sounds(), down, 1.0f / 60.0f);
    ASSERT_TRUE(camera.chargingJump);
    ASSERT_GT(camera.jumpPower, PlayerCamera::restingJumpPower);

    camera.dropJumpCharge();
    keys.down.clear();
    const glm::vec3 m =
        camera.computeMovement(keys, player.keyBindings, player.sounds(), down, 1.0f / 60.0f);
    EXPECT_FALSE(camera.inJump);
    EXPECT_EQ(sounds.count("assets/audio/Jump.wav"), 0);
    EXPECT_FLOAT_EQ(m.y, -1.0f / 60.0f) << "only the resting fall";
    EXPECT_FLOAT_EQ(camera.jumpPower, PlayerCamera::restingJumpPower);
    EXPECT_FLOAT_EQ(camera.jumpForward, PlayerCamera::restingJumpForward);
    camera.setPosition(0.0f, 5.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera.getPosition().y, 5.0f) << "the crouch stayed";

    keys.down = {GLFW_KEY_SPACE};
    camera.computeMovement(keys, player.keyBindings, player.sounds(), down, 1.0f / 60.0f);
    keys.down.clear();
    camera.computeMovement(keys, player.keyBindings, player.sounds(), down, 1.0f / 60.0f);
    ASSERT_TRUE(camera.inJump);
    const float power = camera.jumpPower;
    camera.dropJumpCharge();
    EXPECT_TRUE(camera.inJump) << "a jump in the air is not a charge";
    EXPECT_FLOAT_EQ(camera.jumpPower, power);

    FreeRoamCamera roam(startupCamera());
    roam.dropJumpCharge();
    EXPECT_FLOAT_EQ(roam.getJumpPower(), 3.0f);
}

TEST(CameraTest, StartupCameraSetsThePlayerVolume) {
    test::RecordingSounds sounds;
    const PlayerCamera first = startupCamera();
    EXPECT_FLOAT_EQ(sounds.volume, 0.5f);
    const FreeRoamCamera roam(first);
    sounds.volume = -1.0f;
    const PlayerCamera copy(roam);
    EXPECT_FLOAT_EQ(sounds.volume, -1.0f);  // only the start-up constructor sets it
}

// F1 twice: back to a player camera at the same yaw, pitch, place and cursor sample, with the
// jump state reset; the free-roam camera reports a jump power of 3.
TEST(CameraTest, ToggleTwiceKeepsTheViewAndResetsTheJump) {
    PlayerCamera startup = startupCamera();
    startup.yaw = 0.8f;
    startup.pitch = -0.3f;
    startup.lastCursorX = 120;
    startup.lastCursorY = 80;
    startup.jumpPower = 3.9f;
    startup.jumpForward = 2.0f;
    startup.chargingJump = true;
    startup.inJump = true;
    player.camera = &startup;
    player.playerCameraActive = true;

    toggleCamera();
    ASSERT_NE(player.camera, &startup);
    EXPECT_FALSE(player.playerCameraActive);
    ASSERT_NE(dynamic_cast<FreeRoamCamera*>(player.camera), nullptr);
    EXPECT_FLOAT_EQ(player.camera->getJumpPower(), 3.0f);
    EXPECT_EQ(player.camera->getPosition(), startup.position);

    toggleCamera();
    EXPECT_TRUE(player.playerCameraActive);
    auto* back = dynamic_cast<PlayerCamera*>(player.camera);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, &startup);
    EXPECT_FLOAT_EQ(back->yaw, 0.8f);
    EXPECT_FLOAT_EQ(back->pitch, -0.3f);
    EXPECT_EQ(back->lastCursorX, 120);
    EXPECT_EQ(back->lastCursorY, 80);
    EXPECT_EQ(back->getPosition(), startup.position);
    EXPECT_FLOAT_EQ(back->getJumpPower(), 2.25f);
    EXPECT_FLOAT_EQ(back->jumpForward, 1.0f);
    EXPECT_FALSE(back->chargingJump);
    EXPECT_FALSE(back->inJump);
    EXPECT_FLOAT_EQ(back->verticalSpeed, -1.0f);
    // The start-up camera belongs to its owner and is untouched.
    EXPECT_FLOAT_EQ(startup.jumpPower, 3.9f);

    player.camera = nullptr;
    player.toggledCamera.reset();
}

// Catches a drawn camera that lags the mouse (a view not turned as the source is now), one whose
// eye is not where it was put, one that loses the lens or the jump power the frame shows, and a
// view that differs from the source's when the eye stays.
TEST(CameraTest, TheDrawnCameraShowsTheSourceTurnedAsItIsFromAnotherEye) {
    PlayerCamera source = startupCamera();
    source.jumpPower = 3.0f;
    source.yaw = 0.7f;
    source.pitch = -0.4f;
    source.setPosition(1.0f, 2.0f, 3.0f);
    DrawnCamera drawn;
    drawn.show(source, source.getPosition());
    EXPECT_EQ(drawn.getView(), source.getView());
    EXPECT_EQ(drawn.getViewProjection(), source.getViewProjection());
    EXPECT_EQ(drawn.getJumpPower(), 3.0f);

    const glm::vec3 eye(0.5f, 2.5f, 2.0f);
    drawn.show(source, eye);
    PlayerCamera placed = source;
    placed.setPosition(eye.x, eye.y, eye.z);
    EXPECT_EQ(drawn.getPosition(), eye);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(drawn.getView()[c][r], placed.getView()[c][r], 1e-5f);
    }
    EXPECT_EQ(drawn.projection, source.projection);
    EXPECT_EQ(drawn.fov, source.fov);
}

}  // namespace

// Catches: the first column of the view taken for the look direction (it points to the
// camera's right), a sign slip that makes the listener face backwards.
TEST(CameraTest, TheListenerFacesWhereTheCameraLooks) {
    PlayerCamera startup(0.1f, 100.0f, glm::vec3(0.0f), 1.0f, 1.0f, 0.0015f, player.sounds());
    FreeRoamCamera camera(startup);
    struct Case {
        float yaw, pitch;
    };
    for (const Case& c : {Case{0.0f, 0.0f}, Case{1.5707964f, 0.0f}, Case{-2.5f, 0.7f},
                          Case{0.4f, -1.2f}, Case{3.0f, 1.5f}}) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch);
        camera.yaw = c.yaw;
        camera.pitch = c.pitch;
        camera.setPosition(3.0f, -4.0f, 5.0f);
        const glm::vec3 d = listenerDirection(camera.getView());
        EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
        // In camera space the looking direction is -z.
        const glm::vec3 seen = glm::mat3(camera.getView()) * d;
        EXPECT_NEAR(seen.x, 0.0f, 1e-5f);
        EXPECT_NEAR(seen.y, 0.0f, 1e-5f);
        EXPECT_NEAR(seen.z, -1.0f, 1e-5f);
    }
    camera.yaw = 0.0f;
    camera.pitch = 0.0f;
    camera.setPosition(0.0f, 0.0f, 0.0f);
    const glm::vec3 ahead = listenerDirection(camera.getView());
    EXPECT_NEAR(ahead.z, -1.0f, 1e-6f);  // yaw 0, pitch 0 looks along -z
}
