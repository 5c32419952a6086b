// What the engines make audible, measured on the real OpenAL Soft mix (wave backend). Each
// scenario runs in its own child process with a fresh device. Time in a scenario is the device's
// mixing clock: the scenario waits for audio to be mixed rather than for the wall clock, and marks
// right after each change place the measuring windows, so a busy machine slows a test down but
// does not move its windows. A window starts a little after its mark, past the mixing period in
// which the change lands.
#include "sound/sound_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "sound_capture.h"

using soundtest::mark;
using soundtest::Output;
using soundtest::Recording;
using soundtest::runScenario;
using soundtest::ScenarioResult;
using soundtest::waitForMix;
using soundtest::writeTone;

namespace {

// A scenario must end normally, without a failed check inside it, and leave a recording.
void expectRan(const ScenarioResult& result, bool recorded = true) {
    EXPECT_FALSE(result.timedOut) << "the child hung (shut-down?)\n" << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    if (recorded) {
        EXPECT_GT(result.recording.seconds(), 0.3) << result.output;
    }
}

int countLines(const std::string& text, const std::string& needle) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(needle) != std::string::npos) ++count;
    }
    return count;
}

constexpr double settle = 0.06;   // from a mark to the first sample surely changed
constexpr double audible = 0.02;  // a tone of amplitude 0.25 at full volume measures about 0.1
constexpr double silent = 0.001;

}  // namespace

// Catches: 2D sounds placed in the world (they would pan or fade when the listener turns or
// moves), and a stereo 2D file mixed down (its left-only channel would reach the right speaker).
TEST(SoundEngine, TwoDSoundsAreCentredKeepTheirChannelsAndIgnoreTheListener) {
    test::TempDir dir;
    const std::string mono = dir.file("mono.wav");
    const std::string leftOnly = dir.file("left.wav");
    writeTone(mono, 1.0);
    writeTone(leftOnly, 0.6, 2, 0.25, 440.0, 0.0);
    const auto result = runScenario(dir, Output::wave, [&] {
        musicSoundEngine.play2D(mono);
        mark("start");
        waitForMix(0.3);
        musicSoundEngine.setListenerPosition(glm::vec3(20.0f, 0.0f, 0.0f),
                                             glm::vec3(0.0f, 0.0f, 1.0f));
        mark("turned");
        waitForMix(0.8);
        musicSoundEngine.play2D(leftOnly);
        mark("stereo");
        waitForMix(0.5);
    });
    expectRan(result);
    const Recording& mix = result.recording;
    const double start = result.at("start");
    const double turned = result.at("turned");
    const double stereo = result.at("stereo");
    const double before = mix.leftRms(start + settle, turned);
    EXPECT_GT(before, audible);
    EXPECT_NEAR(mix.rightRms(start + settle, turned), before, 0.02 * before)
        << "a 2D sound is centred";
    EXPECT_NEAR(mix.leftRms(turned + settle, turned + 0.3), before, 0.02 * before)
        << "turned listener";
    EXPECT_NEAR(mix.rightRms(turned + settle, turned + 0.3), before, 0.02 * before)
        << "turned listener";
    EXPECT_GT(mix.leftRms(stereo + settle, stereo + 0.4), audible);
    EXPECT_LT(mix.rightRms(stereo + settle, stereo + 0.4), silent)
        << "the stereo file's silent right channel";
}

