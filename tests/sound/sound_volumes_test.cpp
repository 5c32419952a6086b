// The player's volumes over the game's own, measured on the real OpenAL Soft mix (wave backend),
// in a child process per scenario as the engine tests do.
#include "sound/sound_volumes.h"

#include <gtest/gtest.h>

#include "sound/sound_engine.h"
#include "sound_capture.h"

using soundtest::mark;
using soundtest::Output;
using soundtest::runScenario;
using soundtest::waitForMix;
using soundtest::writeTone;

namespace {

constexpr double settle = 0.06;
constexpr double audible = 0.005;
constexpr double silent = 0.001;

// Catches: the music volume not halving the amplitude, replacing the game's own music volume
// instead of multiplying it, reaching the effects engines, mute leaving sound on, or unmute not
// restoring the volumes.
TEST(SoundVolumes, MusicHalvesOnTopOfTheGameVolumeAndMuteSilencesEverything) {
    test::TempDir dir;
    const std::string music = dir.file("music.wav");
    const std::string torch = dir.file("torch.wav");
    writeTone(music, 0.5, 1, 0.25, 440.0);
    writeTone(torch, 0.5, 1, 0.25, 440.0);
    const auto result = runScenario(dir, Output::wave, [&] {
        musicSoundEngine.setSoundVolume(0.3f);  // the game's own music volume
        musicSoundEngine.play2D(music, true);
        applySoundVolumes({});
        mark("full");
        waitForMix(0.4);
        applySoundVolumes({1.0f, 0.5f, 1.0f, false});
        mark("half");
        waitForMix(0.4);
        applySoundVolumes({0.5f, 1.0f, 0.0f, false});
        mark("halfMaster");
        waitForMix(0.4);
        torchSoundEngine.play2D(torch, true);
        applySoundVolumes({1.0f, 1.0f, 1.0f, true});
        mark("muted");
        waitForMix(0.4);
        applySoundVolumes({1.0f, 0.5f, 0.0f, false});
        mark("unmuted");
        waitForMix(0.4);
        applySoundVolumes({});
        torchSoundEngine.stopAllSounds();
        musicSoundEngine.setSoundVolume(1.0f);
        mark("gameFull");
        waitForMix(0.4);
        mark("end");
    });
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    const auto level = [&](const char* from, const char* to) {
        return result.recording.leftRms(result.at(from) + settle, result.at(to));
    };
    const double full = level("full", "half");
    EXPECT_GT(full, audible);
    EXPECT_NEAR(level("half", "halfMaster") / full, 0.5, 0.025) << "music 0.5";
    EXPECT_NEAR(level("halfMaster", "muted") / full, 0.5, 0.025) << "master 0.5";
    EXPECT_LT(level("muted", "unmuted"), silent) << "mute";
    EXPECT_NEAR(level("unmuted", "gameFull") / full, 0.5, 0.025) << "unmuted: music, no effects";
    EXPECT_NEAR(level("gameFull", "end") / full, 1.0 / 0.3, 0.05 / 0.3) << "the game's 0.3 kept";
}

}  // namespace
