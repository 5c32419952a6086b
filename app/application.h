// The program: reads the settings, opens the one window with its OpenGL 4.3 core debug context,
// starts the framework and the game, runs the frame loop until the window is asked to close and
// tears everything down in order: every GL object (the game's, then the framework's) is deleted
// while the context is current, before GLFW ends and the window with it; no GL call follows.
// Start-up failures print "ERROR: <reason>", wait for a key press on the console and give exit
// status 1.
#pragma once

// Runs the whole game on the calling thread; returns the process exit status (0 after a normal
// end, 1 after a start-up failure).
int runApplication();

// The state every pass starts from (black clear colour; stencil test, depth test with
// GL_LEQUAL and back-face culling on); passes change what they need and say what they leave.
void setFixedGlState();
