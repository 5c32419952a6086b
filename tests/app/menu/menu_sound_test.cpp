// The Sound page on the real OpenAL Soft mix (its wave backend writes it to a file): each change
// reaches the engines the moment it is made, in a child process per scenario as the sound
// engine's own tests do.
#include <gtest/gtest.h>

#include "app/menu/game_menu.h"
#include "sound/sound_capture.h"
#include "sound/sound_engine.h"
#include "sound/sound_volumes.h"

namespace {

using soundtest::mark;
using soundtest::waitForMix;

constexpr double settle = 0.06;

// Catches: a master volume that does not halve the amplitude at 50%, a row that changes the
// value shown but not the engines, mute from the page leaving sound on or unmute not restoring.
TEST(MenuSound, MasterAtHalfHalvesTheMixAndMuteSilencesIt) {
    test::TempDir dir;
    const std::string music = dir.file("music.wav");
    soundtest::writeTone(music, 0.5, 1, 0.25, 440.0);
    const auto result = soundtest::runScenario(dir, soundtest::Output::wave, [&] {
        Menu menu(MenuValues{}, {});
        menu.setValue(Setting::masterVolume, 1.0);
        menu.setValue(Setting::musicVolume, 1.0);
        gameMenu = menu;
        applyMenuSetting(Setting::masterVolume, gameMenu.allValues());
        musicSoundEngine.play2D(music, true);
        toggleGameMenu();
        gameMenu.click(3);  // Sound, master volume selected
        mark("full");
        waitForMix(0.4);
        for (int i = 0; i < 5; ++i) actOnMenu(gameMenu.input(MenuInput::left));
        EXPECT_NEAR(gameMenu.value(Setting::masterVolume), 0.5, 1e-9);
        mark("half");
        waitForMix(0.4);
        actOnMenu(gameMenu.click(3));  // Mute
        mark("muted");
        waitForMix(0.4);
        actOnMenu(gameMenu.click(3));
        mark("unmuted");
        waitForMix(0.4);
        mark("end");
    });
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    const auto level = [&](const char* from, const char* to) {
        return result.recording.leftRms(result.at(from) + settle, result.at(to));
    };
    const double full = level("full", "half");
    EXPECT_GT(full, 0.005);
    EXPECT_NEAR(level("half", "muted") / full, 0.5, 0.025);
    EXPECT_LT(level("muted", "unmuted"), 0.001);
    EXPECT_NEAR(level("unmuted", "end") / full, 0.5, 0.025);
}

}  // namespace
