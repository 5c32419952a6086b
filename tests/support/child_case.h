// Cases that must run in a process of their own (a Shader that cannot be built stops the
// program; the game's shut-down is watched down to the destructors at exit) run in a child: the
// test binary starts itself again with UMBRA_CHILD_CASE naming a registered case; a global test
// environment runs that case before any test and ends the process (std::exit, so static objects
// are destroyed) with the status the case returns.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/process.h"

namespace test {

// Registers a case under a name; call at static initialisation (see REGISTER_CHILD_CASE).
bool registerChildCase(const std::string& name, std::function<int()> body);

// Runs this test binary again as a child, in `workingDirectory` with `environment` added, running
// only the named case; its standard input is an open pipe that is never written to.
ChildResult runChildCase(const std::string& name, const std::string& workingDirectory,
                         const std::vector<std::string>& environment = {},
                         std::chrono::seconds timeout = std::chrono::seconds(30));

}  // namespace test

#define REGISTER_CHILD_CASE(name, body) \
    static const bool childCase_##name = ::test::registerChildCase(#name, body)
