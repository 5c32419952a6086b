/*
 * Writes test tones, runs a sound scenario in a forked child, and turns what the child leaves
 * behind into values a test can measure. Parent and child share only files in the test's directory
 * and the exit status: the OpenAL settings go in, the mix and the printed text come out. mark()
 * prints lines timed by the device's clock, which runScenario() parses into the marks that at()
 * looks up, and those times serve as window limits for rms(). waitForMix() and mark() need the
 * scenario to have opened the device and made a context current first.
 */
#include "sound_capture.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace soundtest {

void writeTone(const std::string& path, double seconds, int channels, double amplitude,
               double frequency, double rightAmplitude) {
    const int rate = 44100;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failure here leaves only this function, so the calling test goes on without the file.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const double right = rightAmplitude < 0.0 ? amplitude : rightAmplitude;
    const auto frames = static_cast<long>(seconds * rate);
    std::vector<float> samples;
    for (long i = 0; i < frames; ++i) {
        const double wave = std::sin(2.0 * M_PI * frequency * i / rate);
        samples.push_back(static_cast<float>(amplitude * wave));
        if (channels == 2) samples.push_back(static_cast<float>(right * wave));
    }
    // The length counts frames, not samples: half a second of stereo is 22050 frames but 44100
    // floats.
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
}

// The window is cut to the recording, with `to` exclusive. At 44100 Hz, 1.0 to 1.5 covers samples
// 44100 to 66149. A steady sine of amplitude 0.25 measures about 0.177, its amplitude divided by
// the square root of two.
double Recording::rms(bool rightChannel, double from, double to) const {
    const std::vector<float>& channel = rightChannel ? right : left;
    const auto begin = static_cast<std::size_t>(std::max(0.0, from * rate));
    const auto end = std::min(channel.size(), static_cast<std::size_t>(to * rate));
    // Avoids dividing by zero. A window past the end, or an empty recording, therefore measures
    // the same as silence.
    if (begin >= end) return 0.0;
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(channel[i]) * channel[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

namespace {

// A missing, unreadable or non-stereo file gives an empty Recording with rate 0, not a test
// failure.
Recording readRecording(const std::string& path) {
    Recording recording;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr || info.channels != 2) {
        if (file != nullptr) sf_close(file);
        return recording;
    }
    recording.rate = info.samplerate;
    std::vector<float> block(2 * 4096);
    sf_count_t got;
    // Reads until the library returns nothing, so the frame count in the header is not relied on.
    while ((got = sf_readf_float(file, block.data(), 4096)) > 0) {
        for (sf_count_t i = 0; i < got; ++i) {
            recording.left.push_back(block[2 * i]);
            recording.right.push_back(block[2 * i + 1]);
        }
    }
    sf_close(file);
    return recording;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ScenarioResult runScenario(const test::TempDir& dir, Output output,
                           const std::function<void()>& scenario) {
    const std::string wavePath = dir.file("mix.wav");
    const std::string configPath = dir.file("alsoft.conf");
    const std::string outputPath = dir.file("output.txt");
    // Without this, a scenario that writes no WAV would be measured by the mix of an earlier run
    // in the same directory.
    std::remove(wavePath.c_str());
    {
        // The enclosing block closes the stream, so the settings are on disk before the fork.
        std::ofstream config(configPath);
        // Plain stereo panning without HRTF, no limiter or dither, so levels can be compared.
        config << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = float32\n"
                  "frequency = 44100\nhrtf = false\nstereo-mode = speakers\n"
                  "stereo-encoding = panpot\noutput-limiter = false\ndither = false\n"
                  "[wave]\nfile = "
               << (output == Output::wave ? wavePath : std::string()) << "\n";
    }

    // The child inherits a copy of unflushed text and would print it again into its own output.
    std::cout.flush();
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Both streams share one open file and its write position, so their lines follow each
        // other instead of overwriting.
        dup2(out, 1);
        dup2(out, 2);
        close(out);
        // Set in the child alone, before the scenario can open the device, so the parent's
        // environment stays as it was.
        setenv("ALSOFT_CONF", configPath.c_str(), 1);
        setenv("ALSOFT_LOGLEVEL", "1", 1);
        scenario();
        // Writes out buffered text before the exit handlers run, so it survives a crash in them.
        std::fflush(nullptr);
        // Also keeps the child from returning into the test run it was forked from.
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
    }

    ScenarioResult result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            // Waits for the killed child to be gone, so it is reaped and no longer writes to the
            // files read below.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!result.timedOut && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    result.output = readText(outputPath);
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string tag, name;
        double seconds = 0.0;
        // "@mark loud 1.25" sets marks["loud"] to 1.25. A name must be a single word, since with
        // two the second fails to parse as the time and the line is skipped. A repeated name keeps
        // its last time.
        if (words >> tag >> name >> seconds && tag == "@mark") result.marks[name] = seconds;
    }
    // Must follow the child's end, as the WAV is still growing while the device is open.
    result.recording = readRecording(wavePath);
    return result;
}

double ScenarioResult::at(const std::string& name) const {
    const auto found = marks.find(name);
    if (found == marks.end()) {
        // Marks the test as failed without stopping it, so the caller goes on with 0.0.
        ADD_FAILURE() << "the scenario set no mark \"" << name << "\"\n" << output;
        return 0.0;
    }
    return found->second;
}

namespace {

// Seconds of audio the device has mixed since it opened (its ALC_SOFT_device_clock).
double mixedSeconds() {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context != nullptr ? alcGetContextsDevice(context) : nullptr;
    if (device == nullptr) {
        ADD_FAILURE() << "the device is not open yet";
        return 0.0;
    }
    static const auto getInteger64 =
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    if (getInteger64 == nullptr) {
        ADD_FAILURE() << "no ALC_SOFT_device_clock";
        return 0.0;
    }
    ALCint64SOFT clock = 0;
    getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &clock);
    // The clock counts nanoseconds: 1,500,000,000 becomes 1.5.
    return static_cast<double>(clock) * 1e-9;
}

}  // namespace

void waitForMix(double seconds) {
    // The target is fixed once: at 2.0 seconds mixed, waiting 0.5 ends at the first reading of 2.5
    // or more.
    const double until = mixedSeconds() + seconds;
    while (mixedSeconds() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void mark(const std::string& name) {
    // std::endl flushes, so the mark reaches the output file even if the scenario crashes
    // afterwards.
    std::cout << "@mark " << name << " " << mixedSeconds() << std::endl;
}

}  // namespace soundtest
