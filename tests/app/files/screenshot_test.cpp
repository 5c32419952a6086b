// Screenshots: the pictures folder from the environment and a user-dirs.dirs file, the window's
// picture through the real read-back and libpng, read back with libpng, and the game killed while
// it writes one or short of memory when F12 asks, in child processes.
#include "app/files/screenshot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/files/file_jobs.h"
#include "support/child_case.h"
#include "support/gl_context.h"
#include "support/process.h"

using ::testing::HasSubstr;

namespace {

// The worker the files written here go to.
FileJobs fileWorker;

struct Png {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // top row first
};

Png readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Png png;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
    image.format = PNG_FORMAT_RGB;
    png.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) return {};
    png.width = int(image.width);
    png.height = int(image.height);
    return png;
}

// Catches: the dirs file run or read beyond its one line (a command, another variable, $HOME in
// the middle steering the folder), $HOME not expanded as xdg-user-dir does, quotes and escapes
// misread.
TEST(ScreenshotFolder, OnlyTheAcceptedFormsOfTheDirsFileCount) {
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/p/Pictures"},
        {"# xdg-user-dirs\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/pics\"\n",
         "/srv/pics"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/p/"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/p"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "/home/p/My \"Shots\""},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/p/b"},
        {"XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$(rm -rf ~)\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"`id`\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$XDG_RUNTIME_DIR/x\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOMEX\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"/a/$HOME\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"/a\"; touch /tmp/x\n", std::nullopt},
        {" XDG_PICTURES_DIR=\"/a\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(picturesFromUserDirs(c.text, "/home/p"), c.expected);
    }
    EXPECT_EQ(picturesFromUserDirs("XDG_PICTURES_DIR=\"$HOME/P\"\n", ""), std::nullopt);
}

// Catches: the environment not taking precedence, a relative variable used, no fallback.
TEST(ScreenshotFolder, EnvironmentThenDirsFileThenPictures) {
    test::TempDir dir;
    dir.write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    dir.write("pipe/.keep", "");
    ASSERT_EQ(mkfifo(dir.file("pipe/user-dirs.dirs").c_str(), 0600), 0);
    dir.write("zero/.keep", "");
    std::filesystem::create_symlink("/dev/zero", dir.file("zero/user-dirs.dirs"));
    const auto set = [](const char* name, const std::string& value) {
        value.empty() ? unsetenv(name) : setenv(name, value.c_str(), 1);
    };
    const auto get = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    const std::string old[] = {get("XDG_PICTURES_DIR"), get("XDG_CONFIG_HOME"), get("HOME")};
    struct Case {
        std::string pictures, config, home, expected;
    };
    const Case cases[] = {
        {"/shots", dir.file("config"), "/home/p", "/shots/umbravault"},
        {"", dir.file("config"), "/home/p", "/home/p/Bilder/umbravault"},
        {"relative", dir.file("config"), "/home/p", "/home/p/Bilder/umbravault"},
        {"", dir.file("none"), "/home/p", "/home/p/Pictures/umbravault"},
        // A pipe's open waited for a writer (at F12, on the file worker, which Escape then
        // waited for), /dev/zero was read for ever: each counts as no file.
        {"", dir.file("pipe"), "/home/p", "/home/p/Pictures/umbravault"},
        {"", dir.file("zero"), "/home/p", "/home/p/Pictures/umbravault"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pictures + " " + c.config + " " + c.home);
        set("XDG_PICTURES_DIR", c.pictures);
        set("XDG_CONFIG_HOME", c.config);
        set("HOME", c.home);
        EXPECT_EQ(screenshotFolder(), c.expected);
    }
    set("XDG_PICTURES_DIR", old[0]);
    set("XDG_CONFIG_HOME", old[1]);
    set("HOME", old[2]);
}

