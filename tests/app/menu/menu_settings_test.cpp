// The menu's key rows and its saving: rebinding through the model, and the settings changed in
// the menu written into the player's own file when a page is left, read back by the game's own
// reader at the next start.
#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <fstream>
#include <glm/trigonometric.hpp>
#include <sstream>

#include "app/files/settings.h"
#include "app/input/window_mode.h"
#include "app/input/window_pause.h"
#include "app/menu/game_menu.h"
#include "app/menu/menu_drawing.h"
#include "app/play/game_flow.h"
#include "app/play/game_state.h"
#include "app/render/game_scene.h"
#include "physics/player.h"
#include "support/process.h"

namespace {

// The pause the menu follows, its full-screen switch and the race it restarts, kept for the whole
// program: the menu holds on to them.
WindowPause menuPause;
WindowMode menuWindowMode;
Race menuRace;
GameScene menuScene;

// The main page's row that opens `page`.
int link(MenuPage page) {
    const std::vector<MenuRow> rows = pageRows(MenuPage::main);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == RowKind::page && rows[i].target == page) return int(i);
    }
    ADD_FAILURE() << "no link to " << pageTitle(page);
    return 0;
}

// The menu open on the Controls page with the row of `action` selected.
Menu controlsAt(Action action) {
    Menu menu(MenuValues{}, {});
    menu.toggle();
    menu.click(link(MenuPage::controls));
    const std::vector<MenuRow> rows = menu.rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == RowKind::key && rows[i].action == action) menu.hover(int(i));
    }
    return menu;
}

