// The culling panel's average frame time over the last second.
#include "app/frame_time_average.h"

#include <cmath>

namespace {

constexpr double window = 1.0;  // seconds

}  // namespace

void FrameTimeAverage::add(double duration) {
    if (!std::isfinite(duration) || duration <= 0.0) return;
    durations.push_back(duration);
    total += duration;
    // The oldest frame ended `total - oldest` seconds before the newest one ended.
    while (durations.size() > 1 && total - durations.front() >= window) {
        total -= durations.front();
        durations.pop_front();
    }
}

double FrameTimeAverage::average() const {
    return durations.empty() ? 0.0 : total / static_cast<double>(durations.size());
}
