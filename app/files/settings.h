// The user settings (sections window, camera, controls, graphics, sound and game), read once at
// start-up before anything else: the shipped assets/settings.ini, then the player's own file,
// whose keys override the shipped ones key by key. The game writes only the player's file
// (app/files/settings_writer.h), never the shipped one.
//
// Each key resolves through three layers: the built-in default, the shipped file, the player's
// file. A layer's value that does not parse or cannot work is refused with one console line and
// the key keeps the value of the layer below; a value of the shipped file that does not parse is
// refused silently, as it always was. Numbers parse only whole and in decimal: a whole number is
// an optional sign and digits ("010" is ten; "1e4", "0x100", "1,280" and "800px" do not parse), a
// real number decimal digits with an optional point and exponent. A key given twice in one file
// (or continued on an indented line) is refused in either file, its values shown on one line
// joined by " | ". The lines:
//   ERROR: Failed to load '<path>'. Using default values instead.        (shipped file unreadable)
//   ERROR: Failed to load '<path>'. Using the shipped settings instead.  (player's file unreadable)
//   ERROR: [<section>] <key> = <value> in '<path>' cannot work (needs <rule>).
//          Using <fallback> instead.                                     (one line)
// where <fallback> is "the default <value>" or "<value> from '<shipped path>'".
// The [controls] keys forward, back, left, right, run, creep, jump and interact take key names
// ("W", "Left Shift", "Space", ...); a name no key has, a command key, or a key another action
// already has in the end is refused the same way (of two actions on one key, the one set in the
// higher file, or the later in that order, gives way). [game] level takes "vault", "daily" or a
// seed (level/level_choice.h); a value that is neither word and not all digits does not parse, a
// number of digits beyond 2^64-1 cannot work.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/files/antialiasing.h"
#include "framework/brightness.h"
#include "level/level_choice.h"
#include "physics/action_keys.h"

struct Settings {
    int width = 800;            // window width; camera aspect and HUD layout use it
    int height = 800;           // window height
    int refresh_rate = 60;      // refresh-rate hint, effective in full screen only
    bool fullscreen = false;    // full screen on the primary monitor, otherwise windowed
    float brightness = 1.0f;    // multiplies the ambient coefficient of loaded materials
    std::optional<bool> vsync;  // swap interval 1 (true) or 0 (false); absent: the driver's
    float fov = 1.0471976f;     // vertical field of view in radians (60 degrees)
    float near = 0.1f;          // near clipping plane distance
    float far = 100.0f;         // far clipping plane distance
    float sensitivity = 1.5f;   // mouse-look sensitivity (cameraSensitivity below)
    bool invert_y = false;      // moving the mouse down tilts the view up
    Antialiasing antialiasing = Antialiasing::samples4;  // of the 3D view
    float render_scale = 1.0f;       // the largest scale of the scene target, 0.25 to 1
    bool dynamic_resolution = true;  // lower scale and samples to hold target_fps
    int target_fps = 30;             // the frame rate dynamic resolution holds, 10 to 240
    float master_volume = 1.0f;      // 0 to 1, over every sound (sound/sound_volumes.h)
    float music_volume = 1.0f;       // 0 to 1, over the music
    float effects_volume = 1.0f;     // 0 to 1, over the torches and the player's own sounds
    KeyBindings keys;                // the key of each of the player's actions
    bool ghost = true;               // the best run's ghost shown at start (G toggles it)
    LevelChoice level;               // the level played at start: the vault, daily or a seed
};

// The camera's sensitivity (radians of turn per pixel of cursor motion) for the settings' mouse
// sensitivity: a thousandth of it.
float cameraSensitivity(float sensitivity);

// Where the game looks for its shipped settings, relative to the working directory.
extern const char* const settingsPath;

// The player's settings file: $XDG_CONFIG_HOME/umbravault/settings.ini, or
// $HOME/.config/umbravault/settings.ini when XDG_CONFIG_HOME is unset, empty or not absolute.
// Empty when neither variable gives a place.
std::string userSettingsPath();

// Reads the shipped file at `path`, then the player's file at `userPath` when it exists (an empty
// path: none), layered as above. Stores the brightness into the process-wide `brightness` and the
// key bindings into `player.keyBindings`.
Settings loadSettings(const std::string& path = settingsPath,
                      const std::string& userPath = userSettingsPath());
// The shipped file at `path` alone, as loadSettings reads it without a player's file, touching no
// process-wide value and printing nothing: what the settings writer compares against.
Settings loadShippedSettings(const std::string& path = settingsPath);

// One key the player's file must change so that it reads back as wanted: `text` is the value as
// the reader reads it; without a text the key's lines go (the value is then the shipped one).
struct SettingEdit {
    std::string section;
    std::string name;
    std::optional<std::string> text;
};
// The edits that make the player's file at `userPath` (missing: an empty file) read back as
// `values` over `shipped`: a key the file holds changes only when it reads otherwise now; a key
// it lacks is added only when its value differs from the shipped one.
std::vector<SettingEdit> settingEdits(const std::string& userPath, const Settings& values,
                                      const Settings& shipped);

// Sets the swap interval the vsync key asks for through `setSwapInterval` (glfwSwapInterval in
// the game, with the window's context current); makes no call when the key is absent.
void applySwapInterval(const Settings& settings, void (*setSwapInterval)(int));
