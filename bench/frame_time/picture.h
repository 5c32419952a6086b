// The presentation passes (scene target to window) timed alone, and the PSNR of fixed levels
// against the full picture along the route.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

// The presentation passes alone: the spawn view drawn once into the scene target at each level,
// then presented `frames` times with each choice of the picture passes, each presentation timed
// from a glFinish to a glFinish. The choices take turns frame by frame.
void reportPostPasses(GLFWwindow* window, int frames);

// PSNR against the full picture at the waypoints, at fixed levels, with the picture passes on
// and off: what each pass does to the picture, apart from what it costs.
void reportPicturePsnr();
