// What drawing a frame costs, for dynamic resolution: the time the graphics driver spends on the
// frame's drawing, not time spent waiting for the display. Where the driver has timer queries,
// a GL_TIME_ELAPSED query brackets the frame's drawing and its result is read a few frames later,
// only once it is available (the CPU never waits for it). Without them, the CPU clock from the
// start of the drawing until the driver has finished it (glFinish: a software rasteriser does its
// work there, which the buffer swap would otherwise wait for) stands in.
#pragma once

#include <array>
#include <chrono>
#include <glm/vec2.hpp>
#include <vector>

#include "app/render/dynamic_resolution.h"
#include "framework/gl_name.h"

class FrameCostTimer {
public:
    struct Cost {
        RenderLevel level;  // what the frame was drawn at
        glm::ivec2 window;  // the window's framebuffer size it was drawn for
        double seconds;
    };

    // The CPU clock only, up to the end of the drawing's commands; makes no GL call.
    FrameCostTimer() = default;
    // Makes the queries when the driver has them and `useQueries` asks for them; otherwise the
    // CPU clock runs until the drawing is finished. Needs a current context.
    explicit FrameCostTimer(bool useQueries);

    bool usesTimerQueries() const { return queries[0].get() != 0; }

    // Around the frame's drawing: `begin` before the first pass, `end` after the last one (the
    // HUD). `begin` returns false when the frame goes unmeasured: every query is still in flight,
    // and the CPU does not wait for the oldest.
    bool begin(const RenderLevel& level, glm::ivec2 window = {0, 0});
    void end();

    // The costs measured since the last call, oldest first.
    std::vector<Cost> collect();

private:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t ring = 4;  // frames a query may stay in flight

    std::array<GlName<glkind::Query>, ring> queries;
    std::array<RenderLevel, ring> levels{};
    std::array<glm::ivec2, ring> windows{};
    std::array<bool, ring> inFlight{};
    size_t next = 0;    // the slot of the next frame
    size_t oldest = 0;  // the oldest slot in flight
    bool drawing = false;

    bool finishes = false;  // the CPU clock waits for the drawing to finish
    Clock::time_point started;
    RenderLevel cpuLevel;
    glm::ivec2 cpuWindow{0, 0};
    std::vector<Cost> ready;
};
