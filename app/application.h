// The program: reads the settings, starts the game process (app/game_process.h: the one window
// with its OpenGL 4.3 core debug context, the framework, the game), runs the frame loop until the
// window is asked to close and shuts the process down in order. Start-up failures print
// "ERROR: <reason>", wait for a key press on the console and give exit status 1.
#pragma once

struct GLFWwindow;

// Runs the whole game on the calling thread; returns the process exit status (0 after a normal
// end, 1 after a start-up failure).
int runApplication();

// The frame loop of a started game: starts the frame clock (app/frame_clock.h), then until the
// window is asked to close: clears the buffers, polls events, runs the game's frame with the
// measured length of the previous frame (0 in the first), ends the frame on the clock and swaps.
void runFrameLoop(GLFWwindow* window);

// The state every pass starts from (black clear colour; stencil test, depth test with
// GL_LEQUAL and back-face culling on); passes change what they need and say what they leave.
void setFixedGlState();
