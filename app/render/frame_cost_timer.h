// What drawing a frame costs, for dynamic resolution: the time the graphics driver spends on the
// frame's drawing, not time spent waiting for the display. Where the driver has timer queries,
// a GL_TIME_ELAPSED query brackets the frame's drawing and its result is read a few frames later,
// only once it is available (the CPU never waits for it). Without them, the CPU clock from the
// start of the drawing to the end of the buffer swap stands in.
#pragma once

#include <array>
#include <chrono>
#include <vector>

#include "app/render/dynamic_resolution.h"
#include "framework/gl_name.h"

class FrameCostTimer {
public:
    struct Cost {
        RenderLevel level;  // what the frame was drawn at
        double seconds;
    };

    // The CPU clock only; makes no GL call.
    FrameCostTimer() = default;
    // Makes the queries when the driver has them and `useQueries` asks for them. Needs a current
    // context.
    explicit FrameCostTimer(bool useQueries);

    bool usesTimerQueries() const { return queries[0].get() != 0; }

    // Around the frame's drawing: `begin` before the first pass, `end` after the last one (the
    // HUD), `swapped` after the buffer swap.
    void begin(const RenderLevel& level);
    void end();
    void swapped();

    // The costs measured since the last call, oldest first.
    std::vector<Cost> collect();

private:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t ring = 4;  // frames a query may stay in flight

    std::array<GlName<glkind::Query>, ring> queries;
    std::array<RenderLevel, ring> levels{};
    std::array<bool, ring> inFlight{};
    size_t next = 0;    // the slot of the next frame
    size_t oldest = 0;  // the oldest slot in flight
    bool drawing = false;

    Clock::time_point started;
    RenderLevel cpuLevel;
    std::vector<Cost> ready;
};
