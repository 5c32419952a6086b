// Screenshots (F12): the window's picture as shown, HUD included, saved as a PNG (Debian's
// libpng) into the player's pictures folder, named by date and time.
//
// The folder follows xdg-user-dir's answer for PICTURES with "umbravault" below it: the
// XDG_PICTURES_DIR environment variable when it holds an absolute path; else the
// XDG_PICTURES_DIR line of user-dirs.dirs in $XDG_CONFIG_HOME (or ~/.config); else
// ~/Pictures. The dirs file is read, never run as the shell would: only a line of the form
// XDG_PICTURES_DIR="$HOME/<path>" or XDG_PICTURES_DIR="/<path>" counts, $HOME is expanded only
// at the start of the value, and nothing else in the file has any effect.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

// The folder screenshots go to; empty when no variable gives a place.
std::string screenshotFolder();
// The PICTURES value of a user-dirs.dirs text with `home` for $HOME; nullopt when no line of
// the accepted form names it.
std::optional<std::string> picturesFromUserDirs(const std::string& text, const std::string& home);
// "umbravault-YYYY-MM-DD_HH-MM-SS.png" for the local time `time`.
std::string screenshotName(std::time_t time);

// Writes `width` x `height` RGB pixels, bottom row first (as OpenGL reads them), as a PNG into
// `folder` (made when missing) under `name`, or under the name with "-2", "-3", ... before the
// extension when a file of that name exists. Returns the file's path; nullopt after printing
//   Could not save a screenshot in '<folder>' (<why>).
std::optional<std::string> writeScreenshot(const std::string& folder, const std::string& name,
                                           int width, int height,
                                           const std::vector<std::uint8_t>& rgbBottomUp);

// Reads the window's back buffer (`width` x `height`, after the frame is drawn and before the
// swap; the window has no samples of its own), bottom row first, as RGB. Leaves the framebuffer
// bindings as it found them.
std::vector<std::uint8_t> readWindowPixels(int width, int height);

// F12: the window's picture into screenshotFolder() with the present time's name, and the line
//   Screenshot saved to '<path>'.
// or the line of writeScreenshot. The game goes on either way.
void saveScreenshot(int width, int height);