// Catches: a key row that does not wait, a waiting row that takes navigation keys as moves,
// Backspace bound instead of cancelling, a taken key not swapped (two actions on one key), a
// command key taken, the page not saying what happened (a refusal as a warning, a binding as a
// note).
TEST(MenuKeys, AChosenRowTakesTheNextKey) {
    struct Case {
        const char* what;
        Action action;
        int key;
        int forwardAfter;
        int backAfter;
        bool rebound;
        const char* message;
        MessageKind kind;
    };
    const Case cases[] = {
        {"Up for forward", Action::forward, GLFW_KEY_UP, GLFW_KEY_UP, GLFW_KEY_S, true,
         "Walk forward: Up Arrow", MessageKind::note},
        {"S for forward swaps with back", Action::forward, GLFW_KEY_S, GLFW_KEY_S, GLFW_KEY_W, true,
         "Walk forward: S (Walk back took W)", MessageKind::note},
        {"a command key is refused", Action::back, GLFW_KEY_F, GLFW_KEY_W, GLFW_KEY_S, false,
         "F is a command key: Walk back stays S", MessageKind::warning},
        {"G, the ghost's key, is refused", Action::forward, GLFW_KEY_G, GLFW_KEY_W, GLFW_KEY_S,
         false, "G is a command key: Walk forward stays W", MessageKind::warning},
        {"Backspace cancels", Action::forward, GLFW_KEY_BACKSPACE, GLFW_KEY_W, GLFW_KEY_S, false,
         "", MessageKind::note},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu menu = controlsAt(c.action);
        const int row = menu.selected();
        menu.input(MenuInput::choose);
        ASSERT_TRUE(menu.waitingForKey());
        EXPECT_EQ(menu.input(MenuInput::down).changed, std::nullopt);
        EXPECT_EQ(menu.selected(), row) << "a waiting row takes no moves";
        const MenuResult result = menu.keyPressed(c.key);
        EXPECT_FALSE(menu.waitingForKey());
        EXPECT_EQ(result.rebound, c.rebound);
        EXPECT_EQ(menu.keys().key(Action::forward), c.forwardAfter);
        EXPECT_EQ(menu.keys().key(Action::back), c.backAfter);
        EXPECT_EQ(menu.message, c.message);
        if (!menu.message.empty()) {
            EXPECT_EQ(menu.messageKind, c.kind);
        }
        EXPECT_TRUE(menu.isOpen());
    }
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's menu started from the shipped settings and a player's file, as the game starts it;
// brightness and the bindings put back afterwards.
class MenuSaving : public ::testing::Test {
protected:
    void SetUp() override {
        savedBrightness = brightness;
        savedKeys = player.keyBindings;
    }
    void TearDown() override {
        brightness = savedBrightness;
        player.keyBindings = savedKeys;
    }
    void press(MenuInput input) { menu.act(menu.model.input(input)); }

    GameMenu menu;
    float savedBrightness = 1.0f;
    KeyBindings savedKeys;
};

// Catches: a page left without saving, the player's comments, unknown keys or blank lines lost,
// a saved value that reads back otherwise at the next start, a rebound key not saved.
TEST_F(MenuSaving, LeavingAPageWritesWhatReadsBackAndKeepsThePlayersLines) {
    test::TempDir config;
    test::ScopedEnv home("XDG_CONFIG_HOME", config.path().c_str());
    const std::string player =
        "# my settings\n"
        "\n"
        "[camera]\n"
        "fov = 1.2  ; wide\n"
        "mystery = 7\n"
        "\n"
        "[sound]\n"
        "; quieter at night\n"
        "music_volume = 0.5\n";
    config.write("umbravault/settings.ini", player);
    const std::string userPath = userSettingsPath();
    ASSERT_EQ(userPath, config.file("umbravault/settings.ini"));
    const Settings start = loadSettings(settingsPath, userPath);
    menu.start(start, false, {2, 4}, menuPause, menuWindowMode, menuRace, menuScene);

    menu.toggle();
    menu.act(menu.model.click(link(MenuPage::sound)));
    press(MenuInput::left);  // master volume 90%
    press(MenuInput::back);  // saves
    EXPECT_EQ(menu.model.message, "Settings saved.");
    EXPECT_EQ(menu.model.messageKind, MessageKind::note);
    menu.act(menu.model.click(link(MenuPage::controls)));
    press(MenuInput::down);
    press(MenuInput::down);
    press(MenuInput::right);                             // field of view one degree wider
    for (int i = 0; i < 7; ++i) press(MenuInput::down);  // Jump
    press(MenuInput::choose);
    menu.act(menu.model.keyPressed(GLFW_KEY_J));
    EXPECT_EQ(::player.keyBindings.key(Action::jump), GLFW_KEY_J) << "in force at once";
    menu.act(menu.model.toggle());  // closing leaves the page too
    EXPECT_TRUE(menu.model.message.empty()) << menu.model.message;

    const std::string written = readText(userPath);
    for (const char* kept : {"# my settings\n\n[camera]\n", "mystery = 7\n",
                             "; quieter at night\nmusic_volume = 0.5\n", "  ; wide\n"}) {
        EXPECT_NE(written.find(kept), std::string::npos) << kept << " in\n" << written;
    }
    const Settings back = loadSettings(settingsPath, userPath);
    EXPECT_FLOAT_EQ(back.master_volume, 0.9f);
    EXPECT_FLOAT_EQ(back.music_volume, 0.5f);
    EXPECT_NEAR(glm::degrees(back.fov), 69.0, 1e-3) << "1.2 radians is 68.75 degrees: 69 next";
    EXPECT_EQ(back.keys.key(Action::jump), GLFW_KEY_J);
    EXPECT_EQ(back.keys.key(Action::forward), GLFW_KEY_W);
}

// Catches: a failed save lost silently, or taken for a reason to stop: the page shows the line,
// the values stay in force.
TEST_F(MenuSaving, AFolderThatCannotBeWrittenCostsOneLineOnThePage) {
    test::TempDir config;
    config.write("umbravault", "a file where the folder should be");
    test::ScopedEnv home("XDG_CONFIG_HOME", config.path().c_str());
    menu.start(Settings(), false, {}, menuPause, menuWindowMode, menuRace, menuScene);
    menu.toggle();
    menu.act(menu.model.click(link(MenuPage::sound)));
    press(MenuInput::left);
    press(MenuInput::back);
    EXPECT_EQ(menu.model.message.rfind("Could not save the settings in '" + userSettingsPath(), 0),
              0u)
        << menu.model.message;
    EXPECT_EQ(menu.model.messageKind, MessageKind::warning);
    EXPECT_TRUE(menu.model.isOpen());
    EXPECT_NEAR(menu.model.value(Setting::masterVolume), 0.9, 1e-9);
}

// Catches: a page that shows a value switched outside the menu (G, M) while the save writes the
// one the menu last had, so the page and the file disagree; a page left without a change
// claiming a save.
TEST_F(MenuSaving, ValuesSwitchedOutsideTheMenuAreShownAndSavedAsShown) {
    test::TempDir config;
    test::ScopedEnv home("XDG_CONFIG_HOME", config.path().c_str());
    const bool ghost = gameState.showGhost;
    menu.start(Settings(), false, {}, menuPause, menuWindowMode, menuRace, menuScene);
    menu.toggle();
    menu.act(menu.model.click(link(MenuPage::graphics)));
    press(MenuInput::back);
    EXPECT_TRUE(menu.model.message.empty()) << "nothing changed: " << menu.model.message;
    press(MenuInput::back);       // closed
    gameState.showGhost = false;  // G with the menu closed
    menu.toggle();
    EXPECT_EQ(menu.model.value(Setting::ghost), 0.0);
    menu.act(menu.model.click(link(MenuPage::graphics)));
    press(MenuInput::back);
    gameState.showGhost = ghost;
    EXPECT_FALSE(loadSettings(settingsPath, userSettingsPath()).ghost);
}

UtcDate fourthOfJanuary() {
    return {2027, 1, 4};
}

// The Play page's row labelled `label` on the open page.
int playRow(const Menu& menu, const std::string& label) {
    const auto texts = rowTexts(menu);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].first == label) return int(i);
    }
    ADD_FAILURE() << label << " is not on the page";
    return 0;
}

