// The per-user folders of the XDG base-directory rules: a variable's value when it is an absolute
// path, otherwise the fallback below $HOME.
#pragma once

#include <string>

// $`variable` when set to an absolute path, else $HOME/`belowHome`; empty when neither gives a
// place.
std::string xdgBaseDir(const char* variable, const char* belowHome);
