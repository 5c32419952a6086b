/*
 * Gives tests two ways to run the game: as a child process driven through its window, or inside
 * the test process on a hidden window. For a child, a prepared directory serves as the working
 * directory and a script of steps is polled with the output so far; it finds the window by process
 * id, then sends keys and mouse moves through xdotool. In process, the game is started once and
 * shared between tests, so its state is recorded right after the start and put back after each
 * test. The shared game is shut down by a global GoogleTest environment once the tests are over.
 */
#include "support/game_runner.h"

#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

#include "app/game.h"
#include "app/game_process.h"
#include "app/input/gamepad.h"
#include "app/input/window_pause.h"
#include "app/render/game_scene.h"
#include "lighting/frustum.h"
#include "overlay/text_renderer.h"
#include "physics/camera.h"
#include "physics/key_state.h"
#include "physics/player.h"

namespace test {

namespace fs = std::filesystem;

// With linked assets the directory itself is real and only its entries are links, so a test can
// replace or remove one entry without touching the source tree.
GameDirectory::GameDirectory(Assets assets) {
    const fs::path source = fs::path(UMBRA_SOURCE_DIR) / "assets";
    const fs::path target = fs::path(path()) / "assets";
    switch (assets) {
        case Assets::linked:
            fs::create_directories(target);
            for (const auto& entry : fs::directory_iterator(source)) {
                fs::create_symlink(entry.path(), target / entry.path().filename());
            }
            return;
        case Assets::copied:
            fs::copy(source, target, fs::copy_options::recursive);
            return;
        case Assets::empty:
            fs::create_directories(target);
            return;
        case Assets::none:
            return;
    }
}

void GameDirectory::writeSettings(const std::string& text) const {
    // Removing first matters with linked assets: writing through the link would overwrite the
    // settings file in the source tree.
    removeSettings();
    write("assets/settings.ini", text);
}

void GameDirectory::removeSettings() const {
    fs::remove(asset("settings.ini"));  // the link, not what it points to
}

// Reads the window as a binary PPM from ImageMagick. A failed command, an unexpected header or too
// few pixel bytes gives an empty Image.
Image grabWindow(const std::string& window) {
    Image image;
    const std::string ppm = shell("import -window " + window + " -depth 8 ppm:- 2>/dev/null");
    std::istringstream in(ppm);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    // Exactly one whitespace byte separates the header from the pixels. Skipping whitespace freely
    // could swallow pixel bytes that happen to have such values.
    in.get();
    if (magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0) return {};
    const size_t start = static_cast<size_t>(in.tellg());
    const size_t count = size_t(image.width) * size_t(image.height);
    // Three bytes per pixel: a 2 x 2 picture needs 12 bytes after the header.
    if (ppm.size() < start + 3 * count) return {};
    image.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + start + 3 * i);
        image.pixels[i] = {p[0], p[1], p[2], 255};
    }
    return image;
}

// Returns the size as text such as 800x600, or an empty string when xdotool reports none.
std::string windowSize(const std::string& window) {
    std::smatch size;
    const std::string info = shell("xdotool getwindowgeometry " + window);
    if (std::regex_search(info, size, std::regex("Geometry: (\\d+x\\d+)"))) return size[1];
    return "";
}

