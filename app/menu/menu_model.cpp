// The pause menu's pages, rows, values and navigation.
#include "app/menu/menu_model.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/trigonometric.hpp>
#include <random>

#include "app/files/settings.h"

namespace {

// Two values closer than this are the same choice: the values pass through floats (settings)
// and degree conversions.
constexpr double sameValue = 1e-4;

// Both ends are included. The quotient is rounded because a division such as 0.75 / 0.05 may land
// a hair under the whole number, and truncation would then lose the last choice; 0.25 to 1.0 by
// 0.05 gives a count of 15 and so 16 values.
std::vector<double> range(double from, double to, double step) {
    std::vector<double> values;
    const int count = static_cast<int>(std::lround((to - from) / step));
    // Each value is computed from its index rather than by repeated addition, so rounding errors
    // do not pile up along the list.
    for (int i = 0; i <= count; ++i) values.push_back(from + step * i);
    return values;
}

std::string percent(double value) {
    return std::to_string(std::lround(value * 100.0)) + "%";
}

// The threshold lies halfway between the stored 0 and 1, so no exact comparison of doubles is
// needed.
std::string onOff(double value) {
    return value > 0.5 ? "on" : "off";
}

MenuRow pageRow(const char* label, MenuPage target) {
    MenuRow row;
    row.kind = RowKind::page;
    row.label = label;
    row.target = target;
    return row;
}

// The kind is not set because a new MenuRow is already a button.
MenuRow buttonRow(const char* label, MenuButton button) {
    MenuRow row;
    row.label = label;
    row.button = button;
    return row;
}

MenuRow keyRow(Action action) {
    MenuRow row;
    row.kind = RowKind::key;
    row.label = actionLabel(action);
    row.action = action;
    return row;
}

MenuRow valueRow(const char* label, Setting setting) {
    MenuRow row;
    row.kind = RowKind::value;
    row.label = label;
    row.setting = setting;
    return row;
}

MenuRow backRow() {
    return buttonRow("Back", MenuButton::back);
}

// `playing` must already have its day filled in (withDay): the mark is a plain equality test, and
// a daily with seed 0 would not match the row that carries the day's real seed.
MenuRow levelRow(std::string label, const LevelChoice& level, std::string detail,
                 const LevelChoice& playing) {
    MenuRow row;
    row.kind = RowKind::level;
    row.label = std::move(label);
    row.level = level;
    row.detail = std::move(detail);
    row.marked = level == playing;
    return row;
}

// "2027-01-04": the day of the dungeon of the day.
std::string isoDate(const UtcDate& date) {
    // Cuts off the six characters of "Daily ", so it depends on dailyTitle putting exactly that
    // prefix before the date.
    return dailyTitle(date).substr(std::string("Daily ").size());
}

// A seed from the system's entropy source: the player's choice of a new dungeon, not the
// generator's randomness, which is a function of the seed alone.
std::uint64_t randomSeed() {
    std::random_device device;
    // One draw of the device gives 32 bits, so two are joined: the first fills the high half of
    // the seed, the second the low half.
    return (std::uint64_t(device()) << 32) ^ std::uint64_t(device());
}

// The digit a key types: the row of digits and the keypad's.
std::optional<char> digitOf(int glfwKey) {
    // GLFW numbers the digit keys consecutively in both blocks, so the offset from the block's 0
    // key is the digit itself.
    if (glfwKey >= GLFW_KEY_0 && glfwKey <= GLFW_KEY_9) return char('0' + glfwKey - GLFW_KEY_0);
    if (glfwKey >= GLFW_KEY_KP_0 && glfwKey <= GLFW_KEY_KP_9) {
        return char('0' + glfwKey - GLFW_KEY_KP_0);
    }
    return std::nullopt;
}

// A daily without a day stands for `today`'s.
LevelChoice withDay(const LevelChoice& level, const UtcDate& today) {
    // Seed 0 in a daily is the marker for "no day given". Other kinds pass through untouched, so a
    // plain dungeon of seed 0 keeps its seed.
    if (level.kind == LevelChoice::Kind::daily && level.seed == 0) {
        return LevelChoice::daily(dailySeed(today));
    }
    return level;
}

// A played level's title no longer than the longest a seed gives ("Dungeon " and twenty
// digits), so the panel keeps its width whatever the list holds.
std::string shortTitle(const std::string& title) {
    // 8 characters of "Dungeon " and 20 digits make 28; a longer title keeps its first 25
    // characters and ends in three dots, which is 28 again.
    const std::size_t longest = std::string("Dungeon 18446744073709551615").size();
    if (title.size() <= longest) return title;
    return title.substr(0, longest - 3) + "...";
}

const char* const seedPrompt = "Type the seed's digits: Enter plays it, Backspace deletes";

// Any button but restart gets the quit question, so another button that asks first needs its own
// text here.
std::string questionFor(MenuButton button) {
    const char* what = button == MenuButton::restart ? "Restart the run?" : "Quit the game?";
    return std::string(what) + " Enter: yes, Backspace: no";
}

// The choices on multiples of `big`, with the ends of the range kept so a big step reaches them.
std::vector<double> onMultiples(const std::vector<double>& list, double big) {
    // For the field of view (50 to 110 by 1, big step 5) this keeps 50, 55, ... 110. For the
    // sensitivity (0.1 to 5.0, big step 0.5) it keeps 0.1, 0.5, 1.0, ... 5.0, where 0.1 stays only
    // because it is an end.
    std::vector<double> kept;
    for (size_t i = 0; i < list.size(); ++i) {
        // The nearest multiple is compared with a tolerance, since a choice such as 0.1 + 0.1 * 4
        // need not equal 0.5 bit for bit.
        const double multiple = std::round(list[i] / big) * big;
        if (i == 0 || i + 1 == list.size() || std::abs(list[i] - multiple) < sameValue) {
            kept.push_back(list[i]);
        }
    }
    return kept;
}

}  // namespace

