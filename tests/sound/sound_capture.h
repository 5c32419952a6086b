// Test helpers for the sound layer: tone files written with libsndfile, and a scenario runner that
// plays sounds in a fresh child process whose OpenAL device is the `wave` backend, so the real mix
// lands in a WAV file that the test then measures.
//
// The OpenAL device is process-wide and opens once, so every scenario runs in a forked child with
// its own ALSOFT_CONF. The child's standard output is kept for the test; gtest checks made inside
// the scenario fail the child's exit status, which the parent reports with that output.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/process.h"

namespace soundtest {

// Writes a sine tone as 16-bit PCM WAV. With two channels, `rightAmplitude` < 0 copies the left
// amplitude; 0 leaves the right channel silent.
void writeTone(const std::string& path, double seconds, int channels = 1, double amplitude = 0.25,
               double frequency = 440.0, double rightAmplitude = -1.0);

// The stereo mix OpenAL wrote, as floats.
struct Recording {
    int rate = 0;
    std::vector<float> left;
    std::vector<float> right;

    // Root mean square of one channel between two times (seconds from the device opening).
    double rms(bool rightChannel, double from, double to) const;
    double leftRms(double from, double to) const { return rms(false, from, to); }
    double rightRms(double from, double to) const { return rms(true, from, to); }
    double seconds() const { return rate > 0 ? static_cast<double>(left.size()) / rate : 0.0; }
};

struct ScenarioResult {
    int exitStatus = -1;  // 0: ended normally with no failed check; -1: crashed or timed out
    bool timedOut = false;
    std::string output;   // what the child printed
    Recording recording;  // empty when no WAV was written
    std::map<std::string, double> marks;

    // Where in the recording the scenario set a mark; fails the test if it never did.
    double at(const std::string& mark) const;
};

enum class Output { wave, noDevice };

// Runs `scenario` in a child process. With Output::wave the OpenAL device writes the mix to a
// WAV file; with Output::noDevice the only allowed driver cannot open. The child ends through
// std::exit, so the sound layer's own shut-down runs as it does when the game quits.
ScenarioResult runScenario(const test::TempDir& dir, Output output,
                           const std::function<void()>& scenario);

// Inside a scenario: lets the device mix this many seconds of audio, however long that takes on
// a busy machine. Changes made after it never land in audio mixed before it, which is what keeps
// the windows between marks clean.
void waitForMix(double seconds);

// Called inside a scenario right after a change: notes how much audio the device has mixed so far,
// which is where the change takes effect in the recording (within a mixing period or two). Marks
// and the device's own clock, not the wall clock, place the measuring windows.
void mark(const std::string& name);

}  // namespace soundtest
