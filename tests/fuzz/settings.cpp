// Fuzz target of the settings loader: every input becomes "assets/settings.ini" below a temporary
// working directory and is read with loadSettings, exactly as at start-up. The file was written,
// so it must count as read: the "could not load" line would be a wrongly reported failure.
#include "app/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// A fresh directory with an assets folder becomes the working directory, once.
bool enterScratchDirectory() {
    char pattern[] = "/tmp/umbra-fuzz-settings-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0 || mkdir("assets", 0755) != 0) {
        std::perror("scratch directory");
        std::abort();
    }
    return true;
}

const bool entered = enterScratchDirectory();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FILE* file = std::fopen(settingsPath, "wb");
    if (file == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    std::ostringstream printed;
    std::streambuf* const console = std::cout.rdbuf(printed.rdbuf());
    const Settings settings = loadSettings();
    std::cout.rdbuf(console);

    // Only a line of its own counts: a refused value is echoed in its line, and the file may
    // hold these very words (a value never holds a line break).
    const std::string lines = "\n" + printed.str();
    if (lines.find("\nERROR: Failed to load '") != std::string::npos) {
        std::fprintf(stderr, "an existing settings file was reported as unreadable\n");
        std::abort();
    }
    if (std::memcmp(&brightness, &settings.brightness, sizeof brightness) != 0) {
        std::fprintf(stderr, "the process-wide brightness is not the file's\n");
        std::abort();
    }
    return 0;
}