// Rounds to the nearest place and clamps it to the enum's range, so a value outside it gives the
// first or last choice instead of an invalid enumerator.
Antialiasing antialiasingChoice(double value) {
    const long place = std::lround(value);
    const long last = static_cast<long>(Antialiasing::samples8);
    return static_cast<Antialiasing>(std::clamp(place, 0L, last));
}

// Full screen comes from the argument, the window's actual state, and not from the settings. Mute
// has no setting to read and starts off.
MenuValues menuValues(const Settings& settings, bool fullScreen) {
    MenuValues v{};
    // The array is indexed by the enum's number, so a new Setting needs a line below; without one
    // its row starts at 0.
    auto set = [&v](Setting s, double value) { v[static_cast<size_t>(s)] = value; };
    set(Setting::antialiasing, menuChoice(settings.antialiasing));
    set(Setting::renderScale, settings.render_scale);
    set(Setting::dynamicResolution, settings.dynamic_resolution ? 1 : 0);
    set(Setting::targetFps, settings.target_fps);
    set(Setting::fullScreen, fullScreen ? 1 : 0);
    set(Setting::vsync, settings.vsync ? (*settings.vsync ? 1 : 0) : -1);
    set(Setting::brightness, settings.brightness);
    set(Setting::masterVolume, settings.master_volume);
    set(Setting::musicVolume, settings.music_volume);
    set(Setting::effectsVolume, settings.effects_volume);
    set(Setting::mute, 0);
    set(Setting::sensitivity, settings.sensitivity);
    set(Setting::invertLook, settings.invert_y ? 1 : 0);
    set(Setting::fieldOfView, glm::degrees(static_cast<double>(settings.fov)));
    set(Setting::ghost, settings.ghost ? 1 : 0);
    return v;
}

