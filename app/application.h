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
// window is asked to close: polls events (paused, waits for them up to `pausedWaitSeconds`),
// runs the game's frame with the measured length of the previous frame (0 in the first), ends
// the frame on the clock and swaps. The frame's draw stage clears what it draws into (the scene
// target, or the window after a fallback), so the loop clears nothing itself.
void runFrameLoop(GLFWwindow* window);
inline constexpr double pausedWaitSeconds = 0.1;
