// The player: the walking, charging, jumping and falling logic of the player camera, its sounds,
// and whole frames of `updatePlayer` with the game's capsule in a real collision world.
#include "physics/player.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "geometry.h"
#include "physics/action_keys.h"
#include "physics/character_controller.h"
#include "physics/physics_world.h"
#include "support/scripted_input.h"

namespace {

using Flag = ControllerCollisionFlag;
const std::string jumpSound = "assets/audio/Jump.wav";
const std::string landingSound = "assets/audio/Landing.wav";
const std::string stepSound = "assets/audio/Step.wav";

// The start position here is where the physics tests expect the capsule to spawn, and where
// resetPlayer puts it back: x 0, y 6, z 20.
PlayerCamera makeCamera() {
    return PlayerCamera(0.1f, 100.0f, {0.0f, 6.0f, 20.0f}, 1.0471976f, 1.0f, 0.0015f,
                        player.sounds());
}

// --- The movement logic of the player camera, one call at a time. ---

TEST(PlayerMovementTest, HeldSpaceChargesAndLaunchesByItselfWithTheValuesReached) {
    test::RecordingSounds sounds;
    PlayerCamera camera = makeCamera();
    test::ScriptedKeys keys;
    // Both keys are held in one frame because the charge begins there while the walk step is still
    // taken, so the first movement shows W and the second shows the launch.
    keys.down = {GLFW_KEY_SPACE, GLFW_KEY_W};
    // The first frame still walks; the charge starts.
    glm::vec3 m = camera.computeMovement(keys, player.keyBindings, player.sounds(),
                                         Flag::eCOLLISION_DOWN, 0.3f);
    EXPECT_NEAR(m.z, -0.3f, 1e-6f);
    EXPECT_TRUE(camera.chargingJump);
    // The charge starts at 2.25 and grows by 4.25 a second, so 0.3 s gives 3.525.
    EXPECT_NEAR(camera.jumpPower, 2.25f + 4.25f * 0.3f, 1e-5f);
    // A large step overshoots the full charge: the launch takes what was reached.
    m = camera.computeMovement(keys, player.keyBindings, player.sounds(), Flag::eCOLLISION_DOWN,
                               0.3f);
    // Two steps of 0.3 s give a power of 4.8 and a forward speed of 2.56. The rise is then (4.8 -
    // 1) * 0.3 = 1.14, where -1 is the downward speed kept while standing.
    const float power = 2.25f + 2 * 4.25f * 0.3f;
    const float forward = 1.0f + 2 * 2.6f * 0.3f;
    EXPECT_TRUE(camera.inJump);
    EXPECT_FALSE(camera.chargingJump);
    EXPECT_NEAR(camera.jumpPower, power, 1e-5f);
    EXPECT_NEAR(camera.jumpForward, forward, 1e-5f);
    EXPECT_NEAR(m.x, 0.0f, 1e-6f);
    EXPECT_NEAR(m.y, (-1.0f + power) * 0.3f, 1e-5f);
    EXPECT_NEAR(m.z, -forward * 0.3f, 1e-5f);
    // The comparison covers order as well as content: the step belongs to the walking first frame,
    // the jump to the launch in the second.
    EXPECT_EQ(sounds.played, (std::vector<std::string>{stepSound, jumpSound}));
}

// Three frames charge and the fourth launches because Space is gone. The yaw is a quarter turn, so
// forward movement shows up in x, and the pitch is set to show that it adds nothing to the
// direction.
TEST(PlayerMovementTest, ReleasingSpaceLaunchesAlongTheYawOfThatMoment) {
    test::RecordingSounds sounds;
    PlayerCamera camera = makeCamera();
    camera.yaw = 1.5707963f;  // facing +x
    camera.pitch = 1.0f;      // looking down does not matter
    camera.setPosition(0.0f, 5.0f, 0.0f);
    test::ScriptedKeys keys;
    keys.down = {GLFW_KEY_SPACE};
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 3; ++i)
        camera.computeMovement(keys, player.keyBindings, player.sounds(), Flag::eCOLLISION_DOWN,
                               dt);
    // Assigning the set replaces Space with W, which is what releases the jump.
    keys.down = {GLFW_KEY_W};  // walking input is ignored while charging
    const glm::vec3 m = camera.computeMovement(keys, player.keyBindings, player.sounds(),
                                               Flag::eCOLLISION_DOWN, dt);
    // The releasing frame adds no charge, hence 3 and not 4: power is 2.25 + 0.2125 = 2.4625 and
    // forward is 1 + 0.13 = 1.13.
    const float power = 2.25f + 3 * 4.25f * dt, forward = 1.0f + 3 * 2.6f * dt;
    EXPECT_TRUE(camera.inJump);
    EXPECT_NEAR(m.x, forward * dt, 1e-5f);
    EXPECT_NEAR(m.y, (power - 1.0f) * dt, 1e-5f);
    EXPECT_NEAR(m.z, 0.0f, 1e-5f);
    // In the air the jump keeps its direction whatever the view does.
    camera.yaw = 0.0f;
    camera.setPosition(0.0f, 6.0f, 0.0f);
    // Flags of 0 mean no contact, so gravity now builds on the standing -1 at 10 a second. The
    // vertical speed is -1 - 0.1667 + 2.4625, about 1.296, while the horizontal speed stays at
    // 1.13.
    const glm::vec3 air = camera.computeMovement(keys, player.keyBindings, player.sounds(), 0, dt);
    EXPECT_NEAR(air.x, forward * dt, 1e-5f);
    EXPECT_NEAR(air.y, (-1.0f - 10.0f * dt + power) * dt, 1e-5f);
    EXPECT_EQ(sounds.count(jumpSound), 1);
}

