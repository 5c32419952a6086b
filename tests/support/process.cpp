/*
 * Starts programs as child processes for tests, and offers small helpers whose destructors put the
 * test process's surroundings back. A child's two output streams share one pipe, which a polling
 * loop empties while it also watches for the child's end, the callback's answer and the deadline.
 * The directory, environment and working directory guards act in their constructors and undo that
 * in their destructors, so nested ones unwind in reverse order.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace test {

ChildResult runChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    ChildResult result;
    int outPipe[2], inPipe[2];
    if (pipe(outPipe) != 0 || pipe(inPipe) != 0) throw std::runtime_error("pipe failed");

    pid_t pid = fork();
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(outPipe[1], 2);
        close(inPipe[0]);
        close(inPipe[1]);
        close(outPipe[0]);
        close(outPipe[1]);
        // A process group of its own lets the timeout's kill(-pid) reach the child's descendants
        // too, without hitting the test.
        setpgid(0, 0);
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
            _exit(127);
        // putenv keeps the pointer instead of copying; the strings in `options` live on in the
        // child until execv replaces it.
        for (const auto& entry : options.environment) putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv does not search PATH, so argv[0] must be a path. It returns only on failure, which
        // then shows as exit status 127.
        execv(args[0], args.data());
        _exit(127);
    }
    close(inPipe[0]);  // inPipe[1] stays open: the child's standard input never reaches its end
    close(outPipe[1]);
    // A blocking read would hold up the exit check, the callback and the deadline while the child
    // is silent.
    fcntl(outPipe[0], F_SETFL, O_NONBLOCK);

    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    bool callbackDone = !options.whileRunning;
    int status = 0;
    bool ended = false;
    char buffer[4096];
    while (true) {
        ssize_t n;
        while ((n = read(outPipe[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
        if (ended) break;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // Output written between the last read and the exit may still be in the pipe.
            ended = true;  // drain what is left once more
            continue;
        }
        if (!callbackDone) callbackDone = options.whileRunning(result.output, pid);
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            ended = true;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(outPipe[0]);
    close(inPipe[1]);
    // A child ended by a signal keeps the default -1.
    if (!result.timedOut && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    return result;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string shell(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    // Stepping by one finds overlaps: "aa" in "aaa" matches at 0 and 1, giving 2.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "umbravault-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = std::filesystem::path(dir) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name(name) {
    if (const char* old = std::getenv(name)) {
        wasSet = true;
        // Copied because changing the variable may invalidate the pointer from getenv.
        previous = old;
    }
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (wasSet) {
        setenv(name.c_str(), previous.c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

ScopedCwd::ScopedCwd(const std::string& dir) : previous(std::filesystem::current_path().string()) {
    std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
    std::filesystem::current_path(previous);
}

}  // namespace test
