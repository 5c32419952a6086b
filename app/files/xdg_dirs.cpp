// The per-user folders of the XDG base-directory rules.
#include "app/files/xdg_dirs.h"

#include <cstdlib>

std::string xdgBaseDir(const char* variable, const char* belowHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/" + belowHome;
    return "";
}