// The jump state is written directly, so the ceiling response is tested without charging first.
// With an identity basis, forward is -z.
TEST(PlayerMovementTest, CeilingClearsTheUpwardTermAfterThisFrame) {
    PlayerCamera camera = makeCamera();
    camera.inJump = true;
    camera.jumpPower = 3.0f;
    camera.jumpForward = 2.0f;
    camera.jumpBasis = glm::mat4(1.0f);
    test::ScriptedKeys keys;
    const glm::vec3 m = camera.computeMovement(keys, player.keyBindings, player.sounds(),
                                               Flag::eCOLLISION_UP, 0.1f);
    // Still up in this frame, by the whole charge: the fall was cleared with it.
    EXPECT_NEAR(m.y, (0.0f + 3.0f) * 0.1f, 1e-6f);
    // This frame still moves at the old forward speed, 2.0 * 0.1 = 0.2. The reduced 1.5 checked
    // below is what the next frame starts from.
    EXPECT_NEAR(m.z, -0.2f, 1e-6f);
    EXPECT_EQ(camera.jumpPower, 0.0f);
    EXPECT_EQ(camera.verticalSpeed, 0.0f);
    EXPECT_FLOAT_EQ(camera.jumpForward, 1.5f);
}

// One step sound at a time however many keys are held; W and S cancel but still step.
TEST(PlayerMovementTest, StepSoundsNeverOverlap) {
    test::RecordingSounds sounds;
    PlayerCamera camera = makeCamera();
    test::ScriptedKeys keys;
    keys.down = {GLFW_KEY_W, GLFW_KEY_A, GLFW_KEY_S, GLFW_KEY_D};
    camera.computeMovement(keys, player.keyBindings, player.sounds(), Flag::eCOLLISION_DOWN,
                           0.016f);
    EXPECT_EQ(sounds.count(stepSound), 1);
    // The first step is still in the playing list, so a second frame with the same keys must not
    // start another.
    camera.computeMovement(keys, player.keyBindings, player.sounds(), Flag::eCOLLISION_DOWN,
                           0.016f);
    EXPECT_EQ(sounds.count(stepSound), 1);
    sounds.playing.clear();  // the step ended
    keys.down = {GLFW_KEY_W, GLFW_KEY_S};
    const glm::vec3 m = camera.computeMovement(keys, player.keyBindings, player.sounds(),
                                               Flag::eCOLLISION_DOWN, 0.016f);
    EXPECT_EQ(sounds.count(stepSound), 2);
    EXPECT_EQ(m.x, 0.0f);
    EXPECT_EQ(m.z, 0.0f);
    // Not standing: no steps and no walking.
    sounds.playing.clear();
    // The playing list was emptied first, so an unchanged count shows that the missing ground
    // contact holds the step back, not a sound still playing.
    const glm::vec3 air =
        camera.computeMovement(keys, player.keyBindings, player.sounds(), 0, 0.016f);
    EXPECT_EQ(sounds.count(stepSound), 2);
    EXPECT_EQ(air.x, 0.0f);
}

// --- Whole frames with the game's capsule. ---

