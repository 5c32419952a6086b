// The pause menu's model: its pages, their rows, the values the rows show and change, and the
// navigation between them. Pure: no window, no GL, no game part; the running game
// (app/menu/game_menu.h) routes input here, reads what happened from each call's `MenuResult`,
// applies changed values and draws the rows (app/menu/menu_drawing.h).
//
// Every page but the main one ends in a Back row; going back (the row, Backspace, the pad's B, a
// right click) returns to the main page with the link of the page just left selected.
//
// A value row holds a number and a sorted list of the numbers it may take. Left and Right (and the
// wheel) step to the next choice below or above the value, stopping at the ends; Enter and a click
// step up and come round to the first choice after the last, so a click always changes something.
// A value that lies between choices (written by hand into the settings file) is shown as it is
// and steps to the neighbouring choice. The rows with many fine choices (field of view,
// sensitivity) have a big step as well: a key held past `repeatsBeforeBigSteps` repeats moves from
// one multiple of it to the next, so holding sweeps the range and a tap still moves one choice.
//
// A key row (one per rebindable action on the Controls page) waits, once chosen, for the next key:
// that key is bound to the action (app/input/key_bindings.h: a key another action holds swaps the
// two, a command key is refused) and the page says what happened; Backspace cancels.
//
// Restart run and Quit ask first, on the page's message line: choosing again (Enter, the pad's A,
// a click on the same row) says yes, going back says no, anything else withdraws the question and
// acts as usual.
//
// The Play page lists the levels: the vault, the dungeon of the day, a new dungeon (a random
// seed), a seed typed in, and the dungeons played last (given from outside, most recent first,
// with their best times). The row of the level playing is marked. Choosing a level loads
// nothing here: the menu closes and its result names the level (`MenuResult::level`), which the
// game saves and loads (the level already playing is only saved). The seed row, once
// chosen, takes digits (`typed`): Backspace deletes the last one and, with none left, leaves the
// row, as going back does; Enter plays the seed; at most `seedDigitsMax` digits whose number is
// at most 2^64-1, every other key ignored.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/files/antialiasing.h"
#include "app/input/key_bindings.h"
#include "level/level_choice.h"

struct Settings;

enum class MenuPage { main, play, graphics, sound, controls };

// A dungeon played before, for the Play page: the choice that plays it again, the name it is
// shown by ("Dungeon 424242", "Daily 2027-01-04"), the best time there (none: never finished).
struct PlayedLevel {
    LevelChoice choice;
    std::string title;
    std::optional<std::int64_t> bestMs;
};
// The played dungeons the Play page lists at most, the one playing among them.
inline constexpr std::size_t playedLevelsShown = 10;
// The digits a typed seed may have: 2^64-1 has twenty.
inline constexpr std::size_t seedDigitsMax = 20;

// The values the menu changes, one number each (on/off rows hold 0 or 1, vsync -1 for the
// driver's choice, 0 off, 1 on; antialiasing the choice's place in `Antialiasing`, menuChoice; the
// field of view in degrees).
enum class Setting {
    antialiasing,
    renderScale,
    dynamicResolution,
    targetFps,
    fullScreen,
    vsync,
    brightness,
    masterVolume,
    musicVolume,
    effectsVolume,
    mute,
    sensitivity,
    invertLook,
    fieldOfView,
    ghost,
};
inline constexpr int settingCount = static_cast<int>(Setting::ghost) + 1;

// The antialiasing row's value for a choice and back: its place in the enum, whose order is the
// row's (off, FXAA, 2x, 4x, 8x).
constexpr double menuChoice(Antialiasing choice) {
    return static_cast<double>(static_cast<int>(choice));
}
Antialiasing antialiasingChoice(double value);

using MenuValues = std::array<double, settingCount>;

// The menu's values from the settings in force and the window (full screen or not), and back:
// `toSettings` writes every menu value into `settings`, leaving the keys the menu has no row for.
MenuValues menuValues(const Settings& settings, bool fullScreen);
void toSettings(const MenuValues& values, Settings& settings);

// What a row does when chosen. `level`: asks for a level; `seedEntry`: takes a seed's digits.
enum class RowKind { button, page, value, key, level, seedEntry };

enum class MenuButton { none, resume, restart, quit, back };

struct MenuRow {
    RowKind kind = RowKind::button;
    std::string label;
    MenuButton button = MenuButton::none;     // RowKind::button
    MenuPage target = MenuPage::main;         // RowKind::page
    Setting setting = Setting::antialiasing;  // RowKind::value
    Action action = Action::forward;          // RowKind::key
    LevelChoice level;                        // RowKind::level: the level asked for
    bool drawsSeed = false;                   // RowKind::level: New dungeon, a seed drawn anew
    std::string detail;                       // RowKind::level: the day, the best time
    bool marked = false;                      // RowKind::level: the level playing
};

// The page's title and rows, in order; the Play page's without a level playing or played.
std::string pageTitle(MenuPage page);
std::vector<MenuRow> pageRows(MenuPage page);
// The Play page's rows: the vault, the dungeon of `today`, New dungeon, Enter seed, then the
// first `playedLevelsShown` of `played` (the level playing put first when it is a dungeon not
// among them), Back. A daily without a day is `today`'s.
std::vector<MenuRow> playRows(const LevelChoice& playing, const std::vector<PlayedLevel>& played,
                              const UtcDate& today);
