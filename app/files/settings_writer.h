// Saving the settings a player changed in the game into their own settings file.
//
// Only what must change is touched: a key the file holds is rewritten in place (its indentation,
// spacing and inline comment kept) when it reads otherwise than the value in force; a key it
// lacks is added at the end of its section, or in a new section at the end of the file, only
// when its value differs from the shipped file. Every other line, comment, unknown key and blank
// line stays as it was. Values are written as the reader reads them: whole numbers, real numbers
// with the digits that bring a float back exactly, true/false, key names, the level's word or
// seed (level/level_choice.h); an absent vsync removes the player's line. The file is replaced
// whole (app/files/replace_file.h).
#pragma once

#include <functional>
#include <string>

#include "app/files/settings.h"

// Writes `values` into the player's settings file at `userPath` as above, comparing with the
// `shipped` values (loadShippedSettings). Writes nothing when the file already reads as
// `values`. When the file cannot be read or written, prints and stores in `error` the line
//   Could not save the settings in '<path>' (<why>).
// and returns false; the file is then as it was. `beforeRename` as in replaceFileWhole.
bool saveSettings(const std::string& userPath, const Settings& values, const Settings& shipped,
                  std::string& error, const std::function<void()>& beforeRename = {});
