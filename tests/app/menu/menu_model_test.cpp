// The menu's model without a window: the pages' rows, stepping values, navigation and the
// settings the values come from and go back to.
#include "app/menu/menu_model.h"

#include <gtest/gtest.h>

#include "app/files/settings.h"

namespace {

Menu openMenu(const Settings& settings = Settings(), std::vector<int> samples = {2, 4, 8}) {
    Menu menu(menuValues(settings, false), std::move(samples));
    menu.toggle();
    return menu;
}

// Catches: a row missing or out of order, a page link to the wrong page.
TEST(MenuModel, PagesHoldTheirRowsInOrder) {
    const auto labels = [](MenuPage page) {
        std::vector<std::string> names;
        for (const MenuRow& row : pageRows(page)) names.push_back(row.label);
        return names;
    };
    EXPECT_EQ(labels(MenuPage::main), (std::vector<std::string>{"Resume", "Restart run", "Graphics",
                                                                "Sound", "Controls", "Quit"}));
    EXPECT_EQ(labels(MenuPage::graphics),
              (std::vector<std::string>{"Antialiasing", "Render scale", "Dynamic resolution",
                                        "Target frame rate", "Full screen", "Vsync", "Brightness",
                                        "Ghost of the best run"}));
    EXPECT_EQ(labels(MenuPage::sound), (std::vector<std::string>{"Master volume", "Music volume",
                                                                 "Effects volume", "Mute"}));
    const std::vector<std::string> controls = labels(MenuPage::controls);
    ASSERT_GE(controls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(controls.begin(), controls.begin() + 3),
              (std::vector<std::string>{"Mouse sensitivity", "Invert look", "Field of view"}));
    const std::vector<MenuRow> main = pageRows(MenuPage::main);
    EXPECT_EQ(main[2].target, MenuPage::graphics);
    EXPECT_EQ(main[3].target, MenuPage::sound);
    EXPECT_EQ(main[4].target, MenuPage::controls);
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
        menu.click(page == MenuPage::graphics ? 2 : page == MenuPage::sound ? 3 : 4);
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
// for a save), Back on the main page not closing, a button row changing a value.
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
        {MenuInput::up, MenuPage::main, 5, false, false},    // round to Quit
        {MenuInput::down, MenuPage::main, 0, false, false},  // back round to Resume
        {MenuInput::right, MenuPage::main, 0, false, false},
        {MenuInput::down, MenuPage::main, 1, false, false},
        {MenuInput::down, MenuPage::main, 2, false, false},
        {MenuInput::choose, MenuPage::graphics, 0, false, false},
        {MenuInput::down, MenuPage::graphics, 1, false, false},
        {MenuInput::back, MenuPage::main, 0, true, false},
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
// selecting a row that does not exist, a click on Quit or Restart not reported, Resume not
// closing.
TEST(MenuModel, TheMouseHoversClicksAndTurnsTheWheel) {
    Menu menu = openMenu();
    menu.hover(4);
    EXPECT_EQ(menu.selected(), 4);
    menu.hover(17);
    EXPECT_EQ(menu.selected(), 4);
    EXPECT_EQ(menu.click(5).pressed, MenuButton::quit);
    EXPECT_EQ(menu.click(1).pressed, MenuButton::restart);
    menu.click(3);  // Sound
    ASSERT_EQ(menu.page(), MenuPage::sound);
    const MenuResult wheel = menu.wheel(1, -3);
    EXPECT_EQ(wheel.changed, Setting::musicVolume);
    EXPECT_NEAR(menu.value(Setting::musicVolume), 0.7, 1e-9);
    EXPECT_NEAR(menu.value(Setting::masterVolume), 1.0, 1e-9);
    EXPECT_EQ(menu.selected(), 1);
    menu.input(MenuInput::back);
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

}  // namespace