// A best time as the Play page shows it: m:ss.cc to the nearest hundredth, "100+ min" from a
// hundred minutes on, "-" for none.
std::string bestTimeText(std::optional<std::int64_t> milliseconds);
// What the label of the level playing starts with on the Play page.
inline constexpr const char* playingMark = "* ";

// The numbers a setting may take, ascending. Antialiasing offers off and the counts of
// `samplesOffered` among 2, 4 and 8.
std::vector<double> settingChoices(Setting setting, const std::vector<int>& samplesOffered);
// A value as the row shows it ("4x", "75%", "on", "90").
std::string valueText(Setting setting, double value);

// The navigation a key, button or wheel asks for.
enum class MenuInput { up, down, left, right, choose, back };

// A held key's repeats that step one choice each before a value row takes its big steps.
inline constexpr int repeatsBeforeBigSteps = 8;
// The big step of a value row that has one (field of view 5 degrees, sensitivity 0.5), else none.
std::optional<double> bigStep(Setting setting);

// What the message line says, which picks its colour: a note (a key bound, a save that worked),
// a question waiting for yes or no, a warning (a key refused, a save that failed).
enum class MessageKind { note, question, warning };

// What one call did, for the frame to act on.
struct MenuResult {
    std::optional<Setting> changed;         // a value changed: apply it
    bool leftPage = false;                  // a page other than main was left: save the values
    bool closed = false;                    // the menu closed (Resume, Back on main, the open key)
    MenuButton pressed = MenuButton::none;  // Restart run or Quit was pressed
    bool rebound = false;                   // the key bindings changed
    std::optional<LevelChoice> level;       // a level was chosen on the Play page: save it and,
    bool levelPlaying = false;              // unless it is the one playing already, load it
};

class Menu {
public:
    // The values and key bindings at start-up and what the driver offers for antialiasing.
    Menu(const MenuValues& values, std::vector<int> samplesOffered,
         const KeyBindings& bindings = KeyBindings());
    Menu() : Menu(MenuValues{}, {}) {}

    bool isOpen() const { return open; }
    // Opens on the main page with Resume selected, or closes (leaving a page first).
    MenuResult toggle();

    // `repeat`: how often the key has repeated while held, 0 for a press (Left and Right take big
    // steps from `repeatsBeforeBigSteps` on).
    MenuResult input(MenuInput what, int repeat = 0);
    // The mouse: `row` is the row under the cursor (none: not over a row). Hovering selects;
    // a click chooses; the wheel changes a value row under the cursor by `steps` (up positive).
    void hover(std::optional<int> row);
    // While a key row waits: the key pressed (Backspace cancels, as going back does).
    bool waitingForKey() const { return waiting.has_value(); }
    // Restart run or Quit asked and waiting for yes or no.
    bool asking() const { return question.has_value(); }
    MenuResult keyPressed(int glfwKey);
    MenuResult click(int row);
    MenuResult wheel(int row, int steps);
    // While the seed row takes digits: a key pressed there (see the header).
    bool enteringSeed() const { return entering; }
    const std::string& seedDigits() const { return digits; }
    MenuResult typed(int glfwKey);

    // What the Play page lists: the level playing (a daily with its day), the dungeons played
    // last, the day in UTC (the dungeon of the day's), and where New dungeon's seeds come from
    // (std::random_device unless set).
    void setPlaying(const LevelChoice& level) { playing = level; }
    void setPlayedLevels(std::vector<PlayedLevel> levels) { played = std::move(levels); }
    void setToday(const UtcDate& date) { today = date; }
    void setSeedSource(std::function<std::uint64_t()> source) { drawSeed = std::move(source); }
    const LevelChoice& levelPlaying() const { return playing; }

    MenuPage page() const { return currentPage; }
    int selected() const { return selectedRow; }
    std::vector<MenuRow> rows() const { return rowsOf(currentPage); }
    // The rows `page` has now.
    std::vector<MenuRow> rowsOf(MenuPage page) const;
    double value(Setting setting) const { return values[static_cast<size_t>(setting)]; }
    const MenuValues& allValues() const { return values; }
    const KeyBindings& keys() const { return bindings; }
    // Sets a value from outside (F11 switched full screen, M muted) so the row shows it.
    void setValue(Setting setting, double v) { values[static_cast<size_t>(setting)] = v; }
    std::vector<double> choices(Setting setting) const {
        return settingChoices(setting, samplesOffered);
    }

    // One line under the rows, of its kind; cleared when the page changes.
    void say(std::string text, MessageKind kind) {
        message = std::move(text);
        messageKind = kind;
    }
    std::string message;
    MessageKind messageKind = MessageKind::note;

private:
    MenuResult choose(int row);
    MenuResult step(Setting setting, int direction, bool wrap, bool big = false);
    MenuResult goTo(MenuPage page);
    MenuResult goBack();
    void withdrawQuestion();
    MenuResult chooseLevel(const LevelChoice& level);
    void leaveSeedEntry();

    bool open = false;
    MenuPage currentPage = MenuPage::main;
    int selectedRow = 0;
    MenuValues values{};
    std::vector<int> samplesOffered;
    KeyBindings bindings;
    std::optional<Action> waiting;
    std::optional<MenuButton> question;  // the button that asked, on the selected row
    LevelChoice playing;
    std::vector<PlayedLevel> played;
    UtcDate today;
    std::function<std::uint64_t()> drawSeed;
    bool entering = false;  // the seed row takes digits
    std::string digits;     // the seed's digits typed so far
};
