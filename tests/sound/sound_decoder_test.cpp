// The decoder on small files made here: channel handling, looping, ends, failures and MP3.
#include "sound/sound_decoder.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>

#include "sound_capture.h"
#include "support/process.h"

namespace {

// Writes 16-bit frames given as interleaved samples.
void writeSamples(const std::string& path, int channels, const std::vector<int16_t>& samples) {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(file);
}

std::vector<int16_t> repeat(std::vector<int16_t> frame, int count) {
    std::vector<int16_t> samples;
    for (int i = 0; i < count; ++i) samples.insert(samples.end(), frame.begin(), frame.end());
    return samples;
}

}  // namespace

// Catches: stereo kept for 3D (OpenAL would not place it), channels summed instead of averaged
// (clipping), stereo collapsed for 2D, and files wider than stereo handed to OpenAL as they are.
TEST(SoundDecoder, MixesDownOnlyWhereNeeded) {
    test::TempDir dir;
    writeSamples(dir.file("mono.wav"), 1, repeat({1000}, 10));
    writeSamples(dir.file("stereo.wav"), 2, repeat({1000, 3000}, 10));
    writeSamples(dir.file("loud.wav"), 2, repeat({30000, 30000}, 10));
    writeSamples(dir.file("quad.wav"), 4, repeat({100, 200, 300, 400}, 10));
    struct Case {
        const char* file;
        bool mono;
        int channels;
        std::vector<int16_t> firstFrame;
    };
    const Case cases[] = {
        {"mono.wav", false, 1, {1000}},         {"mono.wav", true, 1, {1000}},
        {"stereo.wav", false, 2, {1000, 3000}}, {"stereo.wav", true, 1, {2000}},
        {"loud.wav", true, 1, {30000}},         {"quad.wav", false, 1, {250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.mono ? " as mono" : " as is"));
        SoundDecoder decoder;
        ASSERT_TRUE(decoder.open(dir.file(c.file), c.mono)) << decoder.errorMessage();
        EXPECT_EQ(decoder.channels(), c.channels);
        EXPECT_EQ(decoder.sampleRate(), 8000);
        const std::vector<int16_t> samples = decoder.readAll();
        ASSERT_EQ(samples.size(), 10u * c.channels);
        EXPECT_EQ(std::vector<int16_t>(samples.begin(), samples.begin() + c.channels),
                  c.firstFrame);
    }
}

// Catches: a looped read that stops at the end of the file or skips/repeats samples at the seam,
// and a looped read of an empty file that never returns.
TEST(SoundDecoder, LoopedReadsWrapExactlyAndEmptyFilesEnd) {
    test::TempDir dir;
    std::vector<int16_t> ramp(100);
    std::iota(ramp.begin(), ramp.end(), 0);
    writeSamples(dir.file("ramp.wav"), 1, ramp);
    writeSamples(dir.file("empty.wav"), 1, {});

    SoundDecoder looped;
    ASSERT_TRUE(looped.open(dir.file("ramp.wav"), false));
    std::vector<int16_t> samples;
    EXPECT_EQ(looped.read(samples, 250, true), 250u);
    ASSERT_EQ(samples.size(), 250u);
    for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(samples[i], i % 100) << i;

    SoundDecoder once;
    ASSERT_TRUE(once.open(dir.file("ramp.wav"), false));
    samples.clear();
    EXPECT_EQ(once.read(samples, 250, false), 100u);
    EXPECT_EQ(once.read(samples, 250, false), 0u) << "a finished file stays finished";

    SoundDecoder empty;
    ASSERT_TRUE(empty.open(dir.file("empty.wav"), false));
    samples.clear();
    EXPECT_EQ(empty.read(samples, 250, true), 0u);
    EXPECT_TRUE(samples.empty());
}

// Catches: a file that cannot be read taken for one that can, and a header claiming 2 GHz, whose
// quarter-second stream pieces would need gigabytes.
TEST(SoundDecoder, ReportsFilesItCannotOpen) {
    test::TempDir dir;
    dir.write("text.wav", "this is not a sound file, only some words in a file named .wav");
    // A valid 16-bit mono WAV of 100 silent frames, its header saying 2,000,000,000 Hz.
    const auto le = [](std::uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
        return s;
    };
    const std::uint32_t rate = 2000000000u;
    dir.write("fast.wav", "RIFF" + le(36 + 200, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                              le(rate, 4) + le(rate * 2u, 4) + le(2, 2) + le(16, 2) + "data" +
                              le(200, 4) + std::string(200, '\0'));
    // A pipe's open waited for a writer (the game stopped at its first sound); /dev/zero is no
    // file either.
    ASSERT_EQ(mkfifo(dir.file("pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.file("zero.wav").c_str()), 0);
    for (const std::string& path :
         {dir.file("missing.wav"), dir.file("text.wav"), dir.file("fast.wav"), dir.file("pipe.wav"),
          dir.file("zero.wav")}) {
        SoundDecoder decoder;
        EXPECT_FALSE(decoder.open(path, false)) << path;
        EXPECT_FALSE(decoder.isOpen());
        EXPECT_FALSE(decoder.errorMessage().empty()) << path;
        std::vector<int16_t> samples;
        EXPECT_EQ(decoder.read(samples, 100, true), 0u) << "reading a failed file is harmless";
    }
}

// Catches: MP3 unsupported, or read by its header's estimated frame count instead of until the
// decoder ends (too short, or padded with garbage).
TEST(SoundDecoder, ReadsMp3UntilTheDecoderEnds) {
    test::TempDir dir;
    soundtest::writeTone(dir.file("tone.wav"), 1.0, 2);
    const std::string mp3 = dir.file("tone.mp3");
    ASSERT_EQ(std::system(("sox -q " + dir.file("tone.wav") + " " + mp3).c_str()), 0);
    SoundDecoder decoder;
    ASSERT_TRUE(decoder.open(mp3, true)) << decoder.errorMessage();
    EXPECT_EQ(decoder.sampleRate(), 44100);
    EXPECT_NEAR(decoder.estimatedSeconds(), 1.0, 0.1);
    const std::vector<int16_t> samples = decoder.readAll();
    // MP3 adds up to a frame or two of padding (1152 samples each) around the tone.
    EXPECT_NEAR(static_cast<double>(samples.size()), 44100.0, 2.0 * 1152.0);
    const auto peak = std::abs(*std::max_element(samples.begin(), samples.end()));
    EXPECT_NEAR(peak, 0.25 * 32767, 0.03 * 32767) << "the decoded tone keeps its level";
}
