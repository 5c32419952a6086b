// Cases that end the process (a Shader that cannot be built stops the program) run in a child:
// the test binary starts itself again with UMBRA_CHILD_CASE naming a registered case; a global
// test environment runs that case before any test and ends the process with its status.
#pragma once

#include <functional>
#include <string>

#include "support/process.h"

namespace test {

// Registers a case under a name; call at static initialisation (see REGISTER_CHILD_CASE).
bool registerChildCase(const std::string& name, std::function<void()> body);

// Runs this test binary again as a child, in `workingDirectory`, running only the named case;
// its standard input is an open pipe that is never written to.
ChildResult runChildCase(const std::string& name, const std::string& workingDirectory);

}  // namespace test

#define REGISTER_CHILD_CASE(name, body) \
    static const bool childCase_##name = ::test::registerChildCase(#name, body)