// The counterpart of menuValues, except that mute is not written. The numbers narrow from double
// to float here, which is why later comparisons use sameValue.
void toSettings(const MenuValues& values, Settings& settings) {
    auto get = [&values](Setting s) { return values[static_cast<size_t>(s)]; };
    auto flag = [&get](Setting s) { return get(s) > 0.5; };
    settings.antialiasing = antialiasingChoice(get(Setting::antialiasing));
    settings.render_scale = static_cast<float>(get(Setting::renderScale));
    settings.dynamic_resolution = flag(Setting::dynamicResolution);
    settings.target_fps = static_cast<int>(std::lround(get(Setting::targetFps)));
    settings.fullscreen = flag(Setting::fullScreen);
    const double vsync = get(Setting::vsync);
    // Three states from one number: below -0.5 is the driver's choice and leaves the optional
    // empty, above 0.5 is on, and what lies between is off.
    settings.vsync = vsync < -0.5 ? std::nullopt : std::optional<bool>(vsync > 0.5);
    settings.brightness = static_cast<float>(get(Setting::brightness));
    settings.master_volume = static_cast<float>(get(Setting::masterVolume));
    settings.music_volume = static_cast<float>(get(Setting::musicVolume));
    settings.effects_volume = static_cast<float>(get(Setting::effectsVolume));
    settings.sensitivity = static_cast<float>(get(Setting::sensitivity));
    settings.invert_y = flag(Setting::invertLook);
    // The row works in degrees, the setting in radians. 90 degrees goes out as a float near
    // 1.5707964 and returns a few millionths of a degree off, well inside sameValue.
    settings.fov = static_cast<float>(glm::radians(get(Setting::fieldOfView)));
    settings.ghost = flag(Setting::ghost);
}

std::string pageTitle(MenuPage page) {
    switch (page) {
        case MenuPage::main:
            return "Paused";
        case MenuPage::play:
            return "Play";
        case MenuPage::graphics:
            return "Graphics";
        case MenuPage::sound:
            return "Sound";
        case MenuPage::controls:
            return "Controls";
    }
    // Reached only by a number outside the enum, as each page returns above.
    return "";
}

// Builds the rows anew at each call. Their order matters: selectedRow is an index into this list,
// and opening the menu selects index 0, which must stay Resume.
std::vector<MenuRow> pageRows(MenuPage page) {
    switch (page) {
        case MenuPage::main:
            return {buttonRow("Resume", MenuButton::resume),
                    buttonRow("Restart run (new clock)", MenuButton::restart),
                    pageRow("Play", MenuPage::play),
                    pageRow("Graphics", MenuPage::graphics),
                    pageRow("Sound", MenuPage::sound),
                    pageRow("Controls", MenuPage::controls),
                    buttonRow("Quit", MenuButton::quit)};
        case MenuPage::graphics:
            return {valueRow("Antialiasing", Setting::antialiasing),
                    valueRow("Render scale", Setting::renderScale),
                    valueRow("Dynamic resolution", Setting::dynamicResolution),
                    valueRow("Target frame rate", Setting::targetFps),
                    valueRow("Full screen", Setting::fullScreen),
                    valueRow("Vsync", Setting::vsync),
                    valueRow("Brightness", Setting::brightness),
                    valueRow("Ghost of the best run", Setting::ghost),
                    backRow()};
        case MenuPage::sound:
            return {valueRow("Master volume", Setting::masterVolume),
                    valueRow("Music volume", Setting::musicVolume),
                    valueRow("Effects volume", Setting::effectsVolume),
                    valueRow("Mute", Setting::mute), backRow()};
        case MenuPage::controls: {
            std::vector<MenuRow> rows{valueRow("Mouse sensitivity", Setting::sensitivity),
                                      valueRow("Invert look", Setting::invertLook),
                                      valueRow("Field of view", Setting::fieldOfView)};
            // One key row per entry of allActions, in its order, so a new action there appears on
            // the page without a change here.
            for (Action action : allActions) rows.push_back(keyRow(action));
            rows.push_back(backRow());
            return rows;
        }
        case MenuPage::play:
            // A stand-alone list with the vault as the level playing and a default date. An actual
            // menu does not come through here: rowsOf calls playRows with its own state.
            return playRows(LevelChoice::vault(), {}, UtcDate{});
    }
    return {};
}