// Catches: a picture upside down, skewed by row padding, missing the corners, or overwriting an
// earlier one of the same second; a folder that cannot be made ending the game instead of costing a
// line.
TEST(Screenshot, TheSavedPngIsTheWindowsReadBackUpright) {
    const int w = 37, h = 23;     // odd sizes: rows not a multiple of 4 bytes
    test::GlContext gl(w, h, 0);  // single-sampled, as the game's window
    ASSERT_TRUE(gl.ok());
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w, h);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, 5, 3);  // bottom left red
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(w - 4, h - 2, 4, 2);  // top right green
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const std::vector<std::uint8_t> rgb = readWindowPixels(w, h);
    const std::vector<test::Rgba> expected = gl.readPixels();
    ASSERT_EQ(rgb.size(), size_t(w * h * 3));
    test::TempDir dir;
    const std::string folder = dir.file("pictures/umbravault");
    const std::string name = screenshotName(0);
    EXPECT_THAT(name, ::testing::MatchesRegex("umbravault-19[67][90]-[0-9-]+_[0-9-]+\\.png"));
    const auto first = writeScreenshot(folder, name, w, h, rgb);
    const auto second = writeScreenshot(folder, name, w, h, rgb);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, folder + "/" + name);
    EXPECT_NE(*second, *first);

    const Png png = readPng(*second);
    ASSERT_EQ(png.width, w);
    ASSERT_EQ(png.height, h);
    int differing = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const test::Rgba& e = expected[size_t(y) * w + x];  // bottom row first
            const std::uint8_t* p = &png.rgb[(size_t(h - 1 - y) * w + x) * 3];
            differing += p[0] != e.r || p[1] != e.g || p[2] != e.b;
        }
    }
    EXPECT_EQ(differing, 0);
    const std::uint8_t* bottomLeft = &png.rgb[size_t(h - 1) * w * 3];
    const std::uint8_t* topRight = &png.rgb[size_t(w - 1) * 3];
    EXPECT_EQ(bottomLeft[0], 255);
    EXPECT_EQ(topRight[1], 255);

    dir.write("blocked", "a file where the folder would go");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(writeScreenshot(dir.file("blocked/umbravault"), name, w, h, rgb), std::nullopt);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(printed, HasSubstr("Could not save a screenshot in '" + dir.file("blocked")));
    EXPECT_EQ(test::countOf(printed, "\n"), 1);
}

