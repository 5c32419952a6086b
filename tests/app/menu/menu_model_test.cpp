// The menu's model without a window: the pages' rows, stepping values, navigation and the
// settings the values come from and go back to.
#include "app/menu/menu_model.h"

#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <set>

#include "app/files/settings.h"
#include "app/menu/menu_drawing.h"

namespace {

Menu openMenu(const Settings& settings = Settings(), std::vector<int> samples = {2, 4, 8}) {
    Menu menu(menuValues(settings, false), std::move(samples));
    menu.toggle();
    return menu;
}

// The row of `page` whose label is `label`.
int rowOf(MenuPage page, const std::string& label) {
    const std::vector<MenuRow> rows = pageRows(page);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].label == label) return static_cast<int>(i);
    }
    ADD_FAILURE() << label << " is not on " << pageTitle(page);
    return 0;
}

// The main page's row of `button`.
int rowOf(MenuButton button) {
    const std::vector<MenuRow> rows = pageRows(MenuPage::main);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == RowKind::button && rows[i].button == button) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no button " << int(button) << " on the main page";
    return 0;
}

// Catches: a row missing or out of order, a page link to the wrong page, a page a mouse cannot
// leave (no Back row at its end).
TEST(MenuModel, PagesHoldTheirRowsInOrder) {
    const auto labels = [](MenuPage page) {
        std::vector<std::string> names;
        for (const MenuRow& row : pageRows(page)) names.push_back(row.label);
        return names;
    };
    EXPECT_EQ(labels(MenuPage::main),
              (std::vector<std::string>{"Resume", "Restart run (new clock)", "Play", "Graphics",
                                        "Sound", "Controls", "Quit"}));
    EXPECT_EQ(labels(MenuPage::play),
              (std::vector<std::string>{"The Vault", "Dungeon of the day", "New dungeon",
                                        "Enter seed", "Back"}));
    EXPECT_EQ(labels(MenuPage::graphics),
              (std::vector<std::string>{"Antialiasing", "Render scale", "Dynamic resolution",
                                        "Target frame rate", "Full screen", "Vsync", "Brightness",
                                        "Ghost of the best run", "Back"}));
    EXPECT_EQ(labels(MenuPage::sound),
              (std::vector<std::string>{"Master volume", "Music volume", "Effects volume", "Mute",
                                        "Back"}));
    const std::vector<std::string> controls = labels(MenuPage::controls);
    ASSERT_EQ(controls.size(), 3u + allActions.size() + 1u);
    EXPECT_EQ(std::vector<std::string>(controls.begin(), controls.begin() + 3),
              (std::vector<std::string>{"Mouse sensitivity", "Invert look", "Field of view"}));
    for (MenuPage page :
         {MenuPage::play, MenuPage::graphics, MenuPage::sound, MenuPage::controls}) {
        const MenuRow back = pageRows(page).back();
        EXPECT_EQ(back.kind, RowKind::button);
        EXPECT_EQ(back.button, MenuButton::back);
    }
    const std::vector<MenuRow> main = pageRows(MenuPage::main);
    EXPECT_EQ(main[2].target, MenuPage::play);
    EXPECT_EQ(main[3].target, MenuPage::graphics);
    EXPECT_EQ(main[4].target, MenuPage::sound);
    EXPECT_EQ(main[5].target, MenuPage::controls);
}

// The antialiasing row's values.
const double off = menuChoice(Antialiasing::off), fxaa = menuChoice(Antialiasing::fxaa),
             x2 = menuChoice(Antialiasing::samples2), x4 = menuChoice(Antialiasing::samples4);

