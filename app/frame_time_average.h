// The average frame time the culling panel shows: frame durations go in one by one, the mean of
// the frames that ended within the last second comes out. Always at least the latest frame
// counts, so a frame longer than a second shows as itself.
#pragma once

#include <deque>

class FrameTimeAverage {
public:
    // Adds the duration of the frame that just ended, in seconds. A duration that is not a
    // positive finite number (the first frame has none yet) measures nothing and is skipped.
    void add(double duration);
    // The mean duration in seconds of the frames that ended within the last second; 0 before
    // the first frame.
    double average() const;

private:
    std::deque<double> durations;  // oldest first
    double total = 0.0;            // sum of `durations`
};