// Fills the window's back buffer with `background` and a 3x2 `mark` in its bottom-left corner, so
// that a picture upside down or of another frame shows.
void paint(int w, int h, const float background[3], const float mark[3]) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w, h);
    glClearColor(background[0], background[1], background[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, 3, 2);
    glClearColor(mark[0], mark[1], mark[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// The paths of the "Screenshot saved to '<path>'." lines of `output`, in order.
std::vector<std::string> savedPaths(const std::string& output) {
    std::vector<std::string> paths;
    const std::string head = "Screenshot saved to '";
    for (size_t at = output.find(head); at != std::string::npos; at = output.find(head, at)) {
        at += head.size();
        paths.push_back(output.substr(at, output.find("'.", at) - at));
    }
    return paths;
}

// Catches: F12 saving a later frame than the one it was pressed in (the copy read after the next
// frame drew), the copy waited for inside the frame that asked, a request at a zero size (a
// minimised window) saving an empty file, a second F12 before the first is written lost, a copy
// still on the way at the end never written, and a folder that cannot be made costing more than
// its one line.
TEST(Screenshot, EachF12SavesTheFrameItWasPressedInOffTheFrame) {
    const int w = 37, h = 23;
    test::GlContext gl(w, h, 0);
    ASSERT_TRUE(gl.ok());
    test::TempDir dir;
    const test::ScopedEnv pictures("XDG_PICTURES_DIR", dir.file("pictures").c_str());
    const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1}, green[3] = {0, 1, 0};

    Screenshots shots;
    ::testing::internal::CaptureStdout();
    paint(w, h, red, green);
    const std::vector<test::Rgba> first = gl.readPixels();
    shots.frameDrawn(true, {w, h}, fileWorker);
    EXPECT_EQ(shots.pending(), 1u) << "the frame that asked waited for its copy";
    paint(w, h, blue, red);  // the next frame draws over the window
    const std::vector<test::Rgba> second = gl.readPixels();
    shots.frameDrawn(true, {w, h}, fileWorker);
    shots.frameDrawn(true, {0, 0}, fileWorker);
    shots.frameDrawn(false, {w, h}, fileWorker);
    shots.finish(fileWorker);
    EXPECT_EQ(shots.pending(), 0u);
    fileWorker.finish();
    const std::string printed = ::testing::internal::GetCapturedStdout();

    const std::vector<std::string> paths = savedPaths(printed);
    ASSERT_EQ(paths.size(), 2u) << printed;
    EXPECT_EQ(test::countOf(printed, "\n"), 2) << printed;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("pictures/umbravault"))) {
        files += entry.is_regular_file();
    }
    EXPECT_EQ(files, 2u);
    const std::vector<test::Rgba>* expected[] = {&first, &second};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(paths[i]);
        const Png png = readPng(paths[i]);
        ASSERT_EQ(png.width, w);
        ASSERT_EQ(png.height, h);
        int differing = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const test::Rgba& e = (*expected[i])[size_t(y) * w + x];
                const std::uint8_t* p = &png.rgb[(size_t(h - 1 - y) * w + x) * 3];
                differing += p[0] != e.r || p[1] != e.g || p[2] != e.b;
            }
        }
        EXPECT_EQ(differing, 0);
    }
    EXPECT_EQ(readPng(paths[0]).rgb[size_t(h - 1) * w * 3 + 1], 255) << "green mark bottom left";
    // The game hears of each file once it is written, by its name.
    const std::vector<ScreenshotOutcome> saved = shots.takeOutcomes();
    ASSERT_EQ(saved.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(saved[i].saved);
        EXPECT_EQ(saved[i].file, std::filesystem::path(paths[i]).filename().string());
        EXPECT_THAT(saved[i].file, ::testing::MatchesRegex("umbravault-.*\\.png"));
    }
    EXPECT_TRUE(shots.takeOutcomes().empty()) << "each outcome is told once";

    dir.write("blocked", "a file where the folder would go");
    const test::ScopedEnv blocked("XDG_PICTURES_DIR", dir.file("blocked").c_str());
    ::testing::internal::CaptureStdout();
    shots.frameDrawn(true, {w, h}, fileWorker);
    shots.finish(fileWorker);
    fileWorker.finish();
    const std::string refused = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(refused, HasSubstr("Could not save a screenshot in '" +
                                   dir.file("blocked/umbravault") + "' ("));
    EXPECT_EQ(test::countOf(refused, "\n"), 1) << refused;
    const std::vector<ScreenshotOutcome> failed = shots.takeOutcomes();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_FALSE(failed[0].saved);
    EXPECT_TRUE(failed[0].file.empty());
    EXPECT_FALSE(failed[0].why.empty());
    EXPECT_THAT(refused, HasSubstr("(" + failed[0].why + ")")) << "the reason the line gives";
}

int writeUntilKilled() {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // The file may grow no further than this: the kernel ends the process (SIGXFSZ) inside the
    // write that would pass it, as a kill would at any moment.
    const rlimit fileSize{20'000, 20'000};
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 2;
    // Noise, so the PNG cannot come out smaller than the limit.
    std::vector<std::uint8_t> rgb(256 * 256 * 3);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : rgb) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    writeScreenshot(screenshotFolder(), screenshotName(0), 256, 256, rgb);
    return 3;  // the write went through whole
}
REGISTER_CHILD_CASE(screenshotKilledWhileWriting, writeUntilKilled);