class PlayerTest : public ::testing::Test {
protected:
    // Physics must be up before the player is created in that world. A fatal failure here makes
    // googletest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(world.initPhysics());
        ASSERT_TRUE(createPlayer(world, startup));
    }
    void TearDown() override {
        // The player is a global that outlives the fixture, while its camera points at the member
        // startup. TearDown runs before the members are destroyed, so the references are dropped
        // while their targets still exist. Key bindings are not restored here; a test that changes
        // them has to do it.
        player.camera = nullptr;
        player.toggledCamera.reset();
        player.controller = nullptr;
        player.obstacleContext = nullptr;
    }

    // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper, not the
    // calling test.
    void addMesh(const test::MeshData& mesh) {
        ASSERT_TRUE(world.addStaticMesh(world.cookTriangleMesh(mesh.positions, mesh.indices)));
    }
    // The cast is unchecked, so it holds only while the active camera is a PlayerCamera. The free
    // roam test reads player.camera directly after toggling.
    PlayerCamera& camera() { return static_cast<PlayerCamera&>(*player.camera); }
    void frame(float dt = 1.0f / 60.0f) { updatePlayer(keys, 400, 300, dt); }
    // Runs frames until `done` holds; false when it never does.
    template <typename Done>
    bool until(Done done, int limit = 600) {
        // The condition is tested after the frame, so one that already holds still costs a frame.
        // The default limit of 600 frames is ten simulated seconds.
        for (int i = 0; i < limit; ++i) {
            frame();
            if (done()) return true;
        }
        return false;
    }
    // The flags are a bit mask from the latest move, so ground contact counts even when a side or
    // ceiling is touched too.
    bool standing() const { return (player.collisionFlags & Flag::eCOLLISION_DOWN) != 0; }

    // Members are built in this order and destroyed in reverse: the sound recorder exists before
    // the startup camera is made, and the world is destroyed after that camera.
    test::RecordingSounds sounds;
    PhysicsWorld world;
    PlayerCamera startup = makeCamera();
    test::ScriptedKeys keys;
};

