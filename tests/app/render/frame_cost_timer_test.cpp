// The frame-cost timer on the real driver: every frame's cost comes back once, in order, labelled
// with the level and window size it was drawn at, without the CPU ever waiting for a query; the
// CPU clock measures from the start of the drawing until the driver has finished it.
#include "app/render/frame_cost_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/gl_context.h"

namespace {

// A frame of real work for the rasteriser: full-window clears.
void drawSomething() {
    for (int i = 0; i < 20; ++i) {
        glClearColor(float(i % 2), 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

}  // namespace

// Catches a CPU clock that reports a frame twice, none, or loses its labels.
TEST(FrameCostTimer, TheCpuClockReportsEachFrameOnceWithItsLabels) {
    FrameCostTimer bare;  // no GL
    EXPECT_FALSE(bare.usesTimerQueries());
    EXPECT_TRUE(bare.begin({0.5f, 0}, {320, 200}));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the drawing's commands
    bare.end();
    bare.end();  // a second end without a frame adds nothing
    std::vector<FrameCostTimer::Cost> costs = bare.collect();
    ASSERT_EQ(costs.size(), 1u);
    EXPECT_EQ(costs[0].level, (RenderLevel{0.5f, 0}));
    EXPECT_EQ(costs[0].window, glm::ivec2(320, 200));
    EXPECT_GE(costs[0].seconds, 0.030);
    EXPECT_LT(costs[0].seconds, 5.0);
    EXPECT_TRUE(bare.collect().empty());
}

TEST(FrameCostTimer, QueriesReportEveryFrameOnceInOrderWithoutWaiting) {
    test::GlContext context(256, 256, 0);
    ASSERT_TRUE(context.ok());
    FrameCostTimer timer(true);
    ASSERT_TRUE(timer.usesTimerQueries()) << "the driver has timer queries";

    // A frame `begin` turned away (every query still in flight) is never reported; every frame
    // it took is, once, in order, after a finish at the latest.
    std::vector<int> measured;
    std::vector<FrameCostTimer::Cost> seen;
    const int frames = 12;
    for (int frame = 0; frame < frames; ++frame) {
        const bool taken = timer.begin({1.0f, frame}, {256, 256});
        drawSomething();
        timer.end();
        if (taken) measured.push_back(frame);
        glfwSwapBuffers(context.window);
        for (const auto& cost : timer.collect()) seen.push_back(cost);
    }
    glFinish();
    for (const auto& cost : timer.collect()) seen.push_back(cost);
    ASSERT_FALSE(measured.empty());
    std::vector<int> reported;
    for (const auto& cost : seen) {
        reported.push_back(cost.level.samples);
        EXPECT_EQ(cost.window, glm::ivec2(256, 256));
        EXPECT_GE(cost.seconds, 0.0);
        EXPECT_LT(cost.seconds, 5.0);
    }
    EXPECT_EQ(reported, measured);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