std::vector<glm::vec3> positionLines(const std::string& output) {
    // The whole line must match, with exactly six decimals for each number, so other output and a
    // line still being written are passed over.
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

// A step is called with the output so far, again at each poll, until it returns true; only then
// does the next one run.
GameScript& GameScript::then(Step step) {
    steps.push_back(std::move(step));
    return *this;
}

namespace {

// One xdotool command at the game's window; its complaints stay out of the test's output.
void xdotool(const std::string& command, const std::string& window, const std::string& argument) {
    shell("xdotool " + command + " --window " + window + " " + argument + " 2>/dev/null");
}

}  // namespace

GameScript& GameScript::key(const std::string& name) {
    // The window is read through this when the step runs, since it is still unknown while the
    // script is being built. The script object must therefore stay where it is once steps are
    // added.
    return then([this, name](const std::string&) {
        xdotool("key", window, name);
        return true;
    });
}

GameScript& GameScript::keyDown(const std::string& name) {
    return then([this, name](const std::string&) {
        xdotool("keydown", window, name);
        return true;
    });
}

GameScript& GameScript::keyUp(const std::string& name) {
    return then([this, name](const std::string&) {
        xdotool("keyup", window, name);
        return true;
    });
}

GameScript& GameScript::mouse(int dx, int dy) {
    return then([dx, dy](const std::string&) {
        // The double dash keeps a negative distance from being read as an option.
        shell("xdotool mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy));
        return true;
    });
}

// Presses T to have the position printed and passes all position lines to the check once a new one
// appears. With 3 lines at the press, the fourth triggers the check; if that refuses, the count
// becomes 4 and T is pressed again in the same call.
GameScript& GameScript::untilPosition(std::function<bool(const std::vector<glm::vec3>&)> check) {
    struct Asking {
        size_t lines = 0;  // position lines there were when T was last pressed
        bool pressed = false;
        std::chrono::steady_clock::time_point at;
    };
    // Shared, so the state lasts from one poll to the next and through copies of the step.
    auto asking = std::make_shared<Asking>();
    return then([this, check, asking](const std::string& output) {
        const std::vector<glm::vec3> positions = positionLines(output);
        if (asking->pressed && positions.size() > asking->lines) {
            if (check(positions)) return true;
            asking->pressed = false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!asking->pressed || now - asking->at > std::chrono::seconds(2)) {
            // A repeated press after two seconds without an answer keeps the old count, so a late
            // answer to the first press still counts.
            if (!asking->pressed) asking->lines = positions.size();
            asking->pressed = true;
            asking->at = now;
            xdotool("key", window, "t");
        }
        return false;
    });
}

GameScript& GameScript::nextFrame() {
    return untilPosition([](const std::vector<glm::vec3>&) { return true; });
}

GameScript& GameScript::wait(std::chrono::milliseconds time) {
    auto until = std::make_shared<std::chrono::steady_clock::time_point>();
    return then([time, until](const std::string&) {
        const auto now = std::chrono::steady_clock::now();
        // The time runs from the step's first call, not from the building of the script; a default
        // time point means it has not begun.
        if (*until == std::chrono::steady_clock::time_point()) *until = now + time;
        return now >= *until;
    });
}

bool GameScript::operator()(const std::string& output, int pid) {
    if (window.empty()) {
        const std::string ids = shell("xdotool search --all --pid " + std::to_string(pid) +
                                      " --name '^Umbravault$' 2>/dev/null");
        window = ids.substr(0, ids.find('\n'));
        // No window yet: the search is repeated at the next poll and no step runs before it
        // succeeds.
        if (window.empty()) return false;
    }
    while (next < steps.size() && steps[next](output)) ++next;
    return next == steps.size();
}

namespace {

ChildOptions gameOptions(const TempDir& dir, std::vector<std::string> environment,
                         std::chrono::seconds timeout) {
    ChildOptions options;
    options.workingDirectory = dir.path();
    options.environment = std::move(environment);
    options.timeout = timeout;
    return options;
}

}  // namespace

ChildResult runGame(const TempDir& dir, std::vector<std::string> environment,
                    std::chrono::seconds timeout, GameScript& script) {
    ChildOptions options = gameOptions(dir, std::move(environment), timeout);
    // Passed by reference, so progress stays in the caller's script and the pointers held by its
    // steps remain valid.
    options.whileRunning = std::ref(script);
    return runChild({UMBRA_GAME_EXECUTABLE}, options);
}

ChildResult runGame(const TempDir& dir, std::vector<std::string> environment,
                    std::chrono::seconds timeout) {
    return runChild({UMBRA_GAME_EXECUTABLE}, gameOptions(dir, std::move(environment), timeout));
}

namespace {

Settings squareWindow(int size) {
    Settings settings;
    settings.width = size;
    settings.height = size;
    // Every frame at the full size and samples, whatever it costs, so pictures compare.
    settings.dynamic_resolution = false;
    return settings;
}

// What the window's loop does before each frame.
void clearBuffers() {
    // glClear leaves the depth buffer alone while depth writes are off, as a frame may have left
    // them.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// The machine's joysticks stay out of the tests; a test that needs a pad sets its own source.
std::optional<std::string> noGamepad(GLFWgamepadstate&) {
    return std::nullopt;
}

// The game process started on a hidden size x size window; what it printed goes to `output`.
GLFWwindow* startGameWindow(int size, const Settings& settings, std::string& output) {
    // Chooses OpenAL Soft's null backend, replacing any value already set, before the game starts,
    // so no sound device is needed.
    setenv("ALSOFT_DRIVERS", "null", 1);
    // Several virtual X servers started at once on a busy machine can race for a display
    // number, and a connection then fails now and again; a few retries absorb that. The game's
    // own glfwInit then finds GLFW running.
    for (int attempt = 0; attempt < 5 && glfwInit() != GLFW_TRUE; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    WindowOptions window;
    window.width = window.height = size;
    window.visible = false;
    window.title = "test";
    ::testing::internal::CaptureStdout();
    GLFWwindow* started = startGameProcess(settings, window);
    output = ::testing::internal::GetCapturedStdout();
    return started;
}

}  // namespace

Game& runningGame() {
    // The game's window is the context current on the test's thread.
    return gameOf(glfwGetCurrentContext());
}

InProcessGame::InProcessGame(int size) : InProcessGame(size, squareWindow(size)) {}

// The output is filled while gl is being initialised, so startupOutput must be declared before gl
// in the class.
InProcessGame::InProcessGame(int size, const Settings& settings)
    : gl(startGameWindow(size, settings, startupOutput), size, size) {
    started = gl.ok();
    if (!started) return;
    runningGame().gamepadSource = noGamepad;
    // A hidden window never has the focus, so the game starts paused, as one that opens behind
    // another window does; the tests play it as the focused window.
    startedPaused = runningGame().pause.paused();
    windowFocusCallback(gl.window, GLFW_TRUE);
    // Recorded after the focus callback and before any frame; restoreStart returns to exactly
    // these values.
    start.game = gameState;
    start.showHelp = textRenderer.showHelp;
    start.culling = frustum.enabled;
    start.yaw = player.camera->yaw;
    start.pitch = player.camera->pitch;
    start.capsule = player.controller->getPosition();
    start.collisionFlags = player.collisionFlags;
    start.platformClock = runningGame().scene->level->platforms->animationClock;
    start.accumulator = runningGame().simulation.accumulator;
}

InProcessGame::~InProcessGame() {
    if (started) shutdownGameProcess(gl.window);
}

void InProcessGame::frame(double deltaTime) {
    clearBuffers();
    updateFrame(runningGame(), deltaTime);
}

void InProcessGame::frame(double deltaTime, const KeyState& input) {
    clearBuffers();
    updateFrame(runningGame(), deltaTime, input);
}

void InProcessGame::restoreStart() {
    if (!started) return;
    // The cast below is valid only while the player's own camera is active.
    if (!player.playerCameraActive) toggleCamera();
    auto& camera = static_cast<PlayerCamera&>(*player.camera);
    camera.yaw = start.yaw;
    camera.pitch = start.pitch;
    camera.dropCursorSample();
    camera.verticalSpeed = -1.0f;
    camera.jumpPower = PlayerCamera::restingJumpPower;
    camera.jumpForward = PlayerCamera::restingJumpForward;
    camera.inJump = camera.chargingJump = false;
    player.controller->setPosition(start.capsule);
    player.collisionFlags = start.collisionFlags;
    DynamicModel& platforms = *runningGame().scene->level->platforms;
    platforms.animationClock = start.platformClock;
    // A step of zero time poses the platforms for the restored clock without advancing it.
    platforms.animate(0.0f);
    // Left-over frame time would otherwise change how many simulation steps the next test's first
    // frame runs.
    runningGame().simulation.accumulator = start.accumulator;
    gameState = start.game;
    textRenderer.showHelp = start.showHelp;
    frustum.enabled = start.culling;
    runningGame().scene->goalHint = GoalHint();
    runningGame().commandNotices.clear();
    setFixedGlState();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // A test may have asked the window to close; the next one shares that window.
    glfwSetWindowShouldClose(gl.window, GLFW_FALSE);
    gl.debugMessages.clear();
}

namespace {

// Shuts the shared game down after the last test of the program, before GoogleTest's main
// returns.
class SharedGameShutdown : public ::testing::Environment {
public:
    void TearDown() override { InProcessGameSuite::shutDown(); }
};

::testing::Environment* const sharedGameShutdown =
    ::testing::AddGlobalTestEnvironment(new SharedGameShutdown);

}  // namespace

void InProcessGameSuite::SetUpTestSuite() {
    // The first suite starts the game and later ones reuse it. A failed start is kept too, so it
    // is not tried again.
    if (game == nullptr) game = new InProcessGame(size);
    gl = &game->gl;
}

void InProcessGameSuite::shutDown() {
    // Also fine when no suite created a game, since deleting a null pointer does nothing.
    delete game;
    game = nullptr;
    gl = nullptr;
}

void InProcessGameSuite::SetUp() {
    // A failure here skips the test body, but GoogleTest still calls TearDown, which is why
    // restoreStart checks started first.
    ASSERT_TRUE(game->started) << game->startupOutput;
}

void InProcessGameSuite::TearDown() {
    game->restoreStart();
}

}  // namespace test
