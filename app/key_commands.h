// The game's discrete keyboard commands, all acting when their key is released. Registered as the
// window's GLFW key callback; runs on the main thread inside glfwPollEvents. Continuous input
// (walking, looking, charging a jump) is read by the player update instead.
#pragma once

struct GLFWwindow;

// GLFW key callback. Ignores everything but releases; scancode and mods are not used.
// Escape: sets the window's close flag, so the frame loop ends after the current frame.
void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
