// The frame-cost timer on the real driver: every frame's cost comes back once, in order, labelled
// with the level it was drawn at, without the CPU ever waiting for a query; the CPU clock
// measures from the start of the drawing to the end of the swap.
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

TEST(FrameCostTimer, TheCpuClockRunsFromTheDrawingToTheEndOfTheSwap) {
    FrameCostTimer timer;  // no GL
    EXPECT_FALSE(timer.usesTimerQueries());
    timer.begin({0.5f, 0});
    timer.end();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the swap
    timer.swapped();
    timer.swapped();  // a second swap without a frame adds nothing
    const std::vector<FrameCostTimer::Cost> costs = timer.collect();
    ASSERT_EQ(costs.size(), 1u);
    EXPECT_EQ(costs[0].level, (RenderLevel{0.5f, 0}));
    EXPECT_GE(costs[0].seconds, 0.030);
    EXPECT_LT(costs[0].seconds, 5.0);
    EXPECT_TRUE(timer.collect().empty());
}

TEST(FrameCostTimer, QueriesReportEveryFrameOnceInOrderWithoutWaiting) {
    test::GlContext context(256, 256, 0);
    ASSERT_TRUE(context.ok());
    FrameCostTimer timer(true);
    ASSERT_TRUE(timer.usesTimerQueries()) << "the driver has timer queries";

    std::vector<FrameCostTimer::Cost> seen;
    const int frames = 12;
    for (int frame = 0; frame < frames; ++frame) {
        timer.begin({1.0f, frame});
        drawSomething();
        timer.end();
        glfwSwapBuffers(context.window);
        timer.swapped();
        for (const auto& cost : timer.collect()) seen.push_back(cost);
    }
    // Whatever is still in flight arrives once the driver is done, never twice.
    glFinish();
    for (const auto& cost : timer.collect()) seen.push_back(cost);
    ASSERT_FALSE(seen.empty());
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GT(seen[i].level.samples, seen[i - 1].level.samples) << "in order, each once";
    }
    for (const auto& cost : seen) {
        EXPECT_GE(cost.seconds, 0.0);
        EXPECT_LT(cost.seconds, 5.0);
    }
    EXPECT_EQ(seen.back().level.samples, frames - 1) << "the last frame arrives after a finish";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
