// Finding the game's data folder at start-up. An installed executable uses the data installed
// with it, found relative to its own file (`<bin>/../share/umbravault/assets` for the standard
// layout), so a relocated install works and a stray assets/ in the working directory never takes
// over. An executable without installed data beside it (a build tree) uses assets/ below the
// working directory. The folder that holds assets/ then becomes the working directory, so every
// "assets/..." path of the game resolves there and messages keep naming files as assets/...
#pragma once

#include <string>
#include <vector>

// The data folder installed with an executable, relative to the executable's folder (fixed when
// the build is configured, from the install layout).
extern const char* const installedDataFromExecutable;

struct DataLocation {
    std::string root;                 // the folder holding assets/; empty when none was found
    std::vector<std::string> looked;  // every assets folder tried, in order, absolute
};

// Where the data of an executable at `executable` (absolute, or empty when unknown) started in
// `workingDirectory` is. Only inspects the file system.
DataLocation locateData(const std::string& executable, const std::string& workingDirectory);

// The start-up failure reason when `location` found nothing: every place looked, in order.
std::string dataNotFoundReason(const DataLocation& location);

// Locates the data for this process (its executable from /proc/self/exe and its working
// directory) and makes the folder holding assets/ the working directory. On failure returns false
// with the reason for the start-up failure line in `failure`.
bool enterDataFolder(std::string& failure);
