// The wait for a key press before a start-up failure ends the process. On Windows the console's
// "PAUSE" command does it; elsewhere the program prints a prompt and reads one line, but only when
// standard input is a terminal, so scripted and headless runs never hang.
#pragma once

// Prints "Press Enter to continue..." and waits for one line when standard input is a terminal.
void waitForKeyPress();

// Waits for a key press as above, then ends the process with exit status 1.
[[noreturn]] void stopProcess();
