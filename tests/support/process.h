// Runs a program as a child process, the way a player or a script would, and collects what it
// printed and how it ended. Standard input is an open pipe that is never written to, so a child
// that waits on its console would hang: tests pass a timeout and treat hitting it as a failure.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace test {

struct ChildResult {
    int exitStatus = -1;  // exit status, or -1 when the child was killed or did not end
    bool timedOut = false;
    std::string output;  // standard output and standard error, interleaved
};

struct ChildOptions {
    std::string workingDirectory;          // empty: the test's own
    std::vector<std::string> environment;  // extra NAME=value entries
    std::chrono::milliseconds timeout{30000};
    // Called repeatedly while the child runs with its output so far and its process id; return
    // true once it has done what it needed (for example sent keys), then it is no longer called.
    std::function<bool(const std::string& output, int pid)> whileRunning;
};

ChildResult runChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

// The whole content of a file as bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

// Runs a command through the shell and returns its standard output.
std::string shell(const std::string& command);

// How often `part` occurs in `text`, overlapping occurrences included.
int countOf(const std::string& text, const std::string& part);

// A fresh directory below the system's temporary directory, removed with everything in it when
// the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    // Writes bytes to a file below the directory, creating parent folders.
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::string dir;
};

// Sets an environment variable (null: unsets it) for the lifetime of the object, then restores
// what was there before.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    bool wasSet = false;
    std::string previous;
};

// Changes the working directory for the lifetime of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();

private:
    std::string previous;
};

}  // namespace test