// Catches: a step past either end, a click that cannot change a value at its top, a hand-written
// value between choices jumping two choices or not moving, antialiasing offering counts the driver
// lacks.
TEST(MenuModel, ValuesStepThroughTheirChoices) {
    struct Case {
        const char* what;
        Setting setting;
        double start;
        std::vector<int> samples;
        int direction;  // +1 right, -1 left, 0 a click
        double expected;
    };
    const Case cases[] = {
        {"scale down", Setting::renderScale, 1.0, {}, -1, 0.95},
        {"scale stops at 25%", Setting::renderScale, 0.25, {}, -1, 0.25},
        {"scale stops at 100%", Setting::renderScale, 1.0, {}, +1, 1.0},
        {"click at the top comes round", Setting::renderScale, 1.0, {}, 0, 0.25},
        {"hand-written 0.62 up", Setting::renderScale, 0.62, {}, +1, 0.65},
        {"hand-written 0.62 down", Setting::renderScale, 0.62, {}, -1, 0.6},
        {"fps up", Setting::targetFps, 144, {}, +1, 165},
        {"fps from a hand-written 100", Setting::targetFps, 100, {}, -1, 90},
        {"antialiasing skips 8 the driver lacks", Setting::antialiasing, x4, {2, 4}, +1, x4},
        {"antialiasing off to FXAA", Setting::antialiasing, off, {2, 4}, +1, fxaa},
        {"antialiasing FXAA to 2x", Setting::antialiasing, fxaa, {2, 4}, +1, x2},
        {"antialiasing click wraps", Setting::antialiasing, x4, {2, 4}, 0, off},
        {"no samples: off and FXAA", Setting::antialiasing, fxaa, {}, +1, fxaa},
        {"volume to 90%", Setting::masterVolume, 1.0, {}, -1, 0.9},
        {"volume stops at 0", Setting::musicVolume, 0.0, {}, -1, 0.0},
        {"vsync driver to off", Setting::vsync, -1, {}, +1, 0},
        {"vsync click from on", Setting::vsync, 1, {}, 0, -1},
        {"fov from 60 degrees", Setting::fieldOfView, 60.0000004, {}, +1, 61},
        {"fov stops at 110", Setting::fieldOfView, 110, {}, +1, 110},
        {"mute click", Setting::mute, 0, {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuValues values{};
        values[static_cast<size_t>(c.setting)] = c.start;
        Menu menu(values, c.samples);
        menu.toggle();
        // Reach the row through the pages, as a player does.
        const MenuPage page = c.setting <= Setting::brightness ? MenuPage::graphics
                              : c.setting <= Setting::mute     ? MenuPage::sound
                                                               : MenuPage::controls;
        menu.click(rowOf(MenuPage::main, pageTitle(page)));
        ASSERT_EQ(menu.page(), page);
        const std::vector<MenuRow> rows = menu.rows();
        int row = 0;
        while (rows[static_cast<size_t>(row)].setting != c.setting) ++row;
        MenuResult result;
        if (c.direction == 0) {
            result = menu.click(row);
        } else {
            while (menu.selected() != row) menu.input(MenuInput::down);
            result = menu.input(c.direction > 0 ? MenuInput::right : MenuInput::left);
        }
        EXPECT_NEAR(menu.value(c.setting), c.expected, 1e-9);
        EXPECT_EQ(result.changed.has_value(), std::abs(c.expected - c.start) > 1e-3);
    }
}

// Catches: selection not wrapping, Enter not opening a page, Back not leaving it (and not asking
// for a save), Back landing on Resume instead of the page's link, Back on the main page not
// closing, a button row changing a value.
TEST(MenuModel, NavigationMovesOpensAndGoesBack) {
    Menu menu = openMenu();
    struct Step {
        MenuInput input;
        MenuPage page;
        int selected;
        bool leftPage;
        bool closed;
    };
    const Step steps[] = {
        {MenuInput::up, MenuPage::main, 6, false, false},    // round to Quit
        {MenuInput::down, MenuPage::main, 0, false, false},  // back round to Resume
        {MenuInput::right, MenuPage::main, 0, false, false},
        {MenuInput::down, MenuPage::main, 1, false, false},
        {MenuInput::down, MenuPage::main, 2, false, false},
        {MenuInput::down, MenuPage::main, 3, false, false},
        {MenuInput::choose, MenuPage::graphics, 0, false, false},
        {MenuInput::down, MenuPage::graphics, 1, false, false},
        {MenuInput::back, MenuPage::main, 3, true, false},
        {MenuInput::back, MenuPage::main, 0, false, true},
    };
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(index++);
        const MenuResult result = menu.input(s.input);
        EXPECT_EQ(menu.page(), s.page);
        EXPECT_EQ(menu.selected(), s.selected);
        EXPECT_EQ(result.leftPage, s.leftPage);
        EXPECT_EQ(result.closed, s.closed);
        EXPECT_FALSE(result.changed);
    }
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(menu.input(MenuInput::choose).pressed, MenuButton::none) << "closed: no input";
}

// Catches: the wheel acting on the selected row instead of the one under the cursor, hover
// selecting a row that does not exist, a second click on Quit or Restart not reported, the Back
// row not going back, Resume not closing.
TEST(MenuModel, TheMouseHoversClicksAndTurnsTheWheel) {
    Menu menu = openMenu();
    menu.hover(4);
    EXPECT_EQ(menu.selected(), 4);
    menu.hover(17);
    EXPECT_EQ(menu.selected(), 4);
    EXPECT_EQ(menu.click(rowOf(MenuButton::quit)).pressed, MenuButton::none) << "asks first";
    EXPECT_EQ(menu.click(rowOf(MenuButton::quit)).pressed, MenuButton::quit);
    EXPECT_EQ(menu.click(1).pressed, MenuButton::none);
    EXPECT_EQ(menu.click(1).pressed, MenuButton::restart);
    menu.click(rowOf(MenuPage::main, "Sound"));
    ASSERT_EQ(menu.page(), MenuPage::sound);
    const MenuResult wheel = menu.wheel(1, -3);
    EXPECT_EQ(wheel.changed, Setting::musicVolume);
    EXPECT_NEAR(menu.value(Setting::musicVolume), 0.7, 1e-9);
    EXPECT_NEAR(menu.value(Setting::masterVolume), 1.0, 1e-9);
    EXPECT_EQ(menu.selected(), 1);
    const MenuResult back = menu.click(static_cast<int>(menu.rows().size()) - 1);
    EXPECT_TRUE(back.leftPage);
    EXPECT_EQ(menu.page(), MenuPage::main);
    EXPECT_TRUE(menu.click(0).closed);
    EXPECT_FALSE(menu.isOpen());
}

// Catches: a setting lost or changed on its way through the menu's values and back (the field of
// view through degrees, vsync's three states, the antialiasing choices).
TEST(MenuModel, SettingsComeBackAsTheyWent) {
    Settings a;
    a.antialiasing = Antialiasing::samples8;
    a.render_scale = 0.55f;
    a.dynamic_resolution = false;
    a.target_fps = 144;
    a.vsync = false;
    a.brightness = 1.3f;
    a.master_volume = 0.4f;
    a.music_volume = 0.0f;
    a.effects_volume = 0.7f;
    a.sensitivity = 2.5f;
    a.invert_y = true;
    a.fov = 1.3f;
    Settings b;
    b.antialiasing = Antialiasing::fxaa;
    b.vsync = std::nullopt;
    for (const Settings& s : {a, b}) {
        Settings back;
        back.width = 321;
        toSettings(menuValues(s, true), back);
        EXPECT_EQ(back.antialiasing, s.antialiasing);
        EXPECT_FLOAT_EQ(back.render_scale, s.render_scale);
        EXPECT_EQ(back.dynamic_resolution, s.dynamic_resolution);
        EXPECT_EQ(back.target_fps, s.target_fps);
        EXPECT_EQ(back.vsync, s.vsync);
        EXPECT_TRUE(back.fullscreen);
        EXPECT_FLOAT_EQ(back.brightness, s.brightness);
        EXPECT_FLOAT_EQ(back.master_volume, s.master_volume);
        EXPECT_FLOAT_EQ(back.music_volume, s.music_volume);
        EXPECT_FLOAT_EQ(back.effects_volume, s.effects_volume);
        EXPECT_FLOAT_EQ(back.sensitivity, s.sensitivity);
        EXPECT_EQ(back.invert_y, s.invert_y);
        EXPECT_FLOAT_EQ(back.fov, s.fov);
        EXPECT_EQ(back.width, 321) << "a key without a row is left alone";
    }
}

// Catches: a value shown in the wrong unit (radians, a fraction, a sample count without "x").
TEST(MenuModel, ValuesShowInThePlayersUnits) {
    struct Case {
        Setting setting;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {Setting::antialiasing, off, "off"},  {Setting::antialiasing, fxaa, "FXAA"},
        {Setting::antialiasing, x4, "4x"},    {Setting::renderScale, 0.75, "75%"},
        {Setting::targetFps, 240, "240 fps"}, {Setting::vsync, -1, "driver"},
        {Setting::vsync, 0, "off"},           {Setting::fieldOfView, 90, "90 degrees"},
        {Setting::brightness, 1.2, "120%"},   {Setting::masterVolume, 0.5, "50%"},
        {Setting::invertLook, 1, "on"},       {Setting::sensitivity, 1.5, "1.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(valueText(c.setting, c.value), c.text);
}

// Catches: going back landing on Resume (or anywhere but the link of the page left), so that a
// Down and Enter meant for the next page reach another row; one way back (Backspace, the Back row
// by Enter or by a click, a right click) landing elsewhere than the others or not asking for a
// save.
TEST(MenuModel, GoingBackLandsOnTheLinkOfThePageLeft) {
    enum class Way { backInput, backRowEntered, backRowClicked };
    struct Case {
        MenuPage page;
        Way way;
        std::optional<MenuPage> next;  // the page linked below, where Down and Enter then go
                                       // (none: Quit)
        MenuPage nextPage;
    };
    const Case cases[] = {
        {MenuPage::play, Way::backInput, MenuPage::graphics, MenuPage::graphics},
        {MenuPage::play, Way::backRowClicked, MenuPage::graphics, MenuPage::graphics},
        {MenuPage::graphics, Way::backInput, MenuPage::sound, MenuPage::sound},
        {MenuPage::graphics, Way::backRowEntered, MenuPage::sound, MenuPage::sound},
        {MenuPage::sound, Way::backInput, MenuPage::controls, MenuPage::controls},
        {MenuPage::sound, Way::backRowClicked, MenuPage::controls, MenuPage::controls},
        {MenuPage::controls, Way::backRowEntered, std::nullopt, MenuPage::main},
        {MenuPage::controls, Way::backRowClicked, std::nullopt, MenuPage::main},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pageTitle(c.page) + " " + std::to_string(int(c.way)));
        Menu menu = openMenu();
        const int link = rowOf(MenuPage::main, pageTitle(c.page));
        menu.click(link);
        ASSERT_EQ(menu.page(), c.page);
        menu.input(MenuInput::down);  // somewhere on the page
        const int backRow = static_cast<int>(menu.rows().size()) - 1;
        MenuResult result;
        switch (c.way) {
            case Way::backInput:
                result = menu.input(MenuInput::back);
                break;
            case Way::backRowEntered:
                while (menu.selected() != backRow) menu.input(MenuInput::down);
                result = menu.input(MenuInput::choose);
                break;
            case Way::backRowClicked:
                result = menu.click(backRow);
                break;
        }
        EXPECT_TRUE(result.leftPage) << "the page's values are saved";
        EXPECT_EQ(menu.page(), MenuPage::main);
        EXPECT_EQ(menu.selected(), link);
        menu.input(MenuInput::down);
        EXPECT_EQ(menu.selected(),
                  c.next ? rowOf(MenuPage::main, pageTitle(*c.next)) : rowOf(MenuButton::quit));
        const MenuResult chosen = menu.input(MenuInput::choose);
        EXPECT_EQ(chosen.pressed, MenuButton::none) << "Quit asks first";
        EXPECT_EQ(menu.page(), c.nextPage);
    }
    Menu menu = openMenu();
    menu.click(rowOf(MenuPage::main, "Sound"));
    menu.toggle();
    menu.toggle();
    EXPECT_EQ(menu.selected(), 0) << "opening again starts on Resume";
}

// Catches: Restart run or Quit acting on the first Enter or click; a yes not reported; Backspace
// (or the pad's B, a right click) not saying no; a question left standing (and answered by a later
// Enter) after the player moved on, closed the menu or chose another row; the question not on
// the page.
TEST(MenuModel, RestartAndQuitAskOnce) {
    enum class Answer { enter, clickSameRow, back, clickOtherRow, moveDown, hoverOther, close };
    struct Case {
        const char* what;
        MenuButton button;
        Answer answer;
        bool yes;
        const char* question;
    };
    const Case cases[] = {
        {"Enter says yes", MenuButton::restart, Answer::enter, true,
         "Restart the run? Enter: yes, Backspace: no"},
        {"the same row clicked again says yes", MenuButton::quit, Answer::clickSameRow, true,
         "Quit the game? Enter: yes, Backspace: no"},
        {"going back says no", MenuButton::quit, Answer::back, false, nullptr},
        {"another row clicked withdraws", MenuButton::restart, Answer::clickOtherRow, false,
         nullptr},
        {"moving on withdraws", MenuButton::restart, Answer::moveDown, false, nullptr},
        {"hovering another row withdraws", MenuButton::quit, Answer::hoverOther, false, nullptr},
        {"closing withdraws", MenuButton::quit, Answer::close, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu menu = openMenu();
        const int row = rowOf(c.button);
        const MenuButton button = c.button;
        const MenuResult first = menu.click(row);
        EXPECT_EQ(first.pressed, MenuButton::none);
        EXPECT_FALSE(first.closed);
        ASSERT_TRUE(menu.asking());
        EXPECT_EQ(menu.messageKind, MessageKind::question);
        if (c.question != nullptr) {
            EXPECT_EQ(menu.message, c.question);
        }
        MenuResult answer;
        switch (c.answer) {
            case Answer::enter:
                answer = menu.input(MenuInput::choose);
                break;
            case Answer::clickSameRow:
                answer = menu.click(row);
                break;
            case Answer::back:
                answer = menu.input(MenuInput::back);
                EXPECT_TRUE(menu.isOpen()) << "no closes the question, not the menu";
                EXPECT_EQ(menu.selected(), row);
                break;
            case Answer::clickOtherRow:
                answer = menu.click(0 == row ? 1 : row == 1 ? 3 : 1);
                break;
            case Answer::moveDown:
                answer = menu.input(MenuInput::down);
                break;
            case Answer::hoverOther:
                menu.hover(row == 1 ? 2 : 1);
                break;
            case Answer::close:
                menu.toggle();
                menu.toggle();
                break;
        }
        EXPECT_EQ(answer.pressed, c.yes ? button : MenuButton::none);
        EXPECT_FALSE(menu.asking());
        if (!c.yes) {
            EXPECT_TRUE(menu.message.empty()) << menu.message;
            // A later Enter acts on the row then selected, never on the withdrawn question.
            if (menu.selected() != row && menu.page() == MenuPage::main) {
                EXPECT_EQ(menu.input(MenuInput::choose).pressed, MenuButton::none);
            }
        }
    }
}

// Catches: a held key moving the field of view one degree a repeat (50 repeats from 60 to 110),
// big steps that do not land on round values or overshoot the ends, a tap taking a big step,
// big steps on rows whose choices are already few.
TEST(MenuModel, AHeldKeyTakesBigStepsOnTheFineRows) {
    struct Case {
        const char* what;
        Setting setting;
        double start;
        MenuInput input;
        int repeat;
        double expected;
    };
    const Case cases[] = {
        {"a tap: one degree", Setting::fieldOfView, 60, MenuInput::right, 0, 61},
        {"early repeats: one degree", Setting::fieldOfView, 61, MenuInput::right,
         repeatsBeforeBigSteps - 1, 62},
        {"held on: to the next multiple of 5", Setting::fieldOfView, 62, MenuInput::right,
         repeatsBeforeBigSteps, 65},
        {"held on from a multiple", Setting::fieldOfView, 65, MenuInput::right, 20, 70},
        {"held down to a multiple", Setting::fieldOfView, 68.75, MenuInput::left, 20, 65},
        {"held at the top stops", Setting::fieldOfView, 110, MenuInput::right, 20, 110},
        {"held at the bottom stops", Setting::fieldOfView, 50, MenuInput::left, 20, 50},
        {"sensitivity a tap", Setting::sensitivity, 1.0, MenuInput::right, 0, 1.1},
        {"sensitivity held", Setting::sensitivity, 1.1, MenuInput::right, 20, 1.5},
        {"sensitivity held down to its least", Setting::sensitivity, 0.5, MenuInput::left, 20, 0.1},
        {"volume held: its own steps", Setting::masterVolume, 0.5, MenuInput::right, 20, 0.6},
        {"render scale held: its own steps", Setting::renderScale, 0.5, MenuInput::left, 20, 0.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuValues values{};
        values[static_cast<size_t>(c.setting)] = c.start;
        Menu menu(values, {});
        menu.toggle();
        const MenuPage page = c.setting <= Setting::brightness ? MenuPage::graphics
                              : c.setting <= Setting::mute     ? MenuPage::sound
                                                               : MenuPage::controls;
        menu.click(rowOf(MenuPage::main, pageTitle(page)));
        const std::vector<MenuRow> rows = menu.rows();
        while (rows[size_t(menu.selected())].setting != c.setting ||
               rows[size_t(menu.selected())].kind != RowKind::value) {
            menu.input(MenuInput::down);
        }
        menu.input(c.input, c.repeat);
        EXPECT_NEAR(menu.value(c.setting), c.expected, 1e-9);
    }

    // The whole sweep a player holding Right makes: a press, then the system's repeats.
    MenuValues values{};
    values[static_cast<size_t>(Setting::fieldOfView)] = 60;
    Menu menu(values, {});
    menu.toggle();
    menu.click(rowOf(MenuPage::main, "Controls"));
    menu.input(MenuInput::down);
    menu.input(MenuInput::down);
    int events = 0;
    for (int repeat = 0; menu.value(Setting::fieldOfView) < 110 - 1e-9 && repeat < 100; ++repeat) {
        menu.input(MenuInput::right, repeat);
        ++events;
    }
    EXPECT_NEAR(menu.value(Setting::fieldOfView), 110, 1e-9);
    EXPECT_LE(events, 20) << "a press and its repeats from 60 to 110 degrees";
}

// Catches: a waiting key row that a right click (the menu's back) cannot cancel.
TEST(MenuModel, GoingBackCancelsAWaitingKeyRow) {
    Menu menu = openMenu();
    menu.click(rowOf(MenuPage::main, "Controls"));
    menu.click(rowOf(MenuPage::controls, "Jump"));
    ASSERT_TRUE(menu.waitingForKey());
    const MenuResult result = menu.input(MenuInput::back);
    EXPECT_FALSE(menu.waitingForKey());
    EXPECT_FALSE(result.leftPage);
    EXPECT_EQ(menu.page(), MenuPage::controls);
    EXPECT_TRUE(menu.message.empty());
    EXPECT_EQ(menu.keys().key(Action::jump), KeyBindings().key(Action::jump));
}

// The Play page of a menu open on it, with `playing` marked, `played` listed and the day.
Menu playMenu(const LevelChoice& playing, std::vector<PlayedLevel> played = {},
              UtcDate today = {2027, 1, 4}) {
    Menu menu = openMenu();
    menu.setPlaying(playing);
    menu.setPlayedLevels(std::move(played));
    menu.setToday(today);
    menu.click(rowOf(MenuPage::main, "Play"));
    EXPECT_EQ(menu.page(), MenuPage::play);
    return menu;
}

std::vector<PlayedLevel> dungeonsPlayed(int count) {
    std::vector<PlayedLevel> list;
    for (int i = 0; i < count; ++i) {
        const auto seed = std::uint64_t(1000 + i);
        list.push_back({LevelChoice::ofSeed(seed), "Dungeon " + std::to_string(seed),
                        i % 2 == 0 ? std::optional<std::int64_t>(61'234 + i) : std::nullopt});
    }
    return list;
}

// Catches: the page's rows out of order, a played list longer than ten, the best times missing or
// in another unit, the row of the level playing unmarked (or another marked): a daily without a
// day taken for another day's, the dungeon playing missing because it is not yet among the
// played ones, a daily of another day marked as today's.
TEST(MenuPlayPage, ListsTheLevelsAndMarksTheOnePlaying) {
    struct Row {
        std::string label;
        std::string detail;
        bool marked;
    };
    struct Case {
        const char* what;
        LevelChoice playing;
        std::vector<PlayedLevel> played;
        std::vector<Row> rows;          // after Enter seed, before Back
        std::vector<bool> firstMarked;  // The Vault, Dungeon of the day
    };
    const std::vector<PlayedLevel> three = dungeonsPlayed(3);
    const std::vector<PlayedLevel> twelve = dungeonsPlayed(12);
    std::vector<Row> tenOfTwelve;
    for (int i = 0; i < 10; ++i) {
        tenOfTwelve.push_back({"Dungeon " + std::to_string(1000 + i),
                               i % 2 == 0 ? bestTimeText(61'234 + i) : "-", false});
    }
    std::vector<Row> playingFirst{{"* Dungeon 77", "-", true}};
    playingFirst.insert(playingFirst.end(), tenOfTwelve.begin(), tenOfTwelve.end() - 1);
    const std::vector<PlayedLevel> withDaily = {
        {LevelChoice::daily(20261231), "Daily 2026-12-31", 4'000},
        {LevelChoice::ofSeed(20261231), "Dungeon 20261231", 5'000}};
    const Case cases[] = {
        {"the vault, nothing played", LevelChoice::vault(), {}, {}, {true, false}},
        {"the vault among three",
         LevelChoice::vault(),
         three,
         {{"Dungeon 1000", "1:01.23", false},
          {"Dungeon 1001", "-", false},
          {"Dungeon 1002", "1:01.24", false}},
         {true, false}},
        {"a played seed",
         LevelChoice::ofSeed(1001),
         three,
         {{"Dungeon 1000", "1:01.23", false},
          {"* Dungeon 1001", "-", true},
          {"Dungeon 1002", "1:01.24", false}},
         {false, false}},
        {"ten of twelve", LevelChoice::vault(), twelve, tenOfTwelve, {true, false}},
        {"a seed not played yet goes first, ten in all",
         LevelChoice::ofSeed(77),
         twelve,
         playingFirst,
         {false, false}},
        {"today's daily without its day", LevelChoice::daily(), {}, {}, {false, true}},
        {"today's daily with its day", LevelChoice::daily(20270104), {}, {}, {false, true}},
        {"another day's daily is that day's row",
         LevelChoice::daily(20261231),
         withDaily,
         {{"* Daily 2026-12-31", "0:04.00", true}, {"Dungeon 20261231", "0:05.00", false}},
         {false, false}},
        {"the seed of a day's number is not its daily",
         LevelChoice::ofSeed(20261231),
         withDaily,
         {{"Daily 2026-12-31", "0:04.00", false}, {"* Dungeon 20261231", "0:05.00", true}},
         {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Menu menu = playMenu(c.playing, c.played);
        const std::vector<MenuRow> rows = menu.rows();
        ASSERT_EQ(rows.size(), 4u + c.rows.size() + 1u);
        EXPECT_EQ(rows[0].label, "The Vault");
        EXPECT_EQ(rows[1].label, "Dungeon of the day");
        EXPECT_EQ(rows[1].detail, "2027-01-04");
        EXPECT_EQ(rows[1].level, LevelChoice::daily(20270104));
        EXPECT_EQ(rows[2].label, "New dungeon");
        EXPECT_EQ(rows[3].kind, RowKind::seedEntry);
        EXPECT_EQ(rows.back().button, MenuButton::back);
        EXPECT_EQ(rows[0].marked, c.firstMarked[0]);
        EXPECT_EQ(rows[1].marked, c.firstMarked[1]);
        EXPECT_FALSE(rows[2].marked) << "a new dungeon is never the one playing";
        const auto texts = rowTexts(menu);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(texts[4 + i].first, c.rows[i].label);
            EXPECT_EQ(texts[4 + i].second, c.rows[i].detail);
            EXPECT_EQ(rows[4 + i].marked, c.rows[i].marked);
        }
    }
}

// Catches: a best time rounded down or shown in seconds, a record too long for the panel, a
// negative time shown as one.
TEST(MenuPlayPage, BestTimesShowInMinutesSecondsAndHundredths) {
    const std::pair<std::optional<std::int64_t>, const char*> cases[] = {
        {std::nullopt, "-"},
        {0, "0:00.00"},
        {4, "0:00.00"},
        {5, "0:00.01"},
        {61'234, "1:01.23"},
        {59'995, "1:00.00"},
        {5'999'994, "99:59.99"},
        {5'999'995, "100+ min"},
        {1'000'000'000'000, "100+ min"},
        {-1, "-"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(bestTimeText(ms), text);
}

// Catches: a chosen level that loads nothing (no request) or keeps the menu open, a request
// without the save that writes it, New dungeon drawing the same seed each time or none, today's
// dungeon asked for as another day's, the level playing loaded again.
TEST(MenuPlayPage, ChoosingALevelClosesTheMenuAndAsksForIt) {
    std::uint64_t next = 5;
    struct Case {
        const char* what;
        LevelChoice playing;
        std::string row;
        LevelChoice chosen;
        bool playingAlready;  // saved, not loaded again
    };
    const Case cases[] = {
        {"the vault", LevelChoice::ofSeed(1001), "The Vault", LevelChoice::vault(), false},
        {"the dungeon of the day", LevelChoice::vault(), "Dungeon of the day",
         LevelChoice::daily(20270104), false},
        {"a new dungeon", LevelChoice::vault(), "New dungeon", LevelChoice::ofSeed(5), false},
        {"another new dungeon", LevelChoice::vault(), "New dungeon", LevelChoice::ofSeed(6), false},
        {"a played dungeon", LevelChoice::vault(), "Dungeon 1002", LevelChoice::ofSeed(1002),
         false},
        {"the vault playing", LevelChoice::vault(), "* The Vault", LevelChoice::vault(), true},
        {"today's dungeon playing", LevelChoice::daily(), "* Dungeon of the day",
         LevelChoice::daily(20270104), true},
        {"the played dungeon playing", LevelChoice::ofSeed(1000), "* Dungeon 1000",
         LevelChoice::ofSeed(1000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu menu = playMenu(c.playing, dungeonsPlayed(3));
        menu.setSeedSource([&next] { return next++; });
        const auto texts = rowTexts(menu);
        int row = 0;
        while (size_t(row) < texts.size() && texts[size_t(row)].first != c.row) ++row;
        ASSERT_LT(size_t(row), texts.size()) << c.row;
        const MenuResult result = menu.click(row);
        EXPECT_TRUE(result.closed);
        EXPECT_TRUE(result.leftPage) << "the page is saved";
        EXPECT_FALSE(menu.isOpen());
        ASSERT_TRUE(result.level.has_value());
        EXPECT_EQ(*result.level, c.chosen);
        EXPECT_EQ(result.levelPlaying, c.playingAlready);
    }
    Menu menu = playMenu(LevelChoice::vault());
    std::set<std::uint64_t> seeds;
    for (int i = 0; i < 4; ++i) {
        menu.toggle();
        menu.click(rowOf(MenuPage::main, "Play"));
        seeds.insert(menu.click(2).level.value_or(LevelChoice()).seed);
    }
    EXPECT_EQ(seeds.size(), 4u) << "std::random_device draws a new seed each time";
}

// Catches: a seed over 2^64-1 or of more than twenty digits taken (or wrapped round), an empty
// seed played as 0, letters or other keys typed into the seed, the keypad's digits lost,
// Backspace leaving the row while digits remain or going back a page, a seed row that lets the
// mouse or the arrows move on beneath it, a request made twice.
TEST(MenuPlayPage, TheSeedRowTakesDigitsUpToTwoToTheSixtyFourth) {
    struct Case {
        const char* what;
        std::vector<int> keys;  // typed after choosing the row; -1: going back (a right click)
        std::string digits;     // then on the row
        bool entering;
        MessageKind kind;
        std::optional<LevelChoice> asked;  // by the last key
    };
    const std::vector<int> twenty(20, GLFW_KEY_9);
    std::vector<int> twentyOne(21, GLFW_KEY_1);
    std::vector<int> largest, pastLargest;
    for (char c : std::string("18446744073709551615")) largest.push_back(GLFW_KEY_0 + (c - '0'));
    for (char c : std::string("18446744073709551616")) {
        pastLargest.push_back(GLFW_KEY_0 + (c - '0'));
    }
    std::vector<int> largestEntered = largest;
    largestEntered.push_back(GLFW_KEY_ENTER);
    const Case cases[] = {
        {"digits and the keypad's",
         {GLFW_KEY_4, GLFW_KEY_KP_2, GLFW_KEY_0},
         "420",
         true,
         MessageKind::question,
         std::nullopt},
        {"letters and other keys ignored",
         {GLFW_KEY_W, GLFW_KEY_4, GLFW_KEY_S, GLFW_KEY_MINUS, GLFW_KEY_SPACE, GLFW_KEY_UP,
          GLFW_KEY_2, GLFW_KEY_KP_DECIMAL},
         "42",
         true,
         MessageKind::question,
         std::nullopt},
        {"Backspace deletes",
         {GLFW_KEY_4, GLFW_KEY_2, GLFW_KEY_BACKSPACE},
         "4",
         true,
         MessageKind::question,
         std::nullopt},
        {"Backspace with no digits leaves the row",
         {GLFW_KEY_4, GLFW_KEY_BACKSPACE, GLFW_KEY_BACKSPACE},
         "",
         false,
         MessageKind::question,
         std::nullopt},
        {"going back leaves the row",
         {GLFW_KEY_4, -1},
         "",
         false,
         MessageKind::question,
         std::nullopt},
        {"empty: Enter asks for digits",
         {GLFW_KEY_ENTER},
         "",
         true,
         MessageKind::warning,
         std::nullopt},
        {"twenty nines are past 2^64-1", twenty, "9999999999999999999", true, MessageKind::warning,
         std::nullopt},
        {"the twenty-first digit refused", twentyOne, "11111111111111111111", true,
         MessageKind::warning, std::nullopt},
        {"2^64-1 itself", largest, "18446744073709551615", true, MessageKind::question,
         std::nullopt},
        {"one past 2^64-1", pastLargest, "1844674407370955161", true, MessageKind::warning,
         std::nullopt},
        {"2^64-1 played", largestEntered, "", false, MessageKind::question,
         LevelChoice::ofSeed(18446744073709551615u)},
        {"leading zeros",
         {GLFW_KEY_0, GLFW_KEY_0, GLFW_KEY_7, GLFW_KEY_KP_ENTER},
         "",
         false,
         MessageKind::question,
         LevelChoice::ofSeed(7)},
        {"0 is a seed",
         {GLFW_KEY_0, GLFW_KEY_ENTER},
         "",
         false,
         MessageKind::question,
         LevelChoice::ofSeed(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu menu = playMenu(LevelChoice::vault());
        const int entry = rowOf(MenuPage::play, "Enter seed");
        menu.click(entry);
        ASSERT_TRUE(menu.enteringSeed());
        EXPECT_EQ(menu.messageKind, MessageKind::question);
        EXPECT_FALSE(menu.message.empty());
        MenuResult last;
        for (int key : c.keys) {
            last = key < 0 ? menu.input(MenuInput::back) : menu.typed(key);
            if (menu.isOpen() && menu.enteringSeed()) {
                // Neither the mouse nor the navigation moves off a row being typed into.
                menu.hover(0);
                menu.input(MenuInput::down);
                EXPECT_EQ(menu.selected(), entry);
            }
        }
        EXPECT_EQ(menu.enteringSeed(), c.entering);
        EXPECT_EQ(menu.seedDigits(), c.digits);
        ASSERT_EQ(last.level.has_value(), c.asked.has_value());
        if (c.asked) {
            EXPECT_EQ(*last.level, *c.asked);
            EXPECT_TRUE(last.closed);
            EXPECT_EQ(menu.typed(GLFW_KEY_ENTER).level, std::nullopt) << "asked once";
            continue;
        }
        EXPECT_TRUE(menu.isOpen());
        EXPECT_EQ(menu.page(), MenuPage::play) << "the row, not the page, was left";
        if (c.entering) {
            EXPECT_EQ(menu.messageKind, c.kind) << menu.message;
            EXPECT_EQ(rowTexts(menu)[size_t(entry)].second, c.digits + "_");
        } else {
            EXPECT_TRUE(menu.message.empty()) << menu.message;
            EXPECT_EQ(rowTexts(menu)[size_t(entry)].second, "");
        }
    }
}

}  // namespace
