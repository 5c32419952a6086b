// The user settings (sections window, camera, controls, graphics and sound), read once at
// start-up before anything else: the shipped assets/settings.ini, then the player's own file,
// whose keys override the shipped ones key by key. The game never writes either file.
//
// Each key resolves through three layers: the built-in default, the shipped file, the player's
// file. A layer's value that does not parse or cannot work is refused with one console line and
// the key keeps the value of the layer below; a value of the shipped file that does not parse is
// refused silently, as it always was. The lines:
//   ERROR: Failed to load '<path>'. Using default values instead.        (shipped file unreadable)
//   ERROR: Failed to load '<path>'. Using the shipped settings instead.  (player's file unreadable)
//   ERROR: [<section>] <key> = <value> in '<path>' cannot work (needs <rule>).
//          Using <fallback> instead.                                     (one line)
// where <fallback> is "the default <value>" or "<value> from '<shipped path>'".
#pragma once

#include <optional>
#include <string>

#include "framework/brightness.h"

struct Settings {
    int width = 800;                 // window width; camera aspect and HUD layout use it
    int height = 800;                // window height
    int refresh_rate = 60;           // refresh-rate hint, effective in full screen only
    bool fullscreen = false;         // full screen on the primary monitor, otherwise windowed
    float brightness = 1.0f;         // multiplies the ambient coefficient of loaded materials
    std::optional<bool> vsync;       // swap interval 1 (true) or 0 (false); absent: the driver's
    float fov = 1.0471976f;          // vertical field of view in radians (60 degrees)
    float near = 0.1f;               // near clipping plane distance
    float far = 100.0f;              // far clipping plane distance
    float sensitivity = 1.5f;        // mouse-look sensitivity; the camera gets it divided by 1000
    bool invert_y = false;           // moving the mouse down tilts the view up
    int antialiasing = 4;            // samples of the scene target: 0 (off) or 2, 4, 8, or fxaa
    float render_scale = 1.0f;       // the largest scale of the scene target, 0.25 to 1
    bool dynamic_resolution = true;  // lower scale and samples to hold target_fps
    int target_fps = 30;             // the frame rate dynamic resolution holds, 10 to 240
    float master_volume = 1.0f;      // 0 to 1, over every sound (sound/sound_volumes.h)
    float music_volume = 1.0f;       // 0 to 1, over the music
    float effects_volume = 1.0f;     // 0 to 1, over the torches and the player's own sounds

    // `antialiasing` for the word fxaa: no samples, the edge-smoothing pass over the picture.
    static constexpr int fxaa = -1;
};

// Where the game looks for its shipped settings, relative to the working directory.
extern const char* const settingsPath;

// The player's settings file: $XDG_CONFIG_HOME/umbravault/settings.ini, or
// $HOME/.config/umbravault/settings.ini when XDG_CONFIG_HOME is unset, empty or not absolute.
// Empty when neither variable gives a place.
std::string userSettingsPath();

// Reads the shipped file at `path`, then the player's file at `userPath` when it exists (an empty
// path: none), layered as above. Stores the brightness into the process-wide `brightness`.
Settings loadSettings(const std::string& path = settingsPath,
                      const std::string& userPath = userSettingsPath());

// Sets the swap interval the vsync key asks for through `setSwapInterval` (glfwSwapInterval in
// the game, with the window's context current); makes no call when the key is absent.
void applySwapInterval(const Settings& settings, void (*setSwapInterval)(int));