// Catches a screenshot written straight to its final name, which a kill during the write leaves
// as a PNG without its end, and the temporary file it leaves instead not removed at the next
// start.
TEST(Screenshot, AGameKilledWhileWritingLeavesNoTornPicture) {
    test::TempDir dir;
    const std::string folder = dir.file("pictures/umbravault");
    const test::ChildResult child = test::runChildCase(
        "screenshotKilledWhileWriting", dir.path(), {"XDG_PICTURES_DIR=" + dir.file("pictures")});
    ASSERT_EQ(child.exitStatus, -1) << "the write was not cut short\n" << child.output;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        left.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(left.size(), 1u);
    EXPECT_THAT(left[0], ::testing::MatchesRegex("umbravault-.*\\.png\\.new-[A-Za-z0-9]{6}"))
        << "a picture under its final name is torn";

    const test::ScopedEnv pictures("XDG_PICTURES_DIR", dir.file("pictures").c_str());
    removeStaleScreenshotFiles();
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
constexpr bool addressSanitizer = false;
#endif

// Limits the process's address space to what it uses now and `headroom` bytes more (the soft
// limit only, so it can be lifted again).
bool limitMemory(std::size_t headroom) {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    if (!(statm >> pages)) return false;
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = pages * std::size_t(sysconf(_SC_PAGESIZE)) + headroom;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

bool liftMemoryLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = limit.rlim_max;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

int shootShortOfMemory() {
    // The sanitizer's shadow memory takes more address space than any limit leaves.
    if (addressSanitizer) return 2;
    const int w = 2048, h = 1024;
    const std::size_t picture = std::size_t(w) * h * 3;
    test::GlContext gl(w, h, 0);
    if (!gl.ok()) return 4;
    glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Screenshots shots;
    // The frame's own memory for the picture runs short.
    if (!limitMemory(picture / 2)) return 5;
    shots.frameDrawn(true, {w, h}, fileWorker);
    liftMemoryLimit();
    // Enough for the picture, not for the graphics driver's buffer of the same size as well.
    if (!limitMemory(picture * 3 / 2)) return 5;
    shots.frameDrawn(true, {w, h}, fileWorker);
    liftMemoryLimit();
    // The copy made; then short of memory when it is handed on: the file worker has no thread
    // yet, and none can be started.
    shots.frameDrawn(true, {w, h}, fileWorker);
    if (!limitMemory(picture / 2)) return 5;
    shots.finish(fileWorker);
    liftMemoryLimit();
    // With memory again, F12 works as ever: the game went on.
    shots.frameDrawn(true, {w, h}, fileWorker);
    shots.finish(fileWorker);
    fileWorker.finish();
    return shots.pending() == 0 ? 0 : 6;
}
REGISTER_CHILD_CASE(screenshotsShortOfMemory, shootShortOfMemory);

// Catches std::bad_alloc (or std::system_error from a thread that cannot start) leaving F12's
// path and ending the game when memory runs short, and a lost picture costing no line or more
// than one.
TEST(Screenshot, RunningShortOfMemoryCostsThePictureAndOneLine) {
    test::TempDir dir;
    const test::ChildResult child =
        test::runChildCase("screenshotsShortOfMemory", dir.path(),
                           {"XDG_PICTURES_DIR=" + dir.file("pictures")}, std::chrono::seconds(60));
    if (child.exitStatus == 2) GTEST_SKIP() << "no memory limit under the address sanitizer";
    ASSERT_EQ(child.exitStatus, 0) << child.output;
    const std::string expected[] = {
        "Could not save a screenshot (not enough memory for the picture).\n",
        "Could not save a screenshot (the graphics driver has no memory for the copy).\n",
        "Could not save a screenshot (not enough memory to hand it to the file worker).\n",
        "Screenshot saved to '" + dir.file("pictures/umbravault/umbravault-"),
    };
    size_t at = 0;
    for (const std::string& line : expected) {
        EXPECT_EQ(test::countOf(child.output, line), 1) << line << "\n" << child.output;
        const size_t found = child.output.find(line, at);
        EXPECT_NE(found, std::string::npos) << "out of order: " << line << "\n" << child.output;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(test::countOf(child.output, "screenshot"), 3) << child.output;
}

}  // namespace
