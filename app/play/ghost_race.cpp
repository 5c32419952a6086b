// Recording the run, playing the best run back, and the split times.
#include "app/play/ghost_race.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>
#include <iostream>
#include <utility>

#include "level/dungeon_proof.h"

namespace {

// Both split texts and their difference go through this one rounding to whole hundredths, so they
// agree with each other. 100 steps of 1/60 s are 1.6667 s, which gives 167.
std::int64_t hundredths(std::uint32_t steps, double stepLength) {
    return std::llround(double(steps) * stepLength * 100.0);
}

// The shorter way round from angle `a` to angle `b`, `t` of the way.
float blendAngle(float a, float b, float t) {
    const float full = glm::two_pi<float>();
    // `std::fmod` keeps the sign of `b - a` and leaves less than one full turn, so a single
    // correction below is enough. From 3.0 to -3.0 the turn is -6.0, which becomes about +0.283:
    // the ghost turns through pi instead of spinning back.
    float turn = std::fmod(b - a, full);
    if (turn > glm::pi<float>()) turn -= full;
    if (turn < -glm::pi<float>()) turn += full;
    return a + turn * t;
}

}  // namespace

std::string splitTimeText(std::uint32_t steps, double stepLength) {
    const std::int64_t total = hundredths(steps, stepLength);
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(total / 6000),
                  static_cast<long long>(total / 100 % 60), static_cast<long long>(total % 100));
    return text;
}

std::string splitDifferenceText(std::uint32_t steps, std::uint32_t bestSteps, double stepLength,
                                int* lead) {
    // The rounded times are subtracted, not the steps, so the line matches the two times as
    // printed. Runs that round to the same hundredth are level: `lead` is 0 and the text is
    // "+0:00.00".
    const std::int64_t difference =
        hundredths(steps, stepLength) - hundredths(bestSteps, stepLength);
    if (lead != nullptr) *lead = difference < 0 ? -1 : difference > 0 ? 1 : 0;
    const std::int64_t size = std::llabs(difference);
    char text[40];
    // The digits come from the absolute value, since `/` and `%` on a negative number would put a
    // minus in each field. -135 gives "-0:01.35".
    std::snprintf(text, sizeof text, "%c%lld:%02lld.%02lld", difference < 0 ? '-' : '+',
                  static_cast<long long>(size / 6000), static_cast<long long>(size / 100 % 60),
                  static_cast<long long>(size % 100));
    return text;
}

std::optional<GhostRun> proofGhost(const ProofRun& proof) {
    const std::size_t count = proof.samples.size();
    // The door must open on the last sample and the key be taken at a step from 1 to `count`,
    // because `pose` and the splits treat step k as sample k - 1.
    if (!proof.finished || count == 0 || count > longestGhostSamples || proof.doorStep != count ||
        proof.keyStep == 0 || proof.keyStep > count) {
        return std::nullopt;
    }
    GhostRun run;
    run.stepLength = proof.stepLength;
    run.timeMs = std::llround(proof.seconds() * 1000.0);
    run.keyStep = proof.keyStep;
    run.doorStep = proof.doorStep;
    run.samples.reserve(count);
    for (const ProofSample& s : proof.samples) {
        if (!std::isfinite(s.eye.x) || !std::isfinite(s.eye.y) || !std::isfinite(s.eye.z) ||
            !std::isfinite(s.yaw) || !std::isfinite(s.pitch)) {
            return std::nullopt;
        }
        run.samples.push_back({s.eye, s.yaw, s.pitch, s.keyCarried});
    }
    return run;
}

void GhostRace::startRun() {
    current = GhostRun();
    tooLong = false;
    steps = 0;
    // The rival is fixed here for the whole run. A best run set later, even by `finish`, changes
    // `bestRun` alone, so the splits, the ghost and the end table keep comparing with the run
    // actually raced.
    raced = bestRun;
    racedIsProof = bestIsProof;
    shownUntil = -1.0;
}

