// The fixed-step simulation clock: the frame update adds each frame's measured length and runs as
// many whole steps as have gathered, so the player, the platforms and the flames move the same
// at any frame rate. A long stall is capped: at most `maxSteps` steps run in one frame and the
// rest of the backlog is dropped, so the game slows down instead of spiralling into ever longer
// frames. Drawing uses the latest state, without interpolation.
#pragma once

class FixedStep {
public:
    FixedStep(double stepLength, int maxSteps) : stepLength(stepLength), maxSteps(maxSteps) {}

    // Adds a frame `frameSeconds` long (negative or non-finite counts as 0) and returns the
    // number of whole steps to run now, at most `maxSteps`. Past the cap only the fraction of a
    // step stays in the accumulator.
    int take(double frameSeconds);

    double stepLength;
    int maxSteps;
    double accumulator = 0.0;  // seconds gathered, not yet stepped
};