// Catches: a wrong listener basis (sides swapped), listener turns not applied to playing sounds,
// a stereo file played in 3D without the mix-down (OpenAL would not place it at all), and
// setPosition not moving a playing sound.
TEST(SoundEngine, ThreeDSoundsAreHeardFromTheirSideOfTheListener) {
    test::TempDir dir;
    const std::string leftOnly = dir.file("left.wav");
    writeTone(leftOnly, 0.5, 2, 0.25, 440.0, 0.0);
    const auto result = runScenario(dir, Output::wave, [&] {
        auto sound =
            torchSoundEngine.play3D(leftOnly, glm::vec3(3.0f, 0.0f, 0.0f), true, false, true);
        ASSERT_NE(sound, nullptr);
        mark("start");
        waitForMix(0.4);
        torchSoundEngine.setListenerPosition(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
        mark("turned");
        waitForMix(0.4);
        sound->setPosition(glm::vec3(-3.0f, 0.0f, 0.0f));
        mark("moved");
        waitForMix(0.4);
        mark("end");
    });
    expectRan(result);
    const Recording& mix = result.recording;
    struct Window {
        const char* from;
        const char* to;
        bool onTheRight;
        const char* what;
    };
    const Window windows[] = {{"start", "turned", true, "listener looks along -z, sound at +x"},
                              {"turned", "moved", false, "listener turned round to +z"},
                              {"moved", "end", true, "sound moved to -x"}};
    for (const Window& window : windows) {
        const double from = result.at(window.from) + settle;
        const double to = result.at(window.to);
        const double left = mix.leftRms(from, to);
        const double right = mix.rightRms(from, to);
        EXPECT_GT(std::max(left, right), audible) << window.what;
        if (window.onTheRight) {
            EXPECT_GT(right, 4.0 * left) << window.what;
        } else {
            EXPECT_GT(left, 4.0 * right) << window.what;
        }
    }
}

// Catches: minimum distance not used as the reference distance, or not applied to a playing
// sound; no distance attenuation; full volume not reached inside the minimum distance.
TEST(SoundEngine, MinimumDistanceSetsHowLoudADistantSoundIs) {
    test::TempDir dir;
    const std::string tone = dir.file("tone.wav");
    writeTone(tone, 0.5);
    const auto result = runScenario(dir, Output::wave, [&] {
        auto sound = torchSoundEngine.play3D(tone, glm::vec3(0.0f, 0.0f, -8.0f), true, false, true);
        ASSERT_NE(sound, nullptr);
        EXPECT_FLOAT_EQ(sound->getMinDistance(), 1.0f);
        mark("start");
        waitForMix(0.4);
        sound->setMinDistance(4.0f);
        mark("min4");
        waitForMix(0.4);
        sound->setMinDistance(10.0f);
        mark("min10");
        waitForMix(0.4);
        mark("end");
    });
    expectRan(result);
    const Recording& mix = result.recording;
    const auto level = [&](const char* from, const char* to) {
        return mix.leftRms(result.at(from) + settle, result.at(to));
    };
    const double far = level("start", "min4");  // 8 units away, minimum distance 1: 1/8
    EXPECT_GT(far, silent);
    EXPECT_NEAR(level("min4", "min10") / far, 4.0, 0.2) << "minimum distance 4: 4/8";
    EXPECT_NEAR(level("min10", "end") / far, 8.0, 0.4) << "within the minimum distance: full";
}

// Catches: master volume applied in the wrong scale, not applied to playing or to later sounds,
// shared between engines, or replaced (not multiplied) by a sound's own volume.
TEST(SoundEngine, MasterVolumeScalesOnlyItsOwnEngine) {
    test::TempDir dir;
    const std::string tone = dir.file("tone.wav");
    writeTone(tone, 0.5);
    const auto result = runScenario(dir, Output::wave, [&] {
        musicSoundEngine.play2D(tone, true);
        mark("start");
        waitForMix(0.4);
        playerSoundEngine.setSoundVolume(0.5f);
        mark("otherEngine");
        waitForMix(0.4);
        musicSoundEngine.setSoundVolume(0.5f);
        mark("half");
        waitForMix(0.4);
        musicSoundEngine.stopAllSounds();
        auto later = musicSoundEngine.play2D(tone, true, false, true);
        ASSERT_NE(later, nullptr);
        mark("later");
        waitForMix(0.4);
        later->setVolume(0.5f);
        mark("ownVolume");
        waitForMix(0.4);
        mark("end");
    });
    expectRan(result);
    const Recording& mix = result.recording;
    const auto level = [&](const char* from, const char* to) {
        return mix.leftRms(result.at(from) + settle, result.at(to));
    };
    const double full = level("start", "otherEngine");
    EXPECT_GT(full, audible);
    EXPECT_NEAR(level("otherEngine", "half"), full, 0.02 * full) << "another engine's volume";
    EXPECT_NEAR(level("half", "later"), 0.5 * full, 0.02 * full) << "playing sound at 0.5";
    EXPECT_NEAR(level("later", "ownVolume"), 0.5 * full, 0.02 * full) << "later sound at 0.5";
    EXPECT_NEAR(level("ownVolume", "end"), 0.25 * full, 0.02 * full) << "its own volume times 0.5";
}

// Catches: isCurrentlyPlaying stuck true (steps would never repeat) or false while a sound plays
// (steps would overlap), looping not honoured, handles not reflecting the end or a stop, a
// paused start that plays anyway.
TEST(SoundEngine, PlayingStateFollowsTheSound) {
    test::TempDir dir;
    const std::string tone = dir.file("tone.wav");
    writeTone(tone, 0.5);
    const auto result = runScenario(dir, Output::wave, [&] {
        EXPECT_EQ(playerSoundEngine.play2D(tone), nullptr) << "no handle unless asked for";
        mark("oneShot");
        EXPECT_TRUE(playerSoundEngine.isCurrentlyPlaying(tone));
        EXPECT_FALSE(musicSoundEngine.isCurrentlyPlaying(tone)) << "other engine";
        EXPECT_FALSE(playerSoundEngine.isCurrentlyPlaying(dir.file("other.wav")));
        waitForMix(0.1);
        EXPECT_TRUE(playerSoundEngine.isCurrentlyPlaying(tone));
        waitForMix(0.8);
        EXPECT_FALSE(playerSoundEngine.isCurrentlyPlaying(tone));

        auto looped = playerSoundEngine.play2D(tone, true, false, true);
        ASSERT_NE(looped, nullptr);
        mark("looped");
        waitForMix(1.2);  // more than twice its length
        EXPECT_TRUE(playerSoundEngine.isCurrentlyPlaying(tone));
        EXPECT_FALSE(looped->isFinished());
        looped->stop();
        mark("stopped");
        EXPECT_TRUE(looped->isFinished());
        EXPECT_FALSE(playerSoundEngine.isCurrentlyPlaying(tone));

        auto paused = playerSoundEngine.play2D(tone, false, true, true);
        ASSERT_NE(paused, nullptr);
        waitForMix(0.3);
        EXPECT_TRUE(paused->getIsPaused());
        EXPECT_FALSE(paused->isFinished());
        EXPECT_TRUE(playerSoundEngine.isCurrentlyPlaying(tone)) << "paused still counts";
        paused->setIsPaused(false);
        mark("resumed");
        waitForMix(0.9);
        EXPECT_TRUE(paused->isFinished());
        EXPECT_FALSE(playerSoundEngine.isCurrentlyPlaying(tone));
    });
    expectRan(result);
    const Recording& mix = result.recording;
    const double oneShot = result.at("oneShot");
    const double looped = result.at("looped");
    const double stopped = result.at("stopped");
    const double resumed = result.at("resumed");
    EXPECT_GT(mix.leftRms(oneShot + settle, oneShot + 0.4), audible) << "one-shot";
    EXPECT_LT(mix.leftRms(oneShot + 0.5 + settle, looped), silent) << "one-shot ended";
    EXPECT_GT(mix.leftRms(looped + 0.5 + settle, stopped), audible) << "looped, past its end";
    EXPECT_LT(mix.leftRms(stopped + settle, resumed), silent) << "stopped; then started paused";
    EXPECT_GT(mix.leftRms(resumed + settle, resumed + 0.4), audible) << "resumed";
}

// Catches: a stream that plays only its first buffers (gaps or silence once they are used), a
// looped stream that stops at the end of the file, and a stream that never reports its end.
TEST(SoundEngine, LongFilesStreamWithoutGapsAndLoop) {
    test::TempDir dir;
    const std::string tone = dir.file("long.wav");
    writeTone(tone, 0.7);
    const auto result = runScenario(dir, Output::wave, [&] {
        // Every file over 0.5 s streams on these engines, so a short file shows the refills.
        musicSoundEngine.setStreamingThreshold(0.5f);
        playerSoundEngine.setStreamingThreshold(0.5f);
        auto music = musicSoundEngine.play2D(tone, true, false, true);
        ASSERT_NE(music, nullptr);
        playerSoundEngine.play2D(tone);
        waitForMix(1.2);
        EXPECT_FALSE(playerSoundEngine.isCurrentlyPlaying(tone)) << "the stream ended";
        playerSoundEngine.setSoundVolume(0.0f);  // leaves the looped music alone in the mix
        mark("musicAlone");
        waitForMix(1.1);
        EXPECT_TRUE(musicSoundEngine.isCurrentlyPlaying(tone));
        mark("end");
    });
    expectRan(result);
    const Recording& mix = result.recording;
    double quietest = 1.0;
    double loudest = 0.0;
    for (double t = result.at("musicAlone") + settle; t + 0.05 < result.at("end"); t += 0.05) {
        quietest = std::min(quietest, mix.leftRms(t, t + 0.05));
        loudest = std::max(loudest, mix.leftRms(t, t + 0.05));
    }
    EXPECT_GT(quietest, audible) << "a gap in the looped stream (over a pass of the file)";
    EXPECT_GT(quietest, 0.9 * loudest);
}

// Catches: MP3 not decoded, cut short or never ending because its estimated frame count was
// trusted, whether the file is decoded whole or streamed (as the music is).
TEST(SoundEngine, PlaysMp3FilesWholeAndStreamed) {
    test::TempDir dir;
    const std::string wav = dir.file("tone.wav");
    const std::string mp3 = dir.file("tone.mp3");
    writeTone(wav, 0.8, 2);
    ASSERT_EQ(std::system(("sox -q " + wav + " " + mp3).c_str()), 0) << "sox with MP3 support";
    for (const float streamingThreshold : {100.0f, 0.1f}) {
        SCOPED_TRACE(streamingThreshold > 1.0f ? "decoded whole" : "streamed");
        const auto result = runScenario(dir, Output::wave, [&] {
            musicSoundEngine.setStreamingThreshold(streamingThreshold);
            musicSoundEngine.play2D(mp3);
            mark("start");
            waitForMix(0.4);
            EXPECT_TRUE(musicSoundEngine.isCurrentlyPlaying(mp3));
            waitForMix(0.9);
            EXPECT_FALSE(musicSoundEngine.isCurrentlyPlaying(mp3));
            mark("end");
        });
        expectRan(result);
        const double start = result.at("start");
        EXPECT_GT(result.recording.leftRms(start + settle, start + 0.75), audible);
        EXPECT_GT(result.recording.rightRms(start + settle, start + 0.75), audible);
        EXPECT_LT(result.recording.leftRms(start + 0.9 + settle, result.at("end")), silent);
    }
}

// Catches: crashes or handles for files that cannot be played, a report that does not name the
// file, one line per frame for a file the game keeps asking for, and an engine left broken
// afterwards.
TEST(SoundEngine, UnplayableFilesAreReportedOnceAndGiveNoHandle) {
    test::TempDir dir;
    const std::string good = dir.file("good.wav");
    const std::string missing = dir.file("missing.wav");
    const std::string garbage = dir.file("garbage.wav");
    const std::string empty = dir.file("empty.wav");
    writeTone(good, 0.3);
    writeTone(empty, 0.0);
    dir.write("garbage.wav", std::string(2000, 'x'));
    const auto result = runScenario(dir, Output::wave, [&] {
        for (int i = 0; i < 3; ++i) {
            for (const std::string& bad : {missing, garbage, empty}) {
                EXPECT_EQ(musicSoundEngine.play2D(bad, false, false, true), nullptr) << bad;
                EXPECT_EQ(torchSoundEngine.play3D(bad, glm::vec3(1.0f), true, false, true), nullptr)
                    << bad;
                EXPECT_FALSE(musicSoundEngine.isCurrentlyPlaying(bad)) << bad;
            }
        }
        EXPECT_NE(musicSoundEngine.play2D(good, false, false, true), nullptr);
        mark("good");
        waitForMix(0.4);
    });
    expectRan(result);
    for (const std::string& bad : {missing, garbage, empty}) {
        EXPECT_EQ(countLines(result.output, "\"" + bad + "\""), 1) << result.output;
    }
    const double goodStart = result.at("good");
    EXPECT_GT(result.recording.leftRms(goodStart + settle, goodStart + 0.25), audible)
        << "the good file still plays";
}

// Catches: a crash, hang or handle when no device opens, and a report per call instead of one.
TEST(SoundEngine, WithoutADeviceEveryCallIsIgnored) {
    test::TempDir dir;
    const std::string tone = dir.file("tone.wav");
    writeTone(tone, 0.3);
    const auto result = runScenario(dir, Output::noDevice, [&] {
        for (SoundEngine* engine : {&torchSoundEngine, &playerSoundEngine, &musicSoundEngine}) {
            engine->setSoundVolume(0.5f);
            engine->setListenerPosition(glm::vec3(1.0f), glm::vec3(0.0f, 0.0f, 1.0f));
            EXPECT_EQ(engine->play2D(tone, true, false, true), nullptr);
            EXPECT_EQ(engine->play3D(tone, glm::vec3(2.0f), true, false, true), nullptr);
            EXPECT_FALSE(engine->isCurrentlyPlaying(tone));
        }
    });
    expectRan(result, false);
    EXPECT_EQ(countLines(result.output, "Sound:"), 1) << result.output;
    EXPECT_EQ(countLines(result.output, "no audio device"), 1) << result.output;
}

// Catches: sources of finished fire-and-forget sounds never given back; after a few hundred plays
// (OpenAL Soft's default limit is 256 sources) every further play would fail.
TEST(SoundEngine, ThousandsOfOneShotsKeepSourcesBounded) {
    test::TempDir dir;
    const std::string blip = dir.file("blip.wav");
    writeTone(blip, 0.02);
    const auto result = runScenario(dir, Output::wave, [&] {
        for (int burst = 0; burst < 30; ++burst) {
            for (int i = 0; i < 100; ++i) playerSoundEngine.play2D(blip);
            waitForMix(0.05);
        }
        auto last = playerSoundEngine.play2D(blip, false, false, true);
        EXPECT_NE(last, nullptr) << "no source left after 3000 plays";
    });
    expectRan(result);
    EXPECT_EQ(countLines(result.output, "Sound:"), 0) << result.output;
}
