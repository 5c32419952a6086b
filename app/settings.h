// The user settings of assets/settings.ini (sections window, camera and controls), read once at
// start-up before anything else. A missing file is reported and every key takes its default; a
// malformed line or an unparsable value only loses that key.
#pragma once

#include <string>

#include "framework/brightness.h"

struct Settings {
    int width = 800;           // window width; camera aspect and HUD layout use it
    int height = 800;          // window height
    int refresh_rate = 60;     // refresh-rate hint, effective in full screen only
    bool fullscreen = false;   // full screen on the primary monitor, otherwise windowed
    float brightness = 1.0f;   // multiplies the ambient coefficient of loaded materials
    float fov = 1.0471976f;    // vertical field of view in radians (60 degrees)
    float near = 0.1f;         // near clipping plane distance
    float far = 100.0f;        // far clipping plane distance
    float sensitivity = 1.5f;  // mouse-look sensitivity; the camera gets it divided by 1000
};

// Where the game looks for its settings, relative to the working directory.
extern const char* const settingsPath;

// Reads the settings file at `path` with inih, falling back to the defaults above key by key.
// When the file cannot be read it prints "ERROR: Failed to load '<path>'. Using default values
// instead." Stores the brightness into the process-wide `brightness`.
Settings loadSettings(const std::string& path = settingsPath);
