// Making the game's own folders: each one the player's alone (0700), as the XDG base-directory
// rules ask of the folders a program makes for its user's data, cache and settings.
#pragma once

#include <string>

// Makes `folder` and every missing folder above it, each 0700; an existing folder is left as it
// is. Returns the reason on failure, empty on success.
std::string makeFolders(const std::string& folder);
