// The pause menu in the running game: the game's menu (its model, its painter and what it keeps
// between calls), the keys, pad and mouse routed to it, its values applied to the game's parts the
// moment they change, and the pause it holds. The game owns one (app/game.h).
//
// F10 (and the pad's Start, which the pad turns into F10) opens and closes it. While it is open
// the window's pause (app/input/window_pause.h) holds the game exactly as a lost focus does, and
// every key goes to the menu except Escape (ends the game), F11 (full screen) and F12
// (screenshot). The menu's navigation keys act when pressed, and moving and changing a value again
// while held (the system's key repeat, for keys pressed since the menu opened); F10 acts when
// released, as every command does.
//
// Rebinding a key sets the process-wide bindings (physics/action_keys.h), so the new key walks at
// once. Leaving a page saves the settings in force into the player's settings file.
//
// The values the game changes outside the menu (full screen by F11, mute by M, the ghost by G) are
// read back into the rows before the menu takes any input and before it is drawn, so every row
// shows what is in force and the next save writes that.
//
// The Play page (app/menu/menu_model.h) loads nothing itself: a level chosen there closes the
// menu and, unless it is the level playing, waits in `takeLevelRequest` for the game, which loads
// it; the choice is also the `[game] level` the closing save writes (a daily as "daily", a new
// dungeon as its seed). The
// game tells the menu which level plays (`setPlaying`) and which dungeons were played last
// (`setPlayedLevels`); the day of the dungeon of the day is read from the clock, in UTC, each
// time the menu opens.
//
// Applied at once: antialiasing, render scale, dynamic resolution and target frame rate restart
// the game's dynamic resolution with the new ceiling (app/render/game_scene.h); full screen and
// vsync act on the window; brightness rescales every loaded material's ambient weight; the volumes
// and mute go to the sound engines (sound/sound_volumes.h); sensitivity, invert and field of
// view go to both player cameras (the start-up camera and the one F1 made), projection included.
#pragma once

#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/files/settings.h"
#include "app/menu/menu_model.h"

struct GLFWwindow;
class MenuPainter;
struct Race;
class WindowMode;
class WindowPause;
struct GameScene;

class GameMenu {
public:
    GameMenu();
    ~GameMenu();

    // The menu of the game just started: its values from the settings in force, antialiasing
    // choices from what the driver offers; `pause` (the game's) follows the menu from now on, and
    // the full-screen row switches through `windowMode` (the game's), and Restart run starts a new
    // run of `race` (the game's); the graphics rows change `scene` (the game's).
    void start(const Settings& settings, bool fullScreen, std::vector<int> samplesOffered,
               WindowPause& pause, WindowMode& windowMode, Race& race, GameScene& scene);

    // Opens or closes the menu and the pause with it.
    void toggle();

    // The level playing (a daily with its day's seed) and the dungeons played last, most recent
    // first, for the Play page; kept over a start.
    void setPlaying(const LevelChoice& level);
    void setPlayedLevels(std::vector<PlayedLevel> levels);
    // The level chosen on the Play page since the last call, once; none when none was.
    std::optional<LevelChoice> takeLevelRequest();
    // Where the day comes from when the menu opens (tests set their own).
    UtcDate (*today)() = utcToday;

    // The key callback's part (app/key_commands.h): true when the menu took the key.
    bool takesKey(int key, int action);

    // The mouse while the menu is open, from the window's GLFW callbacks: the cursor moved (in
    // window coordinates, converted to framebuffer pixels), a button (left: the row under the
    // cursor; right: back, wherever the cursor is), the wheel.
    void cursorMoved(GLFWwindow* window);
    void mouseButton(GLFWwindow* window, int button, int action);
    void scrolled(GLFWwindow* window, double dy);

    // Acts on what a menu call did: applies a changed value, restarts, quits, lifts the pause.
    void act(const MenuResult& result);
    // The settings in force written into the player's file at `userPath`
    // (app/files/settings_writer.h); a file that cannot be written gives its line on the page as a
    // warning (and in the console) and false. Leaving a page saves this way, and says so on the
    // main page when something had changed.
    bool save(const std::string& userPath);
    // One value of `values` applied to the running game.
    void apply(Setting setting, const MenuValues& values);

    // The menu over the frame at the framebuffer's size, when open (nothing otherwise).
    void draw(glm::ivec2 framebuffer);

    bool isOpen() const { return model.isOpen(); }

    // The pages, rows and values.
    Menu model;
    // Built at start-up once the context is current (app/menu/menu_drawing.h), emptied with the
    // game; none before.
    std::unique_ptr<MenuPainter> painter;

private:
    void applyResolution(const MenuValues& values);
    void applyWindow(Setting setting, const MenuValues& values);
    void followOutsideChanges();
    std::optional<int> rowUnderCursor(GLFWwindow* window) const;

    // The settings in force: the start-up's, with every menu change written in; and the shipped
    // file's, which the player's file is written against.
    Settings inForce;
    Settings shipped;
    // A swap interval was set (by the settings or the menu): the driver's own choice can then only
    // come back with the next start, as GLFW cannot ask for it.
    bool swapIntervalSet = false;
    // The keys pressed since the menu opened, with how often each has repeated since: only their
    // repeats move the selection, so a walking key still held when the menu opens does not run
    // down its rows, and a value held long enough takes its big steps.
    std::map<int, int> repeatsInMenu;
    // A value or binding changed since the last save: leaving the page then says the save worked.
    bool changedSinceSave = false;
    // The pause of the game the menu was started in, which follows the menu; none before a start.
    WindowPause* gamePause = nullptr;
    // The full-screen switch of that game's window.
    WindowMode* gameWindowMode = nullptr;
    // The race that game's Restart run starts anew.
    Race* gameRace = nullptr;
    // That game's window, cameras, level and dynamic resolution.
    GameScene* gameScene = nullptr;
    // What the Play page lists, given by the game, and the level chosen there, not yet taken.
    LevelChoice playing;
    std::vector<PlayedLevel> played;
    std::optional<LevelChoice> levelRequest;
};