// Catches: a level chosen on the Play page that the game never hears of, or hears of twice (a
// second load), or the level playing asked for again; the menu left open or the pause held after
// the choice; the choice not written
// as [game] level, a daily written as its day's number (the next start would play that day's
// and not the new day's), a new dungeon written as anything but its seed; the level playing or
// the list lost over a start.
TEST_F(MenuSaving, ALevelChosenOnThePlayPageIsAskedForOnceAndSaved) {
    test::TempDir config;
    test::ScopedEnv home("XDG_CONFIG_HOME", config.path().c_str());
    menu.today = fourthOfJanuary;
    menu.setPlaying(LevelChoice::ofSeed(31));
    menu.setPlayedLevels({{LevelChoice::ofSeed(31), "Dungeon 31", 83'456}});
    menu.start(Settings(), false, {}, menuPause, menuWindowMode, menuRace, menuScene);
    EXPECT_EQ(menu.takeLevelRequest(), std::nullopt);
    struct Case {
        const char* row;
        LevelChoice asked;
        const char* written;
    };
    const Case cases[] = {
        {"Dungeon of the day", LevelChoice::daily(20270104), "daily"},
        {"New dungeon", LevelChoice::ofSeed(18446744073709551615u), "18446744073709551615"},
        {"The Vault", LevelChoice::vault(), "vault"},
        {"* Dungeon 31", LevelChoice::ofSeed(31), "31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        menu.toggle();
        menu.model.setSeedSource([] { return std::uint64_t(18446744073709551615u); });
        menu.act(menu.model.click(link(MenuPage::play)));
        ASSERT_EQ(menu.model.page(), MenuPage::play);
        EXPECT_EQ(rowTexts(menu.model)[4].first, "* Dungeon 31") << "kept over the start";
        EXPECT_EQ(rowTexts(menu.model)[4].second, "1:23.46");
        EXPECT_EQ(menu.model.rows()[1].detail, "2027-01-04");
        menu.act(menu.model.click(playRow(menu.model, c.row)));
        EXPECT_FALSE(menu.isOpen());
        EXPECT_FALSE(menuPause.paused()) << "the pause follows the menu";
        const std::optional<LevelChoice> asked = menu.takeLevelRequest();
        if (c.asked == LevelChoice::ofSeed(31)) {
            EXPECT_EQ(asked, std::nullopt) << "the level playing is not loaded again";
        } else {
            ASSERT_TRUE(asked.has_value());
            EXPECT_EQ(*asked, c.asked);
        }
        EXPECT_EQ(menu.takeLevelRequest(), std::nullopt) << "taken once";
        const std::string written = readText(userSettingsPath());
        if (c.written != nullptr) {
            EXPECT_NE(written.find(std::string("[game]\nlevel = ") + c.written + "\n"),
                      std::string::npos)
                << written;
        } else {
            EXPECT_EQ(written.find("level"), std::string::npos) << "the vault is shipped";
        }
        EXPECT_EQ(levelChoiceText(loadSettings(settingsPath, userSettingsPath()).level),
                  levelChoiceText(c.asked));
    }
}

}  // namespace
