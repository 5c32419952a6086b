// The real game's start-up, frame loop and shut-down (runApplication, as the executable runs it)
// in a child process under the GL call guard (gl_call_guard.h): the window is closed after a few
// frames, and no OpenGL call may come without a current context, neither in the shut-down nor in
// the destructors that run at process exit. Other cases show that the guard catches such calls.
//
// Each case runs in this test binary started again as a child (support/child_case.h).
#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/application.h"
#include "app/play/game_state.h"
#include "app/render/frame_passes.h"
#include "framework/gl_name.h"
#include "framework/shader.h"
#include "gl_call_guard.h"
#include "overlay/text_renderer.h"
#include "support/child_case.h"
#include "support/process.h"

using ::testing::HasSubstr;

namespace {

constexpr const char* refusedLine = "GL call without a current context: ";

// A window with a 4.3 core context made current and GLEW loaded (under the guard), as the game
// makes it.
GLFWwindow* openWindow() {
    if (!glfwInit()) std::_Exit(90);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "guard", nullptr, nullptr);
    if (window == nullptr) std::_Exit(91);
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) std::_Exit(92);
    return window;
}

void printCounts() {
    const test::GlCallCounts counts = test::glCallCounts();
    std::printf("guarded calls: loaded %ld, core %ld\n", counts.loaded, counts.core);
    std::fflush(stdout);
}

// The whole game as the executable runs it, closed after three frames.
REGISTER_CHILD_CASE(game, [] {
    test::enableGlCallGuard();
    setenv("ALSOFT_DRIVERS", "null", 1);
    test::closeWindowAfterFrames(3);
    const int status = runApplication();
    printCounts();
    return status;
});
// F12 in the last frame: its copy of the window is still on the way when the loop ends.
REGISTER_CHILD_CASE(screenshotInTheLastFrame, [] {
    test::enableGlCallGuard();
    setenv("ALSOFT_DRIVERS", "null", 1);
    test::closeWindowAfterFrames(3, [] { gameState.screenshotRequested = true; });
    const int status = runApplication();
    printCounts();
    return status;
});
// The fault the shut-down mends: programs and the text renderer built at start-up and left to
// process exit, after GLFW has ended.
REGISTER_CHILD_CASE(objectsLeftToExit, [] {
    test::enableGlCallGuard();
    openWindow();
    textureShader = std::make_shared<Shader>("texture.vert", "texture.frag");
    textRenderer = TextRenderer(std::make_shared<Shader>("HUD.vert", "HUD.frag"));
    glfwTerminate();
    return 0;
});
// An owner that outlives the window it was made for.
REGISTER_CHILD_CASE(ownerAfterTheWindow, [] {
    test::enableGlCallGuard();
    GLFWwindow* window = openWindow();
    GlBuffer buffer = GlBuffer::create();
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glfwDestroyWindow(window);
    buffer.reset();
    glfwTerminate();
    return 0;
});

// The lines of `output` that report a refused call.
std::string refusedCalls(const std::string& output) {
    std::istringstream lines(output);
    std::string refused;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(refusedLine, 0) == 0) refused += line + "\n";
    }
    return refused;
}

// The case in a child under the guard; std::exit at its end destroys the static objects, still
// under the guard.
test::ChildResult runGuardedCase(const std::string& name) {
    return test::runChildCase(name, UMBRA_SOURCE_DIR, {}, std::chrono::seconds(300));
}

}  // namespace

TEST(GameShutdown, ReleasesEveryGlObjectWhileTheContextIsCurrent) {
    const test::ChildResult result = runGuardedCase("game");
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_EQ(refusedCalls(result.output), "");

    // The guard saw the game's calls through both kinds of entry point.
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(result.output, counts,
                                  std::regex("guarded calls: loaded (\\d+), core (\\d+)")))
        << result.output;
    EXPECT_GT(std::stol(counts[1]), 1000);
    EXPECT_GT(std::stol(counts[2]), 1000);
}

// Catches: a screenshot asked for in the last frame lost at the end (its copy never handed on,
// or the file worker not finished before the process ends), or handed on after the context went.
TEST(GameShutdown, AScreenshotOfTheLastFrameIsWrittenBeforeTheGameEnds) {
    const test::TempDir pictures;
    const test::ChildResult result =
        test::runChildCase("screenshotInTheLastFrame", UMBRA_SOURCE_DIR,
                           {"XDG_PICTURES_DIR=" + pictures.path()}, std::chrono::seconds(300));
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_EQ(refusedCalls(result.output), "");
    const std::string folder = pictures.file("umbravault");
    EXPECT_EQ(test::countOf(result.output, "Screenshot saved to '" + folder + "/umbravault-"), 1)
        << result.output;
    std::vector<std::filesystem::path> saved;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        saved.push_back(entry.path());
    }
    ASSERT_EQ(saved.size(), 1u) << result.output;
    EXPECT_EQ(test::readFile(saved[0].string()).substr(1, 3), "PNG");
}

TEST(GlCallGuard, ReportsEveryCallMadeWithoutAContext) {
    struct Case {
        const char* name;
        std::vector<std::string> refused;  // entry points that must be reported
    };
    const Case cases[] = {
        {"objectsLeftToExit",
         {"glUseProgram", "glDeleteProgram", "glDeleteTextures", "glDeleteBuffers",
          "glDeleteVertexArrays"}},
        {"ownerAfterTheWindow", {"glDeleteBuffers"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ChildResult result = runGuardedCase(c.name);
        ASSERT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        const std::string refused = refusedCalls(result.output);
        for (const std::string& entry : c.refused)
            EXPECT_THAT(refused, HasSubstr(refusedLine + entry + "\n"));
    }
}

// Catches a GL call added to the game through an entry point the guard does not wrap, which the
// shut-down test could then not see.
TEST(GlCallGuard, WrapsEveryEntryPointTheGameCalls) {
    const std::vector<std::string> guarded = test::guardedEntryPoints();
    const std::set<std::string> known(guarded.begin(), guarded.end());
    const std::regex call("\\b(gl[A-Z][A-Za-z0-9]*)\\s*\\(");
    int files = 0;
    for (const char* folder :
         {"app", "framework", "scene", "shadows", "lighting", "overlay", "physics", "sound"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 std::filesystem::path(UMBRA_SOURCE_DIR) / folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string text = test::readFile(entry.path().string());
            ++files;
            for (auto it = std::sregex_iterator(text.begin(), text.end(), call);
                 it != std::sregex_iterator(); ++it) {
                EXPECT_EQ(known.count((*it)[1]), 1u)
                    << (*it)[1] << " in " << entry.path().filename() << " is not guarded";
            }
        }
    }
    EXPECT_GT(files, 50);
}
