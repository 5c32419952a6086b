// The pause menu in the running game: the process-wide menu, the keys, pad and mouse routed to
// it, its values applied to the game's parts the moment they change, and the pause it holds.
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
// Applied at once: antialiasing, render scale, dynamic resolution and target frame rate restart
// the game's dynamic resolution with the new ceiling (app/render/game_scene.h); full screen and
// vsync act on the window; brightness rescales every loaded material's ambient weight; the volumes
// and mute go to the sound engines (sound/sound_volumes.h); sensitivity, invert and field of
// view go to both player cameras (the start-up camera and the one F1 made), projection included.
#pragma once

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "app/menu/menu_model.h"

struct GLFWwindow;
struct Race;
struct Settings;
class WindowMode;
class WindowPause;

extern Menu gameMenu;

// The menu of the game just started: its values from the settings in force, antialiasing
// choices from what the driver offers; `pause` (the game's) follows the menu from now on, and the
// full-screen row switches through `windowMode` (the game's), and Restart run starts a new run of
// `race` (the game's).
void startMenu(const Settings& settings, bool fullScreen, std::vector<int> samplesOffered,
               WindowPause& pause, WindowMode& windowMode, Race& race);

// Opens or closes the menu and the pause with it.
void toggleGameMenu();

// The key callback's part (app/key_commands.h): true when the menu took the key.
bool menuTakesKey(int key, int action);

// The mouse while the menu is open, as GLFW callbacks: the cursor in window coordinates
// (converted to framebuffer pixels), a left click (the row under the cursor), a right click
// (back, wherever the cursor is), the wheel.
void menuCursorCallback(GLFWwindow* window, double x, double y);
void menuMouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
void menuScrollCallback(GLFWwindow* window, double dx, double dy);

// Acts on what a menu call did: applies a changed value, restarts, quits, lifts the pause.
void actOnMenu(const MenuResult& result);
// The settings in force written into the player's file at `userPath` (app/files/settings_writer.h);
// a file that cannot be written gives its line on the page as a warning (and in the console) and
// false. Leaving a page saves this way, and says so on the main page when something had changed.
bool saveMenuSettings(const std::string& userPath);
// One value of `values` applied to the running game.
void applyMenuSetting(Setting setting, const MenuValues& values);

// The menu over the frame at the framebuffer's size, when open (nothing otherwise).
void drawGameMenu(glm::ivec2 framebuffer);
