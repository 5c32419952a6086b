/*
 * Runs the game executable as a child process and plays a queued list of steps against its window
 * through shell tools. Builder calls only append closures; nothing is sent until runGame hands the
 * script to runChild, which calls it back with the output so far and the process id. Those
 * closures read the window id from the script itself, so it has to stay at one address from the
 * first step added until the run ends. Window pictures and printed positions are parsed from plain
 * command and game output.
 */
#include "game_window.h"

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <utility>

namespace gametest {

void linkAssets(const test::TempDir& dir, const std::string* settings) {
    namespace fs = std::filesystem;
    const fs::path assets = fs::path(dir.path()) / "assets";
    fs::create_directories(assets);
    for (const auto& entry : fs::directory_iterator(fs::path(UMBRA_SOURCE_DIR) / "assets")) {
        // A link here would make the write below open the repository's own settings file.
        if (settings && entry.path().filename() == "settings.ini") continue;
        fs::create_symlink(entry.path(), assets / entry.path().filename());
    }
    if (settings) dir.write("assets/settings.ini", *settings);
}

Image grabWindow(const std::string& window) {
    Image image;
    const std::string ppm = shell("import -window " + window + " -depth 8 ppm:- 2>/dev/null");
    std::istringstream in(ppm);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    // Exactly one whitespace byte ends the header. Skipping more could swallow pixel bytes that
    // happen to equal a space or newline.
    in.get();
    if (magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0) return {};
    const size_t start = static_cast<size_t>(in.tellg());
    const size_t count = size_t(image.width) * size_t(image.height);
    // A cut-off picture yields an empty Image; 800x800 needs 1,920,000 bytes after the header.
    if (ppm.size() < start + 3 * count) return {};
    image.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + start + 3 * i);
        image.pixels[i] = {p[0], p[1], p[2], 255};
    }
    return image;
}

std::vector<glm::vec3> positionLines(const std::string& output) {
    // The whole line must match, so a line still missing its closing bracket is skipped until a
    // later call sees it complete.
    static const std::regex line(R"(vec3\((-?\d+\.\d{6}), (-?\d+\.\d{6}), (-?\d+\.\d{6})\))");
    std::vector<glm::vec3> positions;
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line)) {
            positions.emplace_back(std::stof(m[1]), std::stof(m[2]), std::stof(m[3]));
        }
    }
    return positions;
}

Script& Script::then(Step step) {
    steps.push_back(std::move(step));
    return *this;
}

Script& Script::key(const std::string& name) {
    return then([this, name](const std::string&) {
        shell("xdotool key --window " + window + " " + name);
        return true;
    });
}

Script& Script::keyDown(const std::string& name) {
    return then([this, name](const std::string&) {
        shell("xdotool keydown --window " + window + " " + name);
        return true;
    });
}

Script& Script::keyUp(const std::string& name) {
    return then([this, name](const std::string&) {
        shell("xdotool keyup --window " + window + " " + name);
        return true;
    });
}

Script& Script::mouse(int dx, int dy) {
    return then([dx, dy](const std::string&) {
        shell("xdotool mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy));
        return true;
    });
}

Script& Script::untilPosition(std::function<bool(const std::vector<glm::vec3>&)> check) {
    // Shared pointers keep this state common to all copies of the closure. With 2 lines at the
    // press, the step waits for a third; if check refuses it, T is pressed again in the same call
    // and 3 becomes the new mark.
    auto asked = std::make_shared<size_t>(0);  // lines there were when T was last pressed
    auto pressed = std::make_shared<bool>(false);
    return then([this, check, asked, pressed](const std::string& output) {
        const std::vector<glm::vec3> positions = positionLines(output);
        if (*pressed && positions.size() > *asked) {
            if (check(positions)) return true;
            *pressed = false;
        }
        if (!*pressed) {
            *asked = positions.size();
            *pressed = true;
            shell("xdotool key --window " + window + " t");
        }
        return false;
    });
}

Script& Script::wait(std::chrono::milliseconds time) {
    auto until = std::make_shared<std::chrono::steady_clock::time_point>();
    return then([time, until](const std::string&) {
        const auto now = std::chrono::steady_clock::now();
        // The clock's epoch marks an unset deadline, so time counts from the step's first call,
        // not from when it was queued.
        if (*until == std::chrono::steady_clock::time_point()) *until = now + time;
        return now >= *until;
    });
}

bool Script::operator()(const std::string& output, int pid) {
    if (window.empty()) {
        const std::string ids = shell("xdotool search --all --pid " + std::to_string(pid) +
                                      " --name '^Umbravault$' 2>/dev/null");
        window = ids.substr(0, ids.find('\n'));
        // Steps begin on the next call at the earliest. Finished steps then run on within one
        // call, all seeing the same output.
        return false;
    }
    while (next < steps.size() && steps[next](output)) ++next;
    return next == steps.size();
}

test::ChildResult runGame(const test::TempDir& dir, std::vector<std::string> environment,
                          std::chrono::seconds timeout, Script& script) {
    test::ChildOptions options;
    options.workingDirectory = dir.path();
    options.environment = std::move(environment);
    options.timeout = timeout;
    // Passed by reference, because a copy would find the window for itself while the steps still
    // read the original's empty id.
    options.whileRunning = std::ref(script);
    return test::runChild({UMBRA_GAME_EXECUTABLE}, options);
}

}  // namespace gametest
