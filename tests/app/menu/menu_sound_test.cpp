// The Sound page on the real OpenAL Soft mix (its wave backend writes it to a file): each change
// reaches the engines the moment it is made. The scenario runs in a child process of its own as
// the sound engine's tests do; this program's earlier tests may have opened the OpenAL device
// already, so the child is started afresh (a child case) and forks the scenario from there.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "app/menu/game_menu.h"
#include "sound/sound_capture.h"
#include "sound/sound_engine.h"
#include "sound/sound_volumes.h"
#include "support/child_case.h"

namespace {

using soundtest::mark;
using soundtest::waitForMix;

constexpr double settle = 0.06;

// Prints the levels of the four stretches ("levels <full> <half> <muted> <unmuted>") and returns
// 0 when the scenario ran whole.
REGISTER_CHILD_CASE(menuSoundLevels, [] {
    test::TempDir dir;
    const std::string music = dir.file("music.wav");
    soundtest::writeTone(music, 0.5, 1, 0.25, 440.0);
    const auto result = soundtest::runScenario(dir, soundtest::Output::wave, [&] {
        GameMenu menu;
        menu.model = Menu(MenuValues{}, {});
        menu.model.setValue(Setting::masterVolume, 1.0);
        menu.model.setValue(Setting::musicVolume, 1.0);
        menu.apply(Setting::masterVolume, menu.model.allValues());
        musicSoundEngine.play2D(music, true);
        menu.toggle();
        const std::vector<MenuRow> main = pageRows(MenuPage::main);
        for (size_t i = 0; i < main.size(); ++i) {
            if (main[i].kind == RowKind::page && main[i].target == MenuPage::sound) {
                menu.model.click(int(i));  // Sound, master volume selected
            }
        }
        mark("full");
        waitForMix(0.4);
        for (int i = 0; i < 5; ++i) menu.act(menu.model.input(MenuInput::left));
        if (std::abs(menu.model.value(Setting::masterVolume) - 0.5) > 1e-9) std::exit(2);
        mark("half");
        waitForMix(0.4);
        menu.act(menu.model.click(3));  // Mute
        mark("muted");
        waitForMix(0.4);
        menu.act(menu.model.click(3));
        mark("unmuted");
        waitForMix(0.4);
        mark("end");
    });
    if (result.timedOut || result.exitStatus != 0) {
        std::printf("scenario failed\n%s\n", result.output.c_str());
        return 1;
    }
    const auto level = [&](const char* from, const char* to) {
        return result.recording.leftRms(result.at(from) + settle, result.at(to));
    };
    std::printf("levels %.6f %.6f %.6f %.6f\n", level("full", "half"), level("half", "muted"),
                level("muted", "unmuted"), level("unmuted", "end"));
    return 0;
});

// Catches: a master volume that does not halve the amplitude at 50%, a row that changes the
// value shown but not the engines, mute from the page leaving sound on or unmute not restoring.
TEST(MenuSound, MasterAtHalfHalvesTheMixAndMuteSilencesIt) {
    const test::ChildResult child =
        test::runChildCase("menuSoundLevels", UMBRA_SOURCE_DIR, {}, std::chrono::seconds(120));
    ASSERT_EQ(child.exitStatus, 0) << child.output;
    const size_t at = child.output.find("levels ");
    ASSERT_NE(at, std::string::npos) << child.output;
    std::istringstream line(child.output.substr(at + 7));
    double full = 0.0, half = 0.0, muted = 0.0, unmuted = 0.0;
    line >> full >> half >> muted >> unmuted;
    EXPECT_GT(full, 0.005);
    EXPECT_NEAR(half / full, 0.5, 0.025);
    EXPECT_LT(muted, 0.001);
    EXPECT_NEAR(unmuted / full, 0.5, 0.025);
}

}  // namespace