// Works in three parts: the four fixed rows, then the dungeons gathered in `listed`, then Back.
// With ten dungeons listed the page has 15 rows.
std::vector<MenuRow> playRows(const LevelChoice& playing, const std::vector<PlayedLevel>& played,
                              const UtcDate& today) {
    const LevelChoice daily = LevelChoice::daily(dailySeed(today));
    // The day is filled in once, before any comparison, so that the marks and the tests below all
    // see the same seed.
    const LevelChoice current = withDay(playing, today);

    std::vector<MenuRow> rows{levelRow("The Vault", LevelChoice::vault(), "", current),
                              levelRow("Dungeon of the day", daily, isoDate(today), current)};
    // Seed 0 is only a placeholder: `drawsSeed` makes choose() draw a seed and ignore this row's
    // level.
    MenuRow fresh = levelRow("New dungeon", LevelChoice::ofSeed(0), "", current);
    fresh.drawsSeed = true;
    // Takes back the mark levelRow sets when the dungeon playing happens to have seed 0 and so
    // equals the placeholder.
    fresh.marked = false;
    rows.push_back(fresh);
    MenuRow entry;
    entry.kind = RowKind::seedEntry;
    entry.label = "Enter seed";
    rows.push_back(entry);

    std::vector<PlayedLevel> listed;
    // The vault and today's daily have fixed rows above. A daily of an earlier day differs from
    // `daily` and so counts as a dungeon to list.
    const bool dungeon = current.kind != LevelChoice::Kind::vault && current != daily;
    const bool listedAlready =
        std::any_of(played.begin(), played.end(),
                    [&](const PlayedLevel& level) { return level.choice == current; });
    // Added before the others so that it comes first and the limit cannot cut it off. It has no
    // best time here, so its row shows "-".
    if (dungeon && !listedAlready) listed.push_back({current, levelTitle(current, today), {}});
    for (const PlayedLevel& level : played) {
        // The level put first counts towards the limit, leaving room for nine of `played` in that
        // case.
        if (listed.size() == playedLevelsShown) break;
        listed.push_back(level);
    }
    for (const PlayedLevel& level : listed) {
        rows.push_back(
            levelRow(shortTitle(level.title), level.choice, bestTimeText(level.bestMs), current));
    }
    rows.push_back(backRow());
    return rows;
}