TEST_F(PlayerTest, CreatedWithTheGameCapsuleAndStandsSteadily) {
    const CapsuleControllerDesc& desc = player.controller->getDesc();
    EXPECT_EQ(desc.radius, 0.2f);
    EXPECT_EQ(desc.height, 4.5f);
    EXPECT_EQ(desc.contactOffset, 0.1f);
    EXPECT_EQ(desc.stepOffset, 0.0f);
    EXPECT_NEAR(desc.slopeLimit, 0.99619f, 1e-5f);
    EXPECT_EQ(desc.climbingMode, CapsuleClimbingMode::eCONSTRAINED);
    EXPECT_EQ(desc.nonWalkableMode, ControllerNonWalkableMode::ePREVENT_CLIMBING_AND_FORCE_SLIDING);
    ASSERT_NE(desc.behaviorCallback, nullptr);
    EXPECT_EQ(desc.behaviorCallback->getBehaviorFlags(BoxObstacle{}), 3);
    EXPECT_EQ(player.controller->getPosition(), glm::dvec3(0.0, 6.0, 20.0));
    EXPECT_EQ(player.camera, &startup);
    EXPECT_TRUE(player.playerCameraActive);
    EXPECT_EQ(player.moveSpeed, 14.0f);

    // The spawn is in the air, so the capsule has to drop before its resting state can be checked.
    ASSERT_TRUE(until([&] { return standing(); }));
    for (int i = 0; i < 60; ++i) {
        frame();
        // Equality, unlike standing(), also rejects extra side or ceiling contacts.
        ASSERT_EQ(player.collisionFlags, Flag::eCOLLISION_DOWN) << i;
        // The capsule centre rests at half the height plus radius plus contact offset: 2.25 + 0.2
        // + 0.1 = 2.55 above the ground at 0. The camera sits 2.25 above that, at 4.8.
        ASSERT_NEAR(camera().getPosition().y, 2.55f + 2.25f, 1e-3f) << i;
    }
    // The drop from the spawn was not a jump, so it makes no landing sound.
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(PlayerTest, JumpLandsWithItsSoundAndResetsTheCharge) {
    ASSERT_TRUE(until([&] { return standing(); }));
    keys.down = {GLFW_KEY_SPACE};
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_LT(camera().getPosition().y, 4.8f - 0.5f);  // crouched while charging
    // Letting go takes effect in the next frame, which launches with about a sixth of a second of
    // charge.
    keys.down.clear();
    frame();
    ASSERT_TRUE(camera().inJump);
    float highest = 0.0f;
    // The peak is gathered inside the condition because that runs after each frame; the landing
    // frame ends the loop.
    ASSERT_TRUE(until([&] {
        highest = std::max(highest, camera().getPosition().y);
        return standing();
    }));
    EXPECT_GT(highest, 6.0f);
    EXPECT_LT(camera().getPosition().z, 20.0f - 1.0f);  // forward along -z
    EXPECT_EQ(sounds.count(jumpSound), 1);
    // Contact is found by the move at the end of a frame, and the movement logic sees it in the
    // following one. Without this extra frame the landing sound and the reset would not have
    // happened yet.
    frame();
    EXPECT_EQ(sounds.count(landingSound), 1);
    EXPECT_FALSE(camera().inJump);
    EXPECT_EQ(camera().jumpPower, 2.25f);
    EXPECT_EQ(camera().jumpForward, 1.0f);
}

TEST_F(PlayerTest, CeilingStopsTheJumpWhichThenFallsAndLands) {
    test::MeshData slab;
    // The standing capsule tops out at 2.55 + 2.45 = 5, so the underside at 9 leaves 4. The slab
    // is long in z because the jump also travels forward.
    slab.box({-5, 9.0f, -30}, {5, 10.0f, 30});  // 4 above the standing head
    addMesh(slab);
    ASSERT_TRUE(until([&] { return standing(); }));
    keys.down = {GLFW_KEY_SPACE};  // a full charge launches by itself
    ASSERT_TRUE(until([&] { return camera().inJump; }, 60));
    keys.down.clear();
    ASSERT_TRUE(until([&] { return (player.collisionFlags & Flag::eCOLLISION_UP) != 0; }, 60));
    // The ceiling flag was set by the last move, so one more frame is needed for the camera to
    // clear its upward power.
    frame();
    EXPECT_EQ(camera().jumpPower, 0.0f);
    EXPECT_LE(player.controller->getPosition().y + 2.45, 9.0);
    ASSERT_TRUE(until([&] { return standing(); }));
    frame();
    // Losing the upward power does not end the jump, so touching down still counts as a landing.
    EXPECT_EQ(sounds.count(landingSound), 1);
}

TEST_F(PlayerTest, WalkingOffALedgeDropsStraightWithoutLandingSound) {
    test::MeshData block;
    // The block lies under the spawn at z 20, and its top at 3 is below the capsule there, whose
    // lowest point is 6 - 2.45 = 3.55. Walking towards -z leads over the edge at 15.
    block.box({-5, 0, 15}, {5, 3, 25});
    addMesh(block);
    ASSERT_TRUE(until([&] { return standing(); }));
    ASSERT_NEAR(player.controller->getPosition().y, 3.0 + 2.55, 1e-3);
    keys.down = {GLFW_KEY_W};
    ASSERT_TRUE(until([&] { return !standing(); }));
    const glm::dvec3 edge = player.controller->getPosition();
    EXPECT_LT(edge.z, 15.0);
    ASSERT_TRUE(until([&] {
        // W is still held during the fall, so an exactly unchanged z shows that walking has no
        // effect in the air.
        EXPECT_EQ(player.controller->getPosition().z, edge.z);
        return standing();
    }));
    EXPECT_NEAR(player.controller->getPosition().y, 2.55, 1e-3);
    frame();
    EXPECT_EQ(sounds.count(landingSound), 0);
}

TEST_F(PlayerTest, ResetInMidJumpKeepsTheJumpUntilTheNextLanding) {
    ASSERT_TRUE(until([&] { return standing(); }));
    keys.down = {GLFW_KEY_SPACE};
    frame();
    keys.down.clear();
    for (int i = 0; i < 5; ++i) frame();
    ASSERT_TRUE(camera().inJump);
    resetPlayer();
    EXPECT_EQ(player.controller->getPosition(), glm::dvec3(0.0, 6.0, 20.0));
    EXPECT_TRUE(camera().inJump);
    ASSERT_TRUE(until([&] { return standing(); }));
    frame();
    // The jump flag survived the reset, so the drop from the spawn ends with a landing sound,
    // unlike the first drop after creation.
    EXPECT_EQ(sounds.count(landingSound), 1);
}

// Catches: a walking, running, creeping or jumping key read by its old code instead of its
// binding (the old key still acting, the new one doing nothing), and a swap that moves the wrong
// way. Each case rebinds, then holds keys for half a second from standing at the spawn.
TEST_F(PlayerTest, AReboundKeyActsAndTheOldKeyDoesNot) {
    struct Case {
        const char* what;
        std::vector<std::pair<Action, int>> bindings;
        std::set<int> held;
        // The second component, named y in glm, holds the z distance.
        glm::vec2 walked;  // x and z over 30 frames, within 0.05; run and creep scale it
        bool jumps;        // a jump charges (and then goes forward: no walk is measured)
    };
    // Half a second at 14 gives 7 units; running doubles that to 14 and creeping cuts it to 1.4.
    const float walk = 30 * 14.0f / 60.0f;  // one unit a second times the move speed
    const std::vector<Case> cases = {
        {"forward on Up: Up walks",
         {{Action::forward, GLFW_KEY_UP}},
         {GLFW_KEY_UP},
         {0.0f, -walk},
         false},
        {"forward on Up: W is nothing",
         {{Action::forward, GLFW_KEY_UP}},
         {GLFW_KEY_W},
         {0.0f, 0.0f},
         false},
        {"left on Left Arrow: A is nothing, the arrow steps left",
         {{Action::left, GLFW_KEY_LEFT}},
         {GLFW_KEY_LEFT, GLFW_KEY_A},
         {-walk, 0.0f},
         false},
        {"forward and back swapped: W walks back",
         {{Action::forward, GLFW_KEY_S}, {Action::back, GLFW_KEY_W}},
         {GLFW_KEY_W},
         {0.0f, walk},
         false},
        {"run on Right Shift: it runs",
         {{Action::run, GLFW_KEY_RIGHT_SHIFT}},
         {GLFW_KEY_W, GLFW_KEY_RIGHT_SHIFT},
         {0.0f, -2.0f * walk},
         false},
        {"run on Right Shift: Left Shift walks",
         {{Action::run, GLFW_KEY_RIGHT_SHIFT}},
         {GLFW_KEY_W, GLFW_KEY_LEFT_SHIFT},
         {0.0f, -walk},
         false},
        {"creep on Z: it creeps",
         {{Action::creep, GLFW_KEY_Z}},
         {GLFW_KEY_W, GLFW_KEY_Z},
         {0.0f, -0.2f * walk},
         false},
        {"creep on Z: Left Control walks",
         {{Action::creep, GLFW_KEY_Z}},
         {GLFW_KEY_W, GLFW_KEY_LEFT_CONTROL},
         {0.0f, -walk},
         false},
        {"jump on J: J charges", {{Action::jump, GLFW_KEY_J}}, {GLFW_KEY_J}, {0.0f, 0.0f}, true},
        {"jump on J: Space is nothing",
         {{Action::jump, GLFW_KEY_J}},
         {GLFW_KEY_SPACE},
         {0.0f, 0.0f},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the defaults keeps one case's bindings out of the next.
        player.keyBindings = KeyBindings{};
        for (const auto& [action, key] : c.bindings) player.keyBindings.set(action, key);
        resetPlayer();
        keys.down.clear();
        ASSERT_TRUE(until([&] { return standing(); }));
        // This frame lets the movement logic take in the ground contact before the start position
        // is read.
        frame();
        const glm::dvec3 start = player.controller->getPosition();
        keys.down = c.held;
        bool jumped = false;
        for (int i = 0; i < 30; ++i) {
            frame();
            // The result is latched because charging ends at the launch, and a look at the last
            // frame alone could miss it.
            jumped = jumped || camera().chargingJump || camera().inJump;
        }
        EXPECT_EQ(jumped, c.jumps);
        if (!c.jumps) {
            const glm::dvec3 end = player.controller->getPosition();
            EXPECT_NEAR(end.x - start.x, c.walked.x, 0.05);
            EXPECT_NEAR(end.z - start.z, c.walked.y, 0.05);
        }
        // Let a charged jump go and land before the next case.
        keys.down.clear();
        // Ground contact alone is not enough: the jump flag is cleared a frame later, and
        // resetPlayer would carry it into the next case.
        ASSERT_TRUE(until([&] { return standing() && !camera().inJump; }));
    }
    // The bindings live in the global player, so the defaults are put back for later tests.
    player.keyBindings = KeyBindings{};
}

TEST_F(PlayerTest, FreeRoamFliesWithoutGravityOrSoundsAndStillCollides) {
    ASSERT_TRUE(until([&] { return standing(); }));
    toggleCamera();
    keys.down = {GLFW_KEY_SPACE};
    for (int i = 0; i < 30; ++i) frame();
    const double y = player.controller->getPosition().y;
    // Half a second upwards at 14 adds 7 to the resting height, giving 9.55.
    EXPECT_NEAR(y, 2.55 + 30 * 14.0 / 60.0, 1e-3);
    keys.down.clear();
    for (int i = 0; i < 30; ++i) frame();
    // Exact equality: with no key held, not even a small drift downwards is accepted.
    EXPECT_EQ(player.controller->getPosition().y, y);
    keys.down = {GLFW_KEY_C};
    // A full second down would cover 14 units, twice the height gained, so the capsule ends at
    // 2.55 because the ground stops it.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(player.controller->getPosition().y, 2.55, 1e-3);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_NEAR(player.camera->getPosition().y, 2.55f + 2.25f, 1e-3f);
}

}  // namespace
