// What drawing a frame cost: GL timer queries or the CPU clock.
#include "app/render/frame_cost_timer.h"

FrameCostTimer::FrameCostTimer(bool useQueries) {
    if (!useQueries || !(GLEW_VERSION_3_3 || GLEW_ARB_timer_query)) return;
    for (auto& query : queries) query = GlName<glkind::Query>::create();
}

void FrameCostTimer::begin(const RenderLevel& level) {
    drawing = true;
    if (!usesTimerQueries()) {
        cpuLevel = level;
        started = Clock::now();
        return;
    }
    // Every slot busy: this frame goes unmeasured rather than waiting for the oldest.
    if (inFlight[next]) {
        drawing = false;
        return;
    }
    levels[next] = level;
    glBeginQuery(GL_TIME_ELAPSED, queries[next]);
}

void FrameCostTimer::end() {
    if (!drawing || !usesTimerQueries()) return;
    glEndQuery(GL_TIME_ELAPSED);
    inFlight[next] = true;
    next = (next + 1) % ring;
    drawing = false;
}

void FrameCostTimer::swapped() {
    if (usesTimerQueries() || !drawing) return;
    ready.push_back({cpuLevel, std::chrono::duration<double>(Clock::now() - started).count()});
    drawing = false;
}

std::vector<FrameCostTimer::Cost> FrameCostTimer::collect() {
    while (usesTimerQueries() && inFlight[oldest]) {
        GLint available = 0;
        glGetQueryObjectiv(queries[oldest], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) break;
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(queries[oldest], GL_QUERY_RESULT, &nanoseconds);
        ready.push_back({levels[oldest], double(nanoseconds) * 1e-9});
        inFlight[oldest] = false;
        oldest = (oldest + 1) % ring;
    }
    std::vector<Cost> out;
    out.swap(ready);
    return out;
}
