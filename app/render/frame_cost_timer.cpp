// What drawing a frame cost: GL timer queries or the CPU clock.
#include "app/render/frame_cost_timer.h"

// Times one frame's drawing between begin and end and hands the results out through collect, each
// with the level and window that begin was given. With timer queries the frames go round a ring:
// end marks a slot in flight and moves on, and collect frees slots from the oldest. On the CPU
// clock, end puts the cost in the ready list at once.
FrameCostTimer::FrameCostTimer(bool useQueries) {
    if (!useQueries || !(GLEW_VERSION_3_3 || GLEW_ARB_timer_query)) {
        finishes = true;
        return;
    }
    for (auto& query : queries) query = GlName<glkind::Query>::create();
}

bool FrameCostTimer::begin(const RenderLevel& level, glm::ivec2 window) {
    drawing = true;
    if (!usesTimerQueries()) {
        cpuLevel = level;
        cpuWindow = window;
        started = Clock::now();
        return true;
    }
    if (inFlight[next]) {
        drawing = false;
        return false;
    }
    levels[next] = level;
    windows[next] = window;
    glBeginQuery(GL_TIME_ELAPSED, queries[next]);
    return true;
}

void FrameCostTimer::end() {
    // After a begin that returned false no query is open, and ending one would be a GL error.
    if (!drawing) return;
    drawing = false;
    if (!usesTimerQueries()) {
        if (finishes) glFinish();
        ready.push_back(
            {cpuLevel, cpuWindow, std::chrono::duration<double>(Clock::now() - started).count()});
        return;
    }
    glEndQuery(GL_TIME_ELAPSED);
    inFlight[next] = true;
    next = (next + 1) % ring;
}

std::vector<FrameCostTimer::Cost> FrameCostTimer::collect() {
    while (usesTimerQueries() && inFlight[oldest]) {
        GLint available = 0;
        glGetQueryObjectiv(queries[oldest], GL_QUERY_RESULT_AVAILABLE, &available);
        // Slots are read in ring order, so one unfinished query holds back the later ones and
        // costs stay oldest first.
        if (!available) break;
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(queries[oldest], GL_QUERY_RESULT, &nanoseconds);
        ready.push_back({levels[oldest], windows[oldest], double(nanoseconds) * 1e-9});
        inFlight[oldest] = false;
        oldest = (oldest + 1) % ring;
    }
    std::vector<Cost> out;
    out.swap(ready);
    return out;
}
