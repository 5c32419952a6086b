// The fixed-step simulation clock: whole steps from measured frame lengths.
#include "app/fixed_step.h"

#include <algorithm>
#include <cmath>

int FixedStep::take(double frameSeconds) {
    if (std::isfinite(frameSeconds) && frameSeconds > 0.0) accumulator += frameSeconds;
    const double whole = std::floor(accumulator / stepLength);
    accumulator -= whole * stepLength;
    if (whole > maxSteps) return maxSteps;
    return static_cast<int>(whole);
}

float FixedStep::alpha() const {
    // The division can round a remainder a hair below 0 or up to a whole step.
    return static_cast<float>(std::clamp(accumulator / stepLength, 0.0, 1.0));
}
