// The frame's stages one by one, each timed to glFinish, the light pass's summed over the lights.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <string>
#include <vector>

// The frame's stages one by one, without multisampling, at each of `scales` of the window, along
// the route or (`atSpawn`) at the spawn view: every switch on, every switch off and, with names
// in `without`, every switch on but those and, of several, every switch on but each of them; the
// settings take turns frame by frame. Medians per stage as one table, by the wall clock and by
// the process's CPU time, and the shadow volumes' counts.
void reportStages(GLFWwindow* window, int frames, const std::vector<std::string>& without,
                  const std::vector<float>& scales, bool atSpawn);
