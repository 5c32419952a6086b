// The player's antialiasing choice for the 3D view, one type from the settings file through the
// menu to the scene target: none, edge smoothing over the finished picture (FXAA), or
// multisampling with 2, 4 or 8 samples per pixel. The choices are in the order the menu's row
// steps through them, least first; the settings file spells them 0, fxaa, 2, 4 and 8.
#pragma once

#include <optional>

enum class Antialiasing { off, fxaa, samples2, samples4, samples8 };

// The samples per pixel the choice draws with: 0 without multisampling.
constexpr int antialiasingSamples(Antialiasing choice) {
    switch (choice) {
        case Antialiasing::samples2:
            return 2;
        case Antialiasing::samples4:
            return 4;
        case Antialiasing::samples8:
            return 8;
        case Antialiasing::off:
        case Antialiasing::fxaa:
            break;
    }
    return 0;
}

// The multisampling choice of a sample count: 0 and 1 (one sample draws as none) are off;
// nothing for a count that is no choice.
constexpr std::optional<Antialiasing> samplesChoice(long samples) {
    switch (samples) {
        case 0:
        case 1:
            return Antialiasing::off;
        case 2:
            return Antialiasing::samples2;
        case 4:
            return Antialiasing::samples4;
        case 8:
            return Antialiasing::samples8;
        default:
            return std::nullopt;
    }
}
