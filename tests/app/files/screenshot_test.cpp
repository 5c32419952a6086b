// Screenshots: the pictures folder from the environment and a user-dirs.dirs file, and the
// window's picture through the real read-back and libpng, read back with libpng.
#include "app/files/screenshot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "support/gl_context.h"
#include "support/process.h"

using ::testing::HasSubstr;

namespace {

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

}  // namespace
