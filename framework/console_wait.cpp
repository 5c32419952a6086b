/*
 * Holds the console for the user and can then end the process.
 */
#include "framework/console_wait.h"

#include <cstdlib>
#include <iostream>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

void waitForKeyPress() {
    std::cout.flush();
#ifdef _WIN32
    // PAUSE runs in a separate process, so text still buffered here would appear after its prompt.
    std::system("PAUSE");
#else
    std::cout << "Press Enter to continue..." << std::endl;
    if (isatty(0)) {
        std::string line;
        std::getline(std::cin, line);
    }
#endif
}

void stopProcess() {
    waitForKeyPress();
    std::exit(1);
}
