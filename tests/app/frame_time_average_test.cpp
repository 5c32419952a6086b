// The culling panel's frame time: the mean of the frames that ended within the last second.
#include "app/frame_time_average.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

std::vector<double> repeated(double duration, int count) {
    // Parentheses select the count-and-value constructor; braces would select the initializer-list
    // one.
    return std::vector<double>(static_cast<std::size_t>(count), duration);
}

// Takes `a` by value, so the append works on a copy; the frames of `a` come first and are the
// older ones.
std::vector<double> joined(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FrameTimeAverage, MeanOfTheFramesOfTheLastSecond) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* fault;
        std::vector<double> durations;
        double average;
    };
    // A frame's age is the sum of the durations after it. For 0.5, 0.5, 0.5, 0.1 the ages are 1.1,
    // 0.6, 0.1 and 0, so the first drops out and the mean is 1.1 / 3.
    const Case cases[] = {
        {"no frame yet gives 0", {}, 0.0},
        {"the first frame's zero duration is no measurement", {0.0, 0.02}, 0.02},
        {"steady 60 fps", repeated(1.0 / 60.0, 200), 1.0 / 60.0},
        {"frames that ended more than a second before the latest are out",
         joined(repeated(1.0 / 60.0, 60), repeated(0.25, 5)), 0.25},
        {"a frame that ended less than a second before the latest counts",
         {0.5, 0.5, 0.5, 0.1},
         1.1 / 3.0},
        {"a frame longer than a second shows as itself", joined(repeated(0.1, 10), {2.0}), 2.0},
        {"negative and non-finite durations are skipped", {0.03, -1.0, nan, inf, 0.05}, 0.04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A fresh object per case, so no earlier case's frames enter the mean.
        FrameTimeAverage average;
        for (double duration : c.durations) average.add(duration);
        EXPECT_NEAR(average.average(), c.average, 1e-12);
    }
}

}  // namespace