void GhostRace::recordStep(const GhostSample& sample) {
    // Counted before the length check, so splits and the ghost's position go on after recording
    // has stopped.
    ++steps;
    if (tooLong) return;
    if (current.samples.size() >= longestGhostSamples) {
        tooLong = true;
        current.samples = {};
        std::cout << "This run is longer than an hour: it is not recorded for the ghost."
                  << std::endl;
        return;
    }
    current.samples.push_back(sample);
}

void GhostRace::split(const char* label, std::uint32_t at, std::uint32_t bestAt, double now) {
    shown.text = std::string(label) + " " + splitTimeText(at, current.stepLength);
    shown.lead = 0;
    if (raced) {
        shown.text += "  " + splitDifferenceText(at, bestAt, current.stepLength, &shown.lead);
    }
    shownUntil = now + noticeSeconds;
}

void GhostRace::takeKey(double now) {
    // Taken from the step counter, not the sample count, which is zero again once a run is too
    // long.
    current.keyStep = steps;
    split("Key", steps, raced ? raced->keyStep : 0, now);
}

std::shared_ptr<const GhostRun> GhostRace::finish(double now, std::int64_t timeMs, bool newBest) {
    current.doorStep = steps;
    current.timeMs = timeMs;
    split("Door", steps, raced ? raced->doorStep : 0, now);
    // A player's best time ends the proof's race, whether or not the run can be replayed.
    if (newBest && bestIsProof) {
        bestRun = nullptr;
        bestIsProof = false;
    }
    // A run with no step in it (the door opened before the first step) has nothing to replay.
    if (!newBest || tooLong || current.samples.empty() || current.keyStep == 0) return nullptr;
    // A copy, because `table` still reads `current` on the end screen until `startRun` clears it.
    bestRun = std::make_shared<const GhostRun>(current);
    bestIsProof = false;
    return bestRun;
}

void GhostRace::setBest(std::shared_ptr<const GhostRun> run) {
    bestRun = std::move(run);
    bestIsProof = false;
}

void GhostRace::setProof(std::shared_ptr<const GhostRun> run) {
    // Tested before the move, which leaves `run` null.
    bestIsProof = run != nullptr;
    bestRun = std::move(run);
}

std::optional<GhostPose> GhostRace::pose(float alpha) const {
    if (!raced || raced->samples.empty()) return std::nullopt;
    const auto last = static_cast<std::uint32_t>(raced->samples.size());
    // Sample k - 1 is the player after step k; the start, before the first step, shows the
    // first sample, and the end of the best run its last.
    const auto after = [&](std::uint32_t k) -> const GhostSample& {
        return raced->samples[std::min(std::max(k, 1u), last) - 1];
    };
    // With `steps` at 5 the blend runs from sample 3 to sample 4. At 0 and 1 both ends are sample
    // 0, so the ghost stands still through the first step; the check for 0 keeps the unsigned
    // subtraction from wrapping round.
    const GhostSample& from = after(steps == 0 ? 0 : steps - 1);
    const GhostSample& to = after(steps);
    const float t = alpha;
    GhostPose pose;
    pose.eye = glm::mix(from.eye, to.eye, t);
    pose.yaw = blendAngle(from.yaw, to.yaw, t);
    pose.pitch = glm::mix(from.pitch, to.pitch, t);
    // A flag cannot be blended, so the key shows as soon as the later step has it.
    pose.keyCarried = to.keyCarried;
    return pose;
}

std::optional<SplitNotice> GhostRace::notice(double now) const {
    if (now >= shownUntil) return std::nullopt;
    return shown;
}

std::vector<SplitRow> GhostRace::table() const {
    const double step = current.stepLength;
    const auto row = [&](const char* name, std::uint32_t at, std::optional<std::uint32_t> best) {
        // Zero steps stand for a checkpoint not reached and print "-".
        SplitRow r{name, at > 0 ? splitTimeText(at, step) : "-",
                   best ? splitTimeText(*best, step) : "-", "-"};
        if (best && at > 0) r.difference = splitDifferenceText(at, *best, step);
        return r;
    };
    std::optional<std::uint32_t> bestKey, bestDoor;
    if (raced) {
        bestKey = raced->keyStep;
        bestDoor = raced->doorStep;
    }
    return {row("Key", current.keyStep, bestKey), row("Door", current.doorStep, bestDoor)};
}
