// The picture between the simulation's steps in the started game: the eye the frame is drawn
// from, frame by frame through the game's own simulation and view stages, against the eye the
// simulation holds.
#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "app/game.h"
#include "physics/physics_world.h"
#include "physics/player.h"
#include "support/game_runner.h"
#include "support/scripted_input.h"

namespace {

class DrawnMotion : public test::InProcessGameSuite {};

constexpr double flightSpeed = 14.0;  // the free camera's climb with Space, units a second

// The frame lengths a display at `rate` Hz gives when the frame clock reads each frame's end up to
// `jitter` seconds early or late: each length is off by up to twice that, and they add up to the
// display's own time.
std::vector<double> displayFrames(double rate, double jitter, int count) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> offset(-jitter, jitter);
    std::vector<double> lengths;
    double previousEnd = 0.0;
    for (int n = 1; n <= count; ++n) {
        const double end = n / rate + offset(random);
        lengths.push_back(end - previousEnd);
        previousEnd = end;
    }
    return lengths;
}

// Catches: a picture drawn from the latest step (at 144 Hz a step shows two or three times in an
// uneven cadence; at 60 Hz a frame without a step repeats the last one), a blend fraction other
// than the accumulator's, an eye blended from the wrong step, a picture ahead of the simulation,
// and frames of a step's length taking 0 and 2 steps by turns.
TEST_F(DrawnMotion, AnEyeAtConstantSpeedMovesByEachFrameLength) {
    struct Case {
        const char* name;
        double rate;
        double jitter;
        int frames;
        bool oneStepEach;
    };
    const Case cases[] = {
        {"144 Hz", 144.0, 0.0, 40, false},
        {"60 Hz, lengths off by up to 0.3 ms", 60.0, 0.00015, 20, true},
    };
    const double stepRise = flightSpeed * simulationStepLength;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->restoreStart();
        toggleCamera();  // the free camera: Space climbs at a constant speed, no gravity
        test::ScriptedKeys keys;
        keys.down = {GLFW_KEY_SPACE};
        const std::vector<double> lengths = displayFrames(c.rate, c.jitter, c.frames + 6);
        prepareView(test::runningGame(),
                    simulateFrame(test::runningGame(), 0.0,
                                  keys));  // the camera at the restored capsule's eye
        float drawnBefore = 0.0f;
        for (size_t frame = 0; frame < lengths.size(); ++frame) {
            const std::uint64_t stepsBefore = physicsWorld.stepCount;
            const float eyeBefore = player.camera->getPosition().y;
            prepareView(test::runningGame(),
                        simulateFrame(test::runningGame(), lengths[frame], keys));
            const int steps = int(physicsWorld.stepCount - stepsBefore);
            const float eye = player.camera->getPosition().y;
            ASSERT_NEAR(eye - eyeBefore, steps * stepRise, 1e-3)
                << "the climb met something at " << eye << ", frame " << frame;
            const float drawn = player.drawnCamera.getPosition().y;
            EXPECT_LE(drawn, eye) << "frame " << frame;
            EXPECT_GE(drawn, eye - stepRise - 1e-4) << "frame " << frame;
            // The first frames start the flight: from then on every frame counts.
            if (frame >= 6) {
                EXPECT_NEAR(drawn - drawnBefore, flightSpeed * lengths[frame], 1e-4)
                    << "frame " << frame << ", " << steps << " steps";
                if (c.oneStepEach) {
                    EXPECT_EQ(steps, 1) << "frame " << frame;
                }
            }
            drawnBefore = drawn;
        }
    }
}

// Catches a picture that slides across the level after F2 or a teleport (blended from the eye
// before the jump), in a frame too short for a step and in one with steps.
TEST_F(DrawnMotion, AnEyeMovedOutsideTheStepsIsDrawnWhereItIs) {
    test::ScriptedKeys keys;
    for (const double length : {0.0, 1.0 / 60.0}) {  // no step, one step
        SCOPED_TRACE(length);
        game->restoreStart();
        toggleCamera();
        keys.down = {GLFW_KEY_SPACE};
        for (int frame = 0; frame < 10; ++frame)
            prepareView(test::runningGame(), simulateFrame(test::runningGame(), 1.0 / 60.0, keys));
        keys.down.clear();
        player.controller->setPosition(player.controller->getPosition() +
                                       glm::dvec3(0.0, -3.0, 0.0));
        prepareView(test::runningGame(), simulateFrame(test::runningGame(), length, keys));
        EXPECT_EQ(player.drawnCamera.getPosition(), player.camera->getPosition());
        EXPECT_EQ(player.drawnCamera.getView(), player.camera->getView());
    }
}

}  // namespace
