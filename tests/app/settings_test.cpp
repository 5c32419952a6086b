// Settings files written here, read from assets/settings.ini below a scratch working directory.
#include "app/settings.h"

#include <INIReader.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "support/process.h"

namespace {

// Writes small INI texts into a scratch directory, makes that the working directory, calls
// loadSettings and compares the returned Settings, the printed text and the process-wide
// brightness with what each text should give. A table covers spellings, bad values and misplaced
// keys, while separate tests pin the defaults as literal numbers and check the ratios derived from
// loaded values. The last test reads the settings file in the source tree directly and holds it
// against a default-constructed Settings.
const char* const missingLine =
    "ERROR: Failed to load 'assets/settings.ini'. Using default values instead.\n";

TEST(LoadSettings, FilesAndTheValuesTheyGive) {
    struct Case {
        const char* what;
        std::optional<std::string> file;  // nullopt: no file at all
        Settings expected;
        const char* output;
    };
    // Starts from the defaults and applies one change, so a row names only the fields its file
    // alters and the comparisons below also prove that the others stayed put.
    auto with = [](auto change) {
        Settings s;
        change(s);
        return s;
    };
    const std::vector<Case> cases = {
        {"no file: defaults and the exact line", std::nullopt, Settings{}, missingLine},
        {"every key",
         "[window]\nwidth = 1024\nheight = 768\nrefresh_rate = 144\nfullscreen = true\n"
         "brightness = 1.5\n[camera]\nfov = 0.9\nnear = 0.5\nfar = 250\n"
         "[controls]\nsensitivity = 2.25\n",
         with([](Settings& s) {
             s.width = 1024;
             s.height = 768;
             s.refresh_rate = 144;
             s.fullscreen = true;
             s.brightness = 1.5f;
             s.fov = 0.9f;
             s.near = 0.5f;
             s.far = 250.0f;
             s.sensitivity = 2.25f;
         }),
         ""},
        {"yes", "[window]\nfullscreen = yes\n", with([](Settings& s) { s.fullscreen = true; }), ""},
        {"ON", "[window]\nfullscreen = ON\n", with([](Settings& s) { s.fullscreen = true; }), ""},
        {"maybe keeps the default", "[window]\nfullscreen = maybe\n", Settings{}, ""},
        {"section and key names ignore case", "[Window]\nWidth = 1280\nHEIGHT = 720\n",
         with([](Settings& s) {
             s.width = 1280;
             s.height = 720;
         }),
         ""},
        {"controls only", "[controls]\nsensitivity = 3\n",
         with([](Settings& s) { s.sensitivity = 3.0f; }), ""},
        {"unparsable values keep their defaults",
         "[window]\nwidth = wide\nbrightness = bright\n[camera]\nfar = 40\n",
         with([](Settings& s) { s.far = 40.0f; }), ""},
        {"a malformed line is skipped silently, its neighbours count",
         "[window]\nwidth = 640\nthis line has no equals sign\nheight = 480\n",
         with([](Settings& s) {
             s.width = 640;
             s.height = 480;
         }),
         ""},
        {"keys in the wrong section are not seen", "[camera]\nwidth = 640\n", Settings{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        // With nullopt nothing is written, so the load meets a missing file rather than an empty
        // one.
        if (c.file) dir.write("assets/settings.ini", *c.file);
        test::ScopedCwd cwd(dir.path());
        // A value no row expects: if the load left the global alone, the last check would fail,
        // even in the rows that expect the default.
        brightness = -1.0f;
        ::testing::internal::CaptureStdout();
        const Settings s = loadSettings();
        // An exact comparison, so the rows with an empty output also prove that bad values and
        // malformed lines print nothing.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(s.width, c.expected.width);
        EXPECT_EQ(s.height, c.expected.height);
        EXPECT_EQ(s.refresh_rate, c.expected.refresh_rate);
        EXPECT_EQ(s.fullscreen, c.expected.fullscreen);
        EXPECT_FLOAT_EQ(s.brightness, c.expected.brightness);
        EXPECT_FLOAT_EQ(s.fov, c.expected.fov);
        EXPECT_FLOAT_EQ(s.near, c.expected.near);
        EXPECT_FLOAT_EQ(s.far, c.expected.far);
        EXPECT_FLOAT_EQ(s.sensitivity, c.expected.sensitivity);
        EXPECT_FLOAT_EQ(brightness, c.expected.brightness);  // published process-wide
    }
}

// Literals are used here because the table's no-file row compares against Settings{} and would
// follow a changed default without failing.
TEST(LoadSettings, NoFileGivesAWindowed800SquareWithA60DegreeView) {
    test::TempDir dir;
    test::ScopedCwd cwd(dir.path());
    ::testing::internal::CaptureStdout();
    const Settings s = loadSettings();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), missingLine);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 800);
    EXPECT_EQ(s.refresh_rate, 60);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_FLOAT_EQ(s.brightness, 1.0f);
    EXPECT_FLOAT_EQ(s.fov, 1.0471976f);  // 60 degrees, in radians
    EXPECT_FLOAT_EQ(s.near, 0.1f);
    EXPECT_FLOAT_EQ(s.far, 100.0f);
    // The default sensitivity is 1.5, and 1.5 / 1000 = 0.0015.
    EXPECT_FLOAT_EQ(s.sensitivity / 1000.0f, 0.0015f);
}

