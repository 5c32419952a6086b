#include "app/fixed_step.h"

#include <cmath>

int FixedStep::take(double frameSeconds) {
    if (std::isfinite(frameSeconds) && frameSeconds > 0.0) accumulator += frameSeconds;
    const double whole = std::floor(accumulator / stepLength);
    accumulator -= whole * stepLength;
    if (whole > maxSteps) return maxSteps;
    return static_cast<int>(whole);
}
