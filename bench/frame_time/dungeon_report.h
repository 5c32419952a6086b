// The generated dungeons against the shipped level: the game as it ships (dynamic resolution
// holding 30 frames a second) at the spawn and every route waypoint of each dungeon, and what a
// dungeon's size does to the frame.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdint>
#include <string>
#include <vector>

// The held run along the route of the level playing (the reference: the vault unless --level
// named another), then of each seed's dungeon in turn, built into `cacheHome`. Per seed: its
// rooms, the median frame and the held level at each waypoint, their median and worst, and
// whether every waypoint holds the frame rate at a level no lower than the reference's spawn
// holds; per size class (about 4, 8 and 12 rooms) the median frame at the waypoints and the
// held level beside the reference's; and, for each waypoint that does not hold, what its view
// drew. `settle` and `measure` seconds per place, as the held runs take them.
void reportDungeons(GLFWwindow* window, const std::vector<std::uint64_t>& seeds,
                    const std::string& cacheHome, double settle, double measure);