TEST(LoadSettings, WhatTheCameraReceives) {
    test::TempDir dir;
    dir.write("assets/settings.ini",
              "[window]\nwidth = 1920\nheight = 1080\n[controls]\nsensitivity = 3\n");
    test::ScopedCwd cwd(dir.path());
    const Settings s = loadSettings();
    // Both sides are cast before dividing: 1920 / 1080 in integers would give 1, not 1.7777778.
    EXPECT_FLOAT_EQ(float(s.width) / float(s.height), 1.7777778f);
    EXPECT_FLOAT_EQ(s.sensitivity / 1000.0f, 0.003f);
}

// Uses INIReader instead of loadSettings, whose fallback to defaults would hide a key missing from
// the file.
TEST(LoadSettings, TheShippedFileHoldsEveryKeyAtItsDefault) {
    const INIReader reader(std::string(UMBRA_SOURCE_DIR) + "/assets/settings.ini");
    ASSERT_EQ(reader.ParseError(), 0);
    const Settings d;
    // One table holds int, bool and float defaults because double represents each of these values
    // exactly; fullscreen becomes 0 or 1.
    const std::vector<std::tuple<const char*, const char*, double>> keys = {
        {"window", "width", d.width},
        {"window", "height", d.height},
        {"window", "refresh_rate", d.refresh_rate},
        {"window", "fullscreen", d.fullscreen},
        {"window", "brightness", d.brightness},
        {"camera", "fov", d.fov},
        {"camera", "near", d.near},
        {"camera", "far", d.far},
        {"controls", "sensitivity", d.sensitivity},
    };
    for (const auto& [section, key, value] : keys) {
        SCOPED_TRACE(key);
        // The raw text is fetched first, so an absent key stops the test here instead of reaching
        // the typed reads and their fallbacks.
        const std::string text = reader.GetString(section, key, "");
        ASSERT_FALSE(text.empty());
        if (std::string(key) == "fullscreen") {
            // The fallback is the opposite of the default, false, so text that is not a boolean
            // fails the check.
            EXPECT_EQ(reader.GetBoolean(section, key, true), bool(value));
        } else {
            // No default is -1, so an unparsable number cannot pass. Both sides are narrowed to
            // float because 0.1 parsed as a double differs from the float 0.1 widened to double.
            EXPECT_FLOAT_EQ(float(reader.GetReal(section, key, -1.0)), float(value));
        }
    }
}

}  // namespace
