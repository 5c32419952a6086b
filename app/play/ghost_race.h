// Racing the best run: the run being played is recorded step by step (the eye, the view and
// whether the key is carried) from its first simulation step, a new run starts a new recording
// (an F2 during play is part of the run and leaves it going, app/play/game_flow.h), and the best
// run's ghost is played back at the same step of the new run. Two checkpoints split
// the run, the key taken and the door opened, each kept as the number of steps taken; reaching
// one shows its time and the difference to the best run's for three seconds, and the end screen
// lists both.
//
// A dungeon is played to the end by the game's own player before it is offered
// (level/dungeon_proof.h); until the player has a best run there, that proof's run is the one
// raced: its ghost, its splits and its time, the "proof time".
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/play/ghost_file.h"

struct ProofRun;
// Where the ghost stands in a drawn frame: a sample blended between two steps.
using GhostPose = GhostSample;

// A checkpoint's line: "Key 0:41.20  -0:01.35".
struct SplitNotice {
    std::string text;
    int lead = 0;  // -1 ahead of the best run, +1 behind it, 0 level with it or no best run
};

// One row of the end screen's table: the checkpoint, this run's time, the best run's, and the
// difference ("-" where there is no best run or this run never reached it).
struct SplitRow {
    std::string checkpoint;
    std::string thisRun;
    std::string best;
    std::string difference;
};

// m:ss.cc of `steps` steps of `stepLength` seconds, to the nearest hundredth.
std::string splitTimeText(std::uint32_t steps, double stepLength);
// The difference of two split times as m:ss.cc with its sign always shown ("+0:00.40",
// "-1:03.35"), to the nearest hundredth, and which side it falls on (-1 ahead, +1 behind, 0
// level).
std::string splitDifferenceText(std::uint32_t steps, std::uint32_t bestSteps, double stepLength,
                                int* lead = nullptr);

// The proof's run as a ghost; none when it did not finish or is no whole run (no step, the key
// not taken, more than an hour of steps, a sample that is not finite), as the ghost file's reader
// would refuse it.
std::optional<GhostRun> proofGhost(const ProofRun& proof);

class GhostRace {
public:
    // How long a split line stays on the HUD, in seconds of the frame clock.
    static constexpr double noticeSeconds = 3.0;

    // A new run from its first step: an empty recording; the best run is raced from its start.
    void startRun();
    // The player after one simulation step of the run. A run that passes an hour stops being
    // recorded (one line); it is timed all the same.
    void recordStep(const GhostSample& sample);
    // The key was taken at the frame clock `now`: the first split, counted from the run's first
    // step. A key taken again (it went back at an F2) moves the split to the later take.
    void takeKey(double now);
    // The door opened at `now` after a run of `timeMs` on the run clock: the second split. When
    // `newBest` the run becomes the best run raced from the next start and is returned (for the
    // file), in place of the proof too; a run too long to record returns null, and a new best
    // that cannot be raced leaves no run to race, not the proof.
    std::shared_ptr<const GhostRun> finish(double now, std::int64_t timeMs, bool newBest);
    // The best run to race from the next start (read from the file at start-up); null: none.
    void setBest(std::shared_ptr<const GhostRun> run);
    // The level's proof run to race from the next start, while the player has no best run there:
    // the next new best replaces it, as a best run would be. Null: none.
    void setProof(std::shared_ptr<const GhostRun> run);
    // The run raced in this run is the level's proof (its time the proof time), not a best run.
    bool racingProof() const { return raced != nullptr && racedIsProof; }

    // The best run and the run being played (its steps so far).
    const GhostRun* best() const { return bestRun.get(); }
    const GhostRun& recording() const { return current; }
    // The run raced in this run (the best run or the proof); null: none.
    const GhostRun* racedRun() const { return raced.get(); }
    std::uint32_t stepsTaken() const { return steps; }

    // The ghost in a frame drawn `alpha` of the way from the run's previous step to its latest,
    // blended between the best run's samples at those steps as the drawn camera is; it stands at
    // the best run's last sample once that run is over. None without a best run.
    std::optional<GhostPose> pose(float alpha) const;
    // The split line while it is shown at the frame clock `now`.
    std::optional<SplitNotice> notice(double now) const;
    // The end screen's table: the key, then the door, against the best run raced.
    std::vector<SplitRow> table() const;

private:
    void split(const char* label, std::uint32_t at, std::uint32_t bestAt, double now);

    GhostRun current;
    bool tooLong = false;
    std::uint32_t steps = 0;
    std::shared_ptr<const GhostRun> bestRun;  // raced from the next start
    std::shared_ptr<const GhostRun> raced;    // raced in this run
    bool bestIsProof = false;                 // bestRun is the level's proof
    bool racedIsProof = false;                // raced is the level's proof
    SplitNotice shown;
    double shownUntil = -1.0;
};
