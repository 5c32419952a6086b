#include "app/settings.h"

#include <INIReader.h>

#include <iostream>

const char* const settingsPath = "assets/settings.ini";

Settings loadSettings(const std::string& path) {
    const INIReader reader(path);
    // A negative result means the file could not be opened (or the parser ran out of memory); a
    // positive one is the first line with a syntax error, whose neighbours still count.
    if (reader.ParseError() < 0) {
        std::cout << "ERROR: Failed to load '" << path << "'. Using default values instead."
                  << std::endl;
    }

    const Settings defaults;
    Settings settings;
    settings.width = static_cast<int>(reader.GetInteger("window", "width", defaults.width));
    settings.height = static_cast<int>(reader.GetInteger("window", "height", defaults.height));
    settings.refresh_rate =
        static_cast<int>(reader.GetInteger("window", "refresh_rate", defaults.refresh_rate));
    settings.fullscreen = reader.GetBoolean("window", "fullscreen", defaults.fullscreen);
    settings.brightness =
        static_cast<float>(reader.GetReal("window", "brightness", defaults.brightness));
    settings.fov = static_cast<float>(reader.GetReal("camera", "fov", defaults.fov));
    settings.near = static_cast<float>(reader.GetReal("camera", "near", defaults.near));
    settings.far = static_cast<float>(reader.GetReal("camera", "far", defaults.far));
    settings.sensitivity =
        static_cast<float>(reader.GetReal("controls", "sensitivity", defaults.sensitivity));

    brightness = settings.brightness;
    return settings;
}
