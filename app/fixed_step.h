// The fixed-step simulation clock: the frame update adds each frame's measured length and runs as
// many whole steps as have gathered, so the player, the platforms and the flames move the same
// at any frame rate. A long stall is capped: at most `maxSteps` steps run in one frame and the
// rest of the backlog is dropped, so the game slows down instead of spiralling into ever longer
// frames.
//
// Drawing stands between the last two steps: what is left in the accumulator, as a fraction of a
// step (`alpha`), says how far past the previous step the frame's moment lies, and the moving
// things are drawn that far from their state after the previous step towards their state after
// the latest one. The picture therefore trails the simulation by less than one step and moves as
// evenly as the frames come, whatever the display's rate.
#pragma once

class FixedStep {
public:
    FixedStep(double stepLength, int maxSteps) : stepLength(stepLength), maxSteps(maxSteps) {}

    // Adds a frame `frameSeconds` long (negative or non-finite counts as 0) and returns the
    // number of whole steps to run now, at most `maxSteps`. Past the cap only the fraction of a
    // step stays in the accumulator.
    int take(double frameSeconds);
    // The accumulator as a fraction of a step, within 0 … 1: 0 draws the state after the previous
    // step, 1 the state after the latest one.
    float alpha() const;

    double stepLength;
    int maxSteps;
    double accumulator = 0.0;  // seconds gathered, not yet stepped
};

// The game's fixed step, in the precision of the frame clock, so frames of a step's length take
// one step each; the physics world and the player are handed it as a float, which is the world's
// own step exactly. And the cap of steps in one frame: at most one second of game time per
// frame, so a stalled frame slows the game down.
inline constexpr double simulationStepLength = 1.0 / 60.0;
inline constexpr int maxStepsPerFrame = 60;