// A negative time is shown like a missing one.
std::string bestTimeText(std::optional<std::int64_t> milliseconds) {
    if (!milliseconds || *milliseconds < 0) return "-";
    // Rounds to hundredths before splitting, so a carry reaches the seconds and minutes: 59995 ms
    // becomes 6000 hundredths and reads "1:00.00", not "0:60.00". 61234 ms becomes 6123 and reads
    // "1:01.23".
    const std::int64_t hundredths = (*milliseconds + 5) / 10;
    // A minute is 6000 hundredths. The test uses the rounded time, so 5999995 ms already reads
    // "100+ min" while 5999994 ms is still "99:59.99".
    if (hundredths >= 100 * 6000) return "100+ min";
    char text[32];
    std::snprintf(
        text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(hundredths / 6000),
        static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
    return text;
}

// step() searches these lists from either end for the nearest neighbour, so each must stay in
// ascending order.
std::vector<double> settingChoices(Setting setting, const std::vector<int>& samplesOffered) {
    switch (setting) {
        case Setting::antialiasing: {
            // Off and FXAA are offered whatever the driver supports. The sample counts follow in
            // enum order, which keeps the list ascending; offered counts of {2, 4, 16} add 2x and
            // 4x and ignore 16.
            std::vector<double> choices{menuChoice(Antialiasing::off),
                                        menuChoice(Antialiasing::fxaa)};
            for (Antialiasing choice :
                 {Antialiasing::samples2, Antialiasing::samples4, Antialiasing::samples8}) {
                const int samples = antialiasingSamples(choice);
                if (std::count(samplesOffered.begin(), samplesOffered.end(), samples) != 0) {
                    choices.push_back(menuChoice(choice));
                }
            }
            return choices;
        }
        case Setting::renderScale:
            return range(0.25, 1.0, 0.05);
        case Setting::targetFps:
            return {30, 45, 60, 75, 90, 120, 144, 165, 240};
        case Setting::vsync:
            return {-1, 0, 1};
        case Setting::brightness:
            return range(0.2, 2.0, 0.1);
        case Setting::masterVolume:
        case Setting::musicVolume:
        case Setting::effectsVolume:
            return range(0.0, 1.0, 0.1);
        case Setting::sensitivity:
            return range(0.1, 5.0, 0.1);
        case Setting::fieldOfView:
            return range(50.0, 110.0, 1.0);
        case Setting::dynamicResolution:
        case Setting::fullScreen:
        case Setting::mute:
        case Setting::invertLook:
        case Setting::ghost:
            return {0, 1};
    }
    // An empty list for a number outside the enum; step() then finds no neighbour and changes
    // nothing.
    return {};
}

// Each size should be a multiple of the setting's fine step, or onMultiples would find few choices
// besides the ends.
std::optional<double> bigStep(Setting setting) {
    if (setting == Setting::fieldOfView) return 5.0;
    if (setting == Setting::sensitivity) return 0.5;
    return std::nullopt;
}

std::string valueText(Setting setting, double value) {
    switch (setting) {
        case Setting::antialiasing: {
            // Goes through the clamping conversion, so an out-of-range value still shows a real
            // choice.
            const Antialiasing choice = antialiasingChoice(value);
            if (choice == Antialiasing::off) return "off";
            if (choice == Antialiasing::fxaa) return "FXAA";
            return std::to_string(antialiasingSamples(choice)) + "x";
        }
        case Setting::renderScale:
        case Setting::brightness:
        case Setting::masterVolume:
        case Setting::musicVolume:
        case Setting::effectsVolume:
            return percent(value);
        case Setting::targetFps:
            return std::to_string(std::lround(value)) + " fps";
        case Setting::vsync:
            // The driver's -1 must be tested first, since onOff would show it as "off".
            return value < -0.5 ? "driver" : onOff(value);
        case Setting::sensitivity: {
            char text[32];
            // Two significant digits hide the noise of the float: 0.30000001 reads "0.3", 2.5
            // stays "2.5" and 1.0 reads "1".
            std::snprintf(text, sizeof text, "%.2g", value);
            return text;
        }
        case Setting::fieldOfView:
            return std::to_string(std::lround(value)) + " degrees";
        case Setting::dynamicResolution:
        case Setting::fullScreen:
        case Setting::mute:
        case Setting::invertLook:
        case Setting::ghost:
            return onOff(value);
    }
    return "";
}

// New dungeon's seeds come from the system's entropy until setSeedSource replaces the function,
// for instance with a fixed one for repeatable results.
Menu::Menu(const MenuValues& values, std::vector<int> samplesOffered, const KeyBindings& bindings)
    : values(values),
      samplesOffered(std::move(samplesOffered)),
      bindings(bindings),
      drawSeed(randomSeed) {}

std::vector<MenuRow> Menu::rowsOf(MenuPage page) const {
    // The Play page depends on the level playing, the played list and the day, so its row count
    // can change when one of them is set; an index is good only for the rows it was taken from.
    if (page == MenuPage::play) return playRows(playing, played, today);
    return pageRows(page);
}

MenuResult Menu::toggle() {
    MenuResult result;
    if (open) {
        // Read before currentPage is reset below; afterwards it would be false for every page.
        result.leftPage = currentPage != MenuPage::main;
        result.closed = true;
        open = false;
    } else {
        open = true;
    }
    // Opening and closing share this reset, so no waiting key, question or half-typed seed
    // survives into the next opening.
    currentPage = MenuPage::main;
    selectedRow = 0;
    waiting.reset();
    question.reset();
    entering = false;
    digits.clear();
    message.clear();
    return result;
}

MenuResult Menu::keyPressed(int glfwKey) {
    // Without a key row waiting the key is ignored, so calling this at other times does no harm.
    if (!open || !waiting) return {};
    const Action action = *waiting;
    // The wait ends whatever the key turns out to be: after a refused key the row must be chosen
    // again.
    waiting.reset();
    // Tested before rebind, so Backspace cannot be bound to an action from this menu.
    if (glfwKey == GLFW_KEY_BACKSPACE) {
        message.clear();
        return {};
    }
    const Rebinding rebinding = rebind(bindings, action, glfwKey);
    // Must follow rebind, which works on `bindings`: the line is written from the bindings as they
    // stand afterwards.
    say(rebindingLine(action, glfwKey, rebinding, bindings),
        rebinding.accepted ? MessageKind::note : MessageKind::warning);
    MenuResult result;
    result.rebound = rebinding.accepted;
    return result;
}

// The states that capture input are tested first, in order: a waiting key row, the seed entry, a
// pending question. Ordinary navigation is reached when none of them has taken the input.
MenuResult Menu::input(MenuInput what, int repeat) {
    if (!open) return {};
    // Every input but back is swallowed, so an arrow key pressed to be bound does not also move
    // the selection.
    if (waiting) {
        if (what == MenuInput::back) keyPressed(GLFW_KEY_BACKSPACE);
        return {};
    }
    if (entering) {
        // Choosing takes the same path as the Enter key, so a pad can confirm a seed and an empty
        // one gets the same warning.
        if (what == MenuInput::choose) return typed(GLFW_KEY_ENTER);
        if (what == MenuInput::back) leaveSeedEntry();
        return {};
    }
    if (question) {
        if (what == MenuInput::choose) {
            MenuResult result;
            // Copied out before withdrawQuestion empties the optional. The menu stays open; the
            // caller carries out the restart or quit.
            result.pressed = *question;
            withdrawQuestion();
            return result;
        }
        withdrawQuestion();
        // Going back has already been used up as the "no"; without this return it would leave the
        // page or close the menu too. Other inputs fall through and act as usual.
        if (what == MenuInput::back) return {};
    }
    const std::vector<MenuRow> rowList = rows();
    const int count = static_cast<int>(rowList.size());
    // Refers into the local `rowList`, which must therefore outlive the switch. selectedRow is in
    // range because the calls that set it check it or reset it.
    const MenuRow& row = rowList[static_cast<size_t>(selectedRow)];
    switch (what) {
        case MenuInput::up:
            // `count` is added first because the remainder of a negative number is negative in
            // C++: from row 0 of 7 this gives (0 + 6) % 7 = 6, the last row.
            selectedRow = (selectedRow + count - 1) % count;
            return {};
        case MenuInput::down:
            selectedRow = (selectedRow + 1) % count;
            return {};
        case MenuInput::left:
        case MenuInput::right:
            if (row.kind != RowKind::value) return {};
            // No wrapping for held keys, so a sweep stops at the end of the range. The ninth event
            // of a held key, repeat 8, is the first big step.
            return step(row.setting, what == MenuInput::right ? 1 : -1, false,
                        repeat >= repeatsBeforeBigSteps);
        case MenuInput::choose:
            return choose(selectedRow);
        case MenuInput::back:
            return goBack();
    }
    return {};
}

void Menu::hover(std::optional<int> row) {
    // While a key or a seed is awaited the selection stays put, so a stray mouse movement cannot
    // move the bar off the row being filled in.
    if (!open || waiting || entering || !row || *row < 0 ||
        *row >= static_cast<int>(rows().size())) {
        return;
    }
    // Moving to another row is moving on from a question.
    if (*row != selectedRow) withdrawQuestion();
    selectedRow = *row;
}

MenuResult Menu::click(int row) {
    if (!open || waiting || entering || row < 0 || row >= static_cast<int>(rows().size())) {
        return {};
    }
    // A second click on the row that asked is the "yes". A click on another row withdraws the
    // question and chooses that row, which may ask a question of its own.
    if (question && row == selectedRow) return input(MenuInput::choose);
    withdrawQuestion();
    selectedRow = row;
    return choose(row);
}

MenuResult Menu::wheel(int row, int steps) {
    if (!open || waiting || entering || row < 0 || row >= static_cast<int>(rows().size()) ||
        steps == 0) {
        return {};
    }
    withdrawQuestion();
    // The row becomes the selected one even if it holds no value and the wheel changes nothing.
    selectedRow = row;
    // A copy, because rows() returns a temporary vector and a reference to its element would
    // dangle after this line.
    const MenuRow target = rows()[static_cast<size_t>(row)];
    if (target.kind != RowKind::value) return {};
    MenuResult result;
    for (int i = 0; i < std::abs(steps); ++i) {
        const MenuResult one = step(target.setting, steps > 0 ? 1 : -1, false);
        // Steps beyond the end report no change and must not erase an earlier one: three notches
        // up from 80% volume go to 90% and 100%, and the third does nothing, yet the change is
        // still reported.
        if (one.changed) result = one;
    }
    return result;
}

// `row` must be in range; input and click see to that. The row is copied because toggle and goTo
// switch the page while its fields are still in use.
MenuResult Menu::choose(int row) {
    const MenuRow chosen = rows()[static_cast<size_t>(row)];
    switch (chosen.kind) {
        case RowKind::page:
            return goTo(chosen.target);
        case RowKind::value:
            // Wrapping lets a row be operated with one button alone: from the last choice it goes
            // on to the first.
            return step(chosen.setting, 1, true);
        case RowKind::key:
            waiting = chosen.action;
            message = "Press a key for " + chosen.label + " (Backspace cancels)";
            return {};
        case RowKind::level:
            // The seed is drawn at the moment of choosing, so each choice of New dungeon asks for
            // a fresh one.
            return chooseLevel(chosen.drawsSeed ? LevelChoice::ofSeed(drawSeed()) : chosen.level);
        case RowKind::seedEntry:
            entering = true;
            digits.clear();
            say(seedPrompt, MessageKind::question);
            return {};
        case RowKind::button:
            break;
    }
    switch (chosen.button) {
        case MenuButton::resume:
            return toggle();
        case MenuButton::back:
            return goBack();
        case MenuButton::restart:
        case MenuButton::quit:
            // Nothing is carried out yet. The next choose finds the question in input() and
            // reports the button as pressed.
            question = chosen.button;
            say(questionFor(chosen.button), MessageKind::question);
            return {};
        case MenuButton::none:
            break;
    }
    return {};
}

MenuResult Menu::typed(int glfwKey) {
    if (!open || !entering) return {};
    if (const std::optional<char> digit = digitOf(glfwKey)) {
        // The length is tested apart from the value, because leading zeros could otherwise go on
        // forever without raising the number.
        if (digits.size() >= seedDigitsMax) {
            say("A seed has at most 20 digits.", MessageKind::warning);
        } else if (!parseLevelChoice(digits + *digit)) {
            say("A seed is at most 18446744073709551615.", MessageKind::warning);
        } else {
            digits += *digit;
            // Showing the prompt again replaces a warning left by the digit refused before.
            say(seedPrompt, MessageKind::question);
        }
        return {};
    }
    if (glfwKey == GLFW_KEY_BACKSPACE) {
        if (digits.empty()) {
            leaveSeedEntry();
        } else {
            digits.pop_back();
            say(seedPrompt, MessageKind::question);
        }
        return {};
    }
    if (glfwKey == GLFW_KEY_ENTER || glfwKey == GLFW_KEY_KP_ENTER) {
        // Entry goes on after a failed parse, so the player can type digits and press Enter again.
        const std::optional<LevelChoice> seed = parseLevelChoice(digits);
        if (!seed) {
            say("Type a seed first: its digits, 0 to 9.", MessageKind::warning);
            return {};
        }
        return chooseLevel(*seed);
    }
    return {};
}

// Leaves the page and the selected row as they are, unlike toggle and goTo.
void Menu::leaveSeedEntry() {
    entering = false;
    digits.clear();
    message.clear();
}

// A level chosen: the menu closes (saving the page) and names the level.
MenuResult Menu::chooseLevel(const LevelChoice& level) {
    // toggle() runs first because it makes the result that the level is then added to; `closed`
    // and `leftPage` come from it. It also clears the typed digits, so `level` must not depend on
    // them.
    MenuResult result = toggle();
    result.level = level;
    // The day is filled in before comparing, so a daily given without one still matches today's
    // row and is not loaded again.
    result.levelPlaying = withDay(playing, today) == level;
    return result;
}

// Returns an empty result when nothing changes, so callers apply a setting only after a real step.
// `wrap` has an effect upwards only.
MenuResult Menu::step(Setting setting, int direction, bool wrap, bool big) {
    std::vector<double> list = choices(setting);
    // `big` is ignored for settings without a big step; those go on moving by one choice however
    // long the key is held.
    if (const std::optional<double> size = bigStep(setting); size && big) {
        list = onMultiples(list, *size);
    }
    double& current = values[static_cast<size_t>(setting)];
    std::optional<double> next;
    if (direction > 0) {
        // The first choice clearly above the value, which need not be in the list itself: a render
        // scale of 0.33 goes up to 0.35. With the big list a field of view of 73 goes to 75.
        const auto above = std::find_if(list.begin(), list.end(),
                                        [&](double c) { return c > current + sameValue; });
        if (above != list.end()) {
            next = *above;
        } else if (wrap && !list.empty()) {
            next = list.front();
        }
    } else {
        // Searching from the back finds the largest choice below: 0.33 goes down to 0.30, and 300
        // fps from a settings file comes down to 240.
        const auto below = std::find_if(list.rbegin(), list.rend(),
                                        [&](double c) { return c < current - sameValue; });
        if (below != list.rend()) next = *below;
    }
    // The second test covers wrapping in a list whose first choice is already the value, which is
    // no change to report.
    if (!next || std::abs(*next - current) < sameValue) return {};
    current = *next;
    MenuResult result;
    result.changed = setting;
    return result;
}

MenuResult Menu::goTo(MenuPage page) {
    MenuResult result;
    result.leftPage = currentPage != MenuPage::main;
    // Kept before the page changes, since the loop below looks for the link that leads to it.
    const MenuPage left = currentPage;
    currentPage = page;
    selectedRow = 0;
    // Back on the main page, the link of the page just left: a Down and Enter meant for the next
    // page then reaches it.
    const std::vector<MenuRow> rowList = rows();
    // Finds a match only when returning to the main page, the one page with links: coming from
    // Sound selects row 4. On the other pages the selection stays at 0.
    for (size_t i = 0; i < rowList.size(); ++i) {
        if (rowList[i].kind == RowKind::page && rowList[i].target == left) {
            selectedRow = static_cast<int>(i);
        }
    }
    waiting.reset();
    question.reset();
    entering = false;
    digits.clear();
    message.clear();
    return result;
}

MenuResult Menu::goBack() {
    // There is nothing above the main page, so going back from it closes the menu just as Resume
    // does.
    if (currentPage == MenuPage::main) return toggle();
    return goTo(MenuPage::main);
}

void Menu::withdrawQuestion() {
    // Without a question the message line may hold something else, such as the note about a key
    // just bound, and must be left alone.
    if (!question) return;
    question.reset();
    message.clear();
}
