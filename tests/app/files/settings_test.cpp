// Settings files written here, read through the real loader: the shipped file from
// assets/settings.ini below a scratch working directory, the player's file from a scratch
// XDG_CONFIG_HOME.
#include "app/files/settings.h"

#include <GLFW/glfw3.h>
#include <INIReader.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/input/key_bindings.h"
#include "physics/player.h"
#include "support/process.h"

namespace {

// The whole line the loader prints to standard output when the shipped file cannot be opened, line
// break included. Tests compare it for equality, so a change to the loader's wording has to be
// repeated here. A file that exists but is empty does not cause it: tests that write an empty
// shipped file expect no output.
const char* const missingLine =
    "ERROR: Failed to load 'assets/settings.ini'. Using default values instead.\n";

using test::ScopedEnv;

// A scratch working directory and a scratch configuration folder: the shipped file goes to
// assets/settings.ini, the player's to <config>/umbravault/settings.ini, both only when written.
class SettingsFiles : public ::testing::Test {
protected:
    // The variable and the working directory are both derived from dir, so dir has to be
    // constructed first. The folder named "config" here must stay the same as the one in
    // userFile(), or the loader would look beside the file the tests write. The path must be
    // absolute too, since a relative XDG_CONFIG_HOME is ignored in favour of HOME.
    SettingsFiles() : config("XDG_CONFIG_HOME", dir.file("config").c_str()), cwd(dir.path()) {}
    // Written below dir, which is also the working directory, so the loader finds it under its
    // relative default path. That is why messages name it as plain 'assets/settings.ini' while the
    // player's file appears with its full path.
    void shipped(const std::string& text) const { dir.write("assets/settings.ini", text); }
    void user(const std::string& text) const { dir.write(userFile(), text); }
    std::string userFile() const { return "config/umbravault/settings.ini"; }
    // The full path as the loader prints it in messages and as std::remove needs it; userFile() is
    // the same file relative to dir, the form dir.write takes.
    std::string userPath() const { return dir.file(userFile()); }
    // `text` with every "<user>" replaced by the player's file.
    std::string withUserPath(std::string text) const {
        // Each search starts again from the front of the text, which ends only because the
        // inserted path does not itself contain the marker. The 6 is the length of "<user>". Text
        // without the marker comes back unchanged.
        for (size_t at; (at = text.find("<user>")) != std::string::npos;) {
            text.replace(at, 6, userPath());
        }
        return text;
    }
    // Loads through the default paths, as start-up does; keeps what it printed in `printed`.
    Settings load() {
        // The loader publishes brightness in a global that outlives each load. Setting it to -1,
        // outside the accepted range of 0 to 4, means a load that forgot to publish could not pass
        // expectSame() on a value left by an earlier case.
        brightness = -1.0f;
        ::testing::internal::CaptureStdout();
        // Only standard output is captured, so the tests also fix the stream the messages go to.
        // The capture is ended before returning because GoogleTest allows one capture of a stream
        // at a time, and the tests call load() in loops.
        const Settings s = loadSettings();
        printed = ::testing::internal::GetCapturedStdout();
        return s;
    }

    // Declaration order matters: members are constructed from top to bottom, and the constructor
    // builds config and cwd from dir. They are destroyed in reverse, so the scratch directory
    // outlives the two guards that refer to it.
    test::TempDir dir;
    ScopedEnv config;
    test::ScopedCwd cwd;
    // Holds the output of the latest load() only; each call replaces it, so it must be checked
    // before the next load.
    std::string printed;
};

// Builds an expected result from the defaults plus the given changes, so a table row names only
// the fields that differ. The parameter is a plain function pointer, so the lambdas passed here
// cannot capture: a row cannot start from another Settings object and has to repeat its values.
Settings with(void (*change)(Settings&)) {
    Settings s;
    change(s);
    return s;
}

// Compares field by field, so a field added to Settings goes unchecked by the tables until it gets
// a line here. It also checks two globals that loadSettings() sets, which means it belongs
// directly after load(), before anything else changes them. Floats are compared with GoogleTest's
// small rounding tolerance, the rest exactly.
void expectSame(const Settings& s, const Settings& expected) {
    EXPECT_EQ(s.width, expected.width);
    EXPECT_EQ(s.height, expected.height);
    EXPECT_EQ(s.refresh_rate, expected.refresh_rate);
    EXPECT_EQ(s.fullscreen, expected.fullscreen);
    EXPECT_FLOAT_EQ(s.brightness, expected.brightness);
    // An optional: unset and false are different results, and this comparison tells them apart.
    // Unset leaves the driver's swap interval alone, false asks for an interval of 0.
    EXPECT_EQ(s.vsync, expected.vsync);
    EXPECT_FLOAT_EQ(s.fov, expected.fov);
    EXPECT_FLOAT_EQ(s.near, expected.near);
    EXPECT_FLOAT_EQ(s.far, expected.far);
    EXPECT_FLOAT_EQ(s.sensitivity, expected.sensitivity);
    EXPECT_EQ(s.invert_y, expected.invert_y);
    EXPECT_EQ(s.antialiasing, expected.antialiasing);
    EXPECT_FLOAT_EQ(s.render_scale, expected.render_scale);
    EXPECT_EQ(s.dynamic_resolution, expected.dynamic_resolution);
    EXPECT_EQ(s.target_fps, expected.target_fps);
    EXPECT_FLOAT_EQ(s.master_volume, expected.master_volume);
    EXPECT_FLOAT_EQ(s.music_volume, expected.music_volume);
    EXPECT_FLOAT_EQ(s.effects_volume, expected.effects_volume);
    EXPECT_EQ(s.keys.keys, expected.keys.keys);
    EXPECT_EQ(s.ghost, expected.ghost);
    EXPECT_EQ(s.level.kind, expected.level.kind);
    // The seed is compared for every kind of level, also for the vault and daily, so the loader
    // must give the same seed there as the LevelChoice factory functions do.
    EXPECT_EQ(s.level.seed, expected.level.seed);
    EXPECT_FLOAT_EQ(brightness, expected.brightness);        // published process-wide
    EXPECT_EQ(player.keyBindings.keys, expected.keys.keys);  // in force for the cameras at once
}

// Uses the shipped file alone; no player's file is written. The rows also fix that text which does
// not parse, such as "wide" for a width or "maybe" for a boolean, is dropped silently here,
// whereas the same mistake in the player's file is reported.
TEST_F(SettingsFiles, ShippedFilesAndTheValuesTheyGive) {
    struct Case {
        const char* what;
        // No file and an empty file are different cases: only the first one prints missingLine.
        std::optional<std::string> file;  // nullopt: no file at all
        Settings expected;
        const char* output;
    };
    const std::vector<Case> cases = {
        {"no file: defaults and the exact line", std::nullopt, Settings{}, missingLine},
        {"every key",
         "[window]\nwidth = 1024\nheight = 768\nrefresh_rate = 144\nfullscreen = true\n"
         "brightness = 1.5\nvsync = true\n[camera]\nfov = 0.9\nnear = 0.5\nfar = 250\n"
         "[controls]\nsensitivity = 2.25\ninvert_y = true\n"
         "[graphics]\nantialiasing = 8\nrender_scale = 0.5\ndynamic_resolution = off\n"
         "target_fps = 60\n"
         "[sound]\nmaster_volume = 0.8\nmusic_volume = 0\neffects_volume = 1\n"
         "[game]\nghost = false\n",
         with([](Settings& s) {
             // The file of this row also sets effects_volume = 1, which is missing from these
             // changes because 1 is the default. The other values differ from their defaults, so a
             // key that was not read would show up as a mismatch.
             s.width = 1024;
             s.height = 768;
             s.refresh_rate = 144;
             s.fullscreen = true;
             s.brightness = 1.5f;
             s.vsync = true;
             s.fov = 0.9f;
             s.near = 0.5f;
             s.far = 250.0f;
             s.sensitivity = 2.25f;
             s.invert_y = true;
             s.antialiasing = Antialiasing::samples8;
             s.render_scale = 0.5f;
             s.dynamic_resolution = false;
             s.target_fps = 60;
             s.master_volume = 0.8f;
             // Zero is a valid volume and has to survive as 0, not be taken for an absent key,
             // which would give the default of 1.
             s.music_volume = 0.0f;
             s.ghost = false;
         }),
         ""},
        {"yes", "[window]\nfullscreen = yes\n", with([](Settings& s) { s.fullscreen = true; }), ""},
        {"ON", "[window]\nfullscreen = ON\n", with([](Settings& s) { s.fullscreen = true; }), ""},
        {"maybe keeps the default", "[window]\nfullscreen = maybe\n", Settings{}, ""},
        {"vsync off is an interval of 0, not an absent key", "[window]\nvsync = off\n",
         with([](Settings& s) { s.vsync = false; }), ""},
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
             // INIReader reports a malformed line through a nonzero ParseError but still keeps the
             // pairs it could read. A loader that took each nonzero result for a missing file
             // would print missingLine and lose both sizes. The height after the bad line shows
             // that reading goes on past it.
             s.width = 640;
             s.height = 480;
         }),
         ""},
        {"keys in the wrong section are not seen", "[camera]\nwidth = 640\n", Settings{}, ""},
        {"the limits themselves work",
         "[window]\nwidth = 1\nheight = 16384\nrefresh_rate = 1\nbrightness = 0\n",
         with([](Settings& s) {
             // Both ends of the size range from 1 to 16384 are covered, one by the width and one
             // by the height. The refused neighbours 0 and 16385 are in the next test, so together
             // they catch a limit that is off by one.
             s.width = 1;
             s.height = 16384;
             s.refresh_rate = 1;
             s.brightness = 0.0f;
         }),
         ""},
        {"the camera's, the brightness's and the sensitivity's limits themselves work",
         "[window]\nbrightness = 4\n[camera]\nfov = 0.01\nnear = 10\nfar = 1000000\n"
         "[controls]\nsensitivity = -0.01\n",
         with([](Settings& s) {
             s.brightness = 4.0f;
             s.fov = 0.01f;
             // With near at 10 and far at 1000000 the ratio is exactly 100000, so this row sits on
             // two limits at once: the largest far and the largest ratio of far to near.
             s.near = 10.0f;
             s.far = 1000000.0f;
             s.sensitivity = -0.01f;
         }),
         ""},
        {"far at 100000 times near and the sensitivity's top",
         "[camera]\nnear = 0.001\nfar = 100\nfov = 3.1415925\n[controls]\nsensitivity = 100\n",
         with([](Settings& s) {
             // 100 / 0.001 is 100000, the largest ratio allowed. The file sets far = 100 as well,
             // but that is the default and needs no line here.
             s.near = 0.001f;
             // The largest float below pi. The next float up is about 3.1415927, already above pi,
             // which is why the limit has to be judged on the value after it is narrowed to float.
             s.fov = 3.1415925f;
             s.sensitivity = 100.0f;
         }),
         ""},
        {"the graphics limits themselves work",
         "[graphics]\nantialiasing = 0\nrender_scale = 0.25\ntarget_fps = 240\n",
         with([](Settings& s) {
             s.antialiasing = Antialiasing::off;
             s.render_scale = 0.25f;
             s.target_fps = 240;
         }),
         ""},
        {"a negative sensitivity inverts the look and is kept", "[controls]\nsensitivity = -1.5\n",
         with([](Settings& s) { s.sensitivity = -1.5f; }), ""},
        {"the word fxaa, in any case", "[graphics]\nantialiasing = FXAA\n",
         with([](Settings& s) { s.antialiasing = Antialiasing::fxaa; }), ""},
        {"one sample draws as none", "[graphics]\nantialiasing = 1\n",
         with([](Settings& s) { s.antialiasing = Antialiasing::off; }), ""},
        {"another word keeps the default", "[graphics]\nantialiasing = smaa\n", Settings{}, ""},
    };
    // All rows share one scratch directory, so a file left behind by one row would be read by the
    // next. The failing checks in the loop are EXPECT ones, which do not leave the loop, so the
    // removal at its end still runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file) shipped(*c.file);
        const Settings s = load();
        EXPECT_EQ(printed, c.output);
        expectSame(s, c.expected);
        // The relative path works because the scratch directory is the working directory. For a
        // row without a file the call fails and its result is ignored.
        std::remove("assets/settings.ini");
    }
}

// Values that parse but cannot work: each takes its default with one line naming section, key,
// value and default, and leaves every other key alone.
TEST_F(SettingsFiles, ValuesThatCannotWorkTakeTheirDefaultWithOneLine) {
    // A row holds only what differs between messages. The text " # " in line marks the spot where
    // the file name and "cannot work" are inserted before comparing, so each row has to contain it
    // once.
    struct Case {
        std::string file;
        std::string line;                   // without "ERROR: " and the file name
        void (*kept)(Settings&) = nullptr;  // the keys of the file that stay
    };
    // When near and far do not fit together, the one that can still fall back gives way. With near
    // = 2 and far = 1, far takes 100. With near = 200 and no far, far is already 100, so near
    // takes 0.1. The ratio works alike: near = 0.0625 allows far up to 6250, so 10000 is refused,
    // and a far of 100 needs near to be at least 0.001, so 0.0009 is refused.
    const std::vector<Case> cases = {
        {"[camera]\nfov = 60\n",
         "[camera] fov = 60 # (needs radians from 0.01 to below pi). Using the default 1.0471976"},
        {"[camera]\nfov = 0\n",
         "[camera] fov = 0 # (needs radians from 0.01 to below pi). Using the default 1.0471976"},
        {"[camera]\nfov = -1\n",
         "[camera] fov = -1 # (needs radians from 0.01 to below pi). Using the default 1.0471976"},
        // Narrowed to float this lies above pi: the projection would turn the picture over.
        {"[camera]\nfov = 3.14159265\n",
         "[camera] fov = 3.14159265 # (needs radians from 0.01 to below pi). Using the default "
         "1.0471976"},
        {"[camera]\nfov = inf\n",
         "[camera] fov = inf # (needs radians from 0.01 to below pi). Using the default 1.0471976"},
        {"[camera]\nnear = 0\n",
         "[camera] near = 0 # (needs a number above 0). Using the default 0.1"},
        {"[camera]\nnear = -0.5\n",
         "[camera] near = -0.5 # (needs a number above 0). Using the default 0.1"},
        // Too small for a float: it would become 0.
        {"[camera]\nnear = 1e-60\n",
         "[camera] near = 1e-60 # (needs a number above 0). Using the default 0.1"},
        {"[camera]\nfar = 0.1\n",
         "[camera] far = 0.1 # (needs a number above near = 0.1). Using the default 100"},
        {"[camera]\nnear = 2\nfar = 1\n",
         "[camera] far = 1 # (needs a number above near = 2). Using the default 100",
         [](Settings& s) { s.near = 2.0f; }},
        // The depth buffer cannot tell depths apart over more than 100000 times near.
        {"[camera]\nnear = 0.0625\nfar = 10000\n",
         "[camera] far = 10000 # (needs a number at most 100000 times near = 0.0625). Using the "
         "default 100",
         [](Settings& s) { s.near = 0.0625f; }},
        // A near plane of a denormal float: the projection's depth terms vanish, the picture is
        // black. far is at its default, so near gives way.
        {"[camera]\nnear = 1e-45\n",
         "[camera] near = 1e-45 # (needs a number of at least a 100000th of far = 100). Using the "
         "default 0.1"},
        {"[camera]\nnear = 0.0009\n",
         "[camera] near = 0.0009 # (needs a number of at least a 100000th of far = 100). Using "
         "the default 0.1"},
        {"[camera]\nfar = 3.4e38\n",
         "[camera] far = 3.4e38 # (needs a number above near, from 0.01 to 1000000). Using the "
         "default 100"},
        {"[camera]\nfar = 1000001\n",
         "[camera] far = 1000001 # (needs a number above near, from 0.01 to 1000000). Using the "
         "default 100"},
        {"[camera]\nnear = 0.005\nfar = 0.009\n",
         "[camera] far = 0.009 # (needs a number above near, from 0.01 to 1000000). Using the "
         "default 100",
         [](Settings& s) { s.near = 0.005f; }},
        {"[camera]\nfov = 0.0099\n",
         "[camera] fov = 0.0099 # (needs radians from 0.01 to below pi). Using the default "
         "1.0471976"},
        {"[camera]\nfov = 1e-40\n",
         "[camera] fov = 1e-40 # (needs radians from 0.01 to below pi). Using the default "
         "1.0471976"},
        // far is at its default already, so near gives way.
        {"[camera]\nnear = 200\n",
         "[camera] near = 200 # (needs a number below far = 100). Using the default 0.1"},
        {"[camera]\nfar = nan\n",
         "[camera] far = nan # (needs a number above near, from 0.01 to 1000000). Using the "
         "default 100"},
        {"[window]\nwidth = 0\n",
         "[window] width = 0 # (needs a whole number from 1 to 16384). Using the default 800"},
        {"[window]\nwidth = 16385\n",
         "[window] width = 16385 # (needs a whole number from 1 to 16384). Using the default 800"},
        {"[window]\nwidth = 99999999999999999999\n",
         "[window] width = 99999999999999999999 # (needs a whole number from 1 to 16384). Using "
         "the default 800"},
        {"[window]\nheight = -3\n",
         "[window] height = -3 # (needs a whole number from 1 to 16384). Using the default 800"},
        {"[window]\nrefresh_rate = 0\n",
         "[window] refresh_rate = 0 # (needs a whole number of at least 1). Using the default 60"},
        {"[window]\nrefresh_rate = 4294967297\n",
         "[window] refresh_rate = 4294967297 # (needs a whole number of at least 1). Using the "
         "default 60"},
        {"[window]\nbrightness = -0.1\n",
         "[window] brightness = -0.1 # (needs a number from 0 to 4). Using the default 1"},
        // A white picture.
        {"[window]\nbrightness = 3e38\n",
         "[window] brightness = 3e38 # (needs a number from 0 to 4). Using the default 1"},
        {"[window]\nbrightness = 4.01\n",
         "[window] brightness = 4.01 # (needs a number from 0 to 4). Using the default 1"},
        {"[window]\nbrightness = 1e300\n",
         "[window] brightness = 1e300 # (needs a number from 0 to 4). Using the default 1"},
        {"[controls]\nsensitivity = 0\n",
         "[controls] sensitivity = 0 # (needs a number from 0.01 to 100 or from -100 to -0.01). "
         "Using the default 1.5"},
        // A pixel of motion would turn the view by radians, or a full turn take millions.
        {"[controls]\nsensitivity = 1e30\n",
         "[controls] sensitivity = 1e30 # (needs a number from 0.01 to 100 or from -100 to -0.01). "
         "Using the default 1.5"},
        {"[controls]\nsensitivity = -100.5\n",
         "[controls] sensitivity = -100.5 # (needs a number from 0.01 to 100 or from -100 to "
         "-0.01). Using the default 1.5"},
        {"[controls]\nsensitivity = 0.009\n",
         "[controls] sensitivity = 0.009 # (needs a number from 0.01 to 100 or from -100 to "
         "-0.01). Using the default 1.5"},
        {"[controls]\nsensitivity = -inf\n",
         "[controls] sensitivity = -inf # (needs a number from 0.01 to 100 or from -100 to -0.01). "
         "Using the default 1.5"},
        {"[graphics]\nantialiasing = 3\n",
         "[graphics] antialiasing = 3 # (needs 0 (off), a power of two up to 8 or fxaa). Using "
         "the default 4"},
        // Beyond a long: its conversion would be undefined.
        {"[graphics]\nantialiasing = 818447000000000000000\n",
         "[graphics] antialiasing = 818447000000000000000 # (needs 0 (off), a power of two up to 8 "
         "or fxaa). Using the default 4"},
        {"[graphics]\nantialiasing = 16\n",
         "[graphics] antialiasing = 16 # (needs 0 (off), a power of two up to 8 or fxaa). Using "
         "the default 4"},
        {"[graphics]\nantialiasing = -4\n",
         "[graphics] antialiasing = -4 # (needs 0 (off), a power of two up to 8 or fxaa). Using "
         "the default 4"},
        // The number that stands for the word inside the game is no way to write it.
        {"[graphics]\nantialiasing = -1\n",
         "[graphics] antialiasing = -1 # (needs 0 (off), a power of two up to 8 or fxaa). Using "
         "the default 4"},
        {"[graphics]\nrender_scale = 0.2\n",
         "[graphics] render_scale = 0.2 # (needs a number from 0.25 to 1). Using the default 1"},
        {"[graphics]\nrender_scale = 1.5\n",
         "[graphics] render_scale = 1.5 # (needs a number from 0.25 to 1). Using the default 1"},
        {"[graphics]\nrender_scale = nan\n",
         "[graphics] render_scale = nan # (needs a number from 0.25 to 1). Using the default 1"},
        {"[graphics]\ntarget_fps = 9\n",
         "[graphics] target_fps = 9 # (needs a whole number from 10 to 240). Using the default "
         "30"},
        {"[graphics]\ntarget_fps = 241\n",
         "[graphics] target_fps = 241 # (needs a whole number from 10 to 240). Using the default "
         "30"},
        {"[sound]\nmaster_volume = 1.5\n",
         "[sound] master_volume = 1.5 # (needs a number from 0 to 1). Using the default 1"},
        {"[sound]\nmusic_volume = -0.1\n",
         "[sound] music_volume = -0.1 # (needs a number from 0 to 1). Using the default 1"},
        {"[sound]\neffects_volume = nan\n",
         "[sound] effects_volume = nan # (needs a number from 0 to 1). Using the default 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A valid neighbour in every file: only the refused key falls back.
        shipped(c.file + "[controls]\ninvert_y = true\n");
        // The row's text may already open [controls], as the sensitivity rows do, so that section
        // can appear twice in the file. INIReader merges sections of the same name, and both keys
        // count.
        const Settings s = load();
        std::string line = c.line;
        // Turns "[camera] fov = 60 # (needs" into "[camera] fov = 60 in 'assets/settings.ini'
        // cannot work (needs". The 3 covers the marker with both its spaces. A row without the
        // marker would make find return npos and replace throw std::out_of_range.
        line.replace(line.find(" # "), 3, " in 'assets/settings.ini' cannot work ");
        // Comparing the whole output, not searching in it, also proves that the refused value
        // gives exactly one line and that its neighbours give none.
        EXPECT_EQ(printed, "ERROR: " + line + " instead.\n");
        Settings expected;
        expected.invert_y = true;
        // Null means that nothing else in the row's own file survives, so the expected result is
        // the defaults plus the inverted look added to each file.
        if (c.kept) c.kept(expected);
        expectSame(s, expected);
    }
}

// Each number key's field, as the reader gives it.
double numberField(const Settings& s, const std::string& key) {
    if (key == "width") return s.width;
    if (key == "refresh_rate") return s.refresh_rate;
    if (key == "target_fps") return s.target_fps;
    // The enum is turned into a sample count so that it can be compared with the number written in
    // the file, for example 8 for "08".
    if (key == "antialiasing") return antialiasingSamples(s.antialiasing);
    if (key == "brightness") return s.brightness;
    if (key == "fov") return s.fov;
    if (key == "far") return s.far;
    if (key == "sensitivity") return s.sensitivity;
    if (key == "master_volume") return s.master_volume;
    // The failure has to be recorded here because the 0.0 alone could go unnoticed: for a refused
    // value the caller compares two results of this function, and two zeros would agree. A new key
    // in the table below therefore needs its own line above.
    ADD_FAILURE() << "no field for " << key;
    return 0.0;
}

// Numbers are read whole and in decimal, or refused with the usual line. Catches a number read in
// part (1,280 as 1, 800px as 800, 1e4 as 1 where a whole number is wanted), in another base (010
// as 8, 0x100 as 256, a hexadecimal float), and a real number taken with text after it.
TEST_F(SettingsFiles, NumbersAreReadWholeAndInDecimal) {
    struct Case {
        const char* section;
        const char* key;
        const char* text;
        std::optional<double> value;  // nullopt: refused, the key keeps its default
    };
    // Whole-number keys take an optional sign and digits only, so "640." and "640.0" are refused
    // although real-number keys accept "2." and ".5". Leading zeros do not switch to octal: "075"
    // is 75, where an octal reading would give 61, and "08" is 8, though 8 is no octal digit.
    const std::vector<Case> cases = {
        {"window", "width", "1,280", std::nullopt},
        {"window", "width", "1e4", std::nullopt},
        {"window", "width", "1E3", std::nullopt},
        {"window", "width", "0x100", std::nullopt},
        {"window", "width", "800px", std::nullopt},
        {"window", "width", "640.", std::nullopt},
        {"window", "width", "640.0", std::nullopt},
        {"window", "width", "6 40", std::nullopt},
        {"window", "width", "--640", std::nullopt},
        {"window", "width", "+", std::nullopt},
        {"window", "width", "010", 10.0},
        {"window", "width", "+640", 640.0},
        {"window", "width", "640 ; wide enough", 640.0},  // an inline comment is no part of it
        {"window", "refresh_rate", "1e2", std::nullopt},
        {"window", "refresh_rate", "075", 75.0},
        {"graphics", "target_fps", "60.0", std::nullopt},
        {"graphics", "target_fps", "0x3c", std::nullopt},
        {"graphics", "antialiasing", "4x", std::nullopt},
        {"graphics", "antialiasing", "08", 8.0},
        {"window", "brightness", "1,5", std::nullopt},
        {"window", "brightness", "1.5x", std::nullopt},
        {"window", "brightness", "0x1p1", std::nullopt},
        {"window", "brightness", "1.5e", std::nullopt},
        {"window", "brightness", "1e+", std::nullopt},
        {"window", "brightness", "e1", std::nullopt},
        {"window", "brightness", ".", std::nullopt},
        {"window", "brightness", "1.2.3", std::nullopt},
        {"window", "brightness", "nan", std::nullopt},
        {"window", "brightness", "infinity", std::nullopt},
        {"window", "brightness", "1.5", 1.5},
        {"window", "brightness", ".5", 0.5},
        {"window", "brightness", "2.", 2.0},
        {"window", "brightness", "+1e0", 1.0},
        {"window", "brightness", "25E-1", 2.5},
        {"window", "brightness", "0.00", 0.0},
        {"camera", "fov", "1e0", 1.0},
        {"camera", "far", "1e4", 10000.0},
        {"camera", "far", "1e4m", std::nullopt},
        {"controls", "sensitivity", "-2.5e-1", -0.25},
        {"sound", "master_volume", "0,5", std::nullopt},
        {"sound", "master_volume", "5e-1", 0.5},
    };
    for (const Case& c : cases) {
        const std::string line = std::string("[") + c.section + "] " + c.key + " = " + c.text;
        SCOPED_TRACE(line);
        // The shipped file is present but empty. Its presence keeps missingLine out of the output,
        // and its emptiness makes the built-in default the fallback. The value under test goes
        // into the player's file, where text that does not parse is reported.
        shipped("");
        user(std::string("[") + c.section + "]\n" + c.key + " = " + c.text + "\n");
        const Settings s = load();
        if (c.value) {
            EXPECT_EQ(printed, "");
            // The fields are partly int and partly float, and the table holds doubles. Both sides
            // are narrowed to float so that a value with no exact float form is compared in the
            // precision the game keeps.
            EXPECT_FLOAT_EQ(float(numberField(s, c.key)), float(*c.value));
            continue;
        }
        EXPECT_EQ(numberField(s, c.key), numberField(Settings{}, c.key));
        // Only the part up to "(needs " is built, because the wording of each limit is covered by
        // the test before. The value must be echoed as written, so "1,280" has to appear whole and
        // not as the 1 that a partial read would see.
        const std::string start = "ERROR: [" + std::string(c.section) + "] " + c.key + " = " +
                                  c.text + " in '" + userPath() + "' cannot work (needs ";
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(printed.rfind(start, 0), 0u) << printed;
        // The first line break must also be the last character. Empty output would pass this
        // check, since npos equals size() - 1 when the size is 0; the prefix check before it
        // catches that case.
        EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line";
    }
}

// A key given twice, or continued on an indented line: the reader joins the values with a line
// break. Catches the joined value read in part (the first number taken) and the line break in the
// console line, in either file.
TEST_F(SettingsFiles, AKeyGivenTwiceIsRefusedWithOneLine) {
    const std::string needs = "cannot work (needs the key once, its value on one line)";
    struct Case {
        const char* what;
        std::string shippedText;
        std::string userText;
        std::string output;  // "<user>" stands for the player's file
    };
    // The loader prints " | " where INIReader put a line break, which keeps the message on one
    // line. The joined value is refused even if both parts are equal. In the row with three values
    // the [camera] section is opened twice, and its second part still adds to the same key.
    const std::vector<Case> cases = {
        {"a whole number", "", "[window]\nwidth = 800\nwidth = 1280\n",
         "ERROR: [window] width = 800 | 1280 in '<user>' " + needs +
             ". Using the default 800 instead.\n"},
        {"the same value twice", "", "[window]\nwidth = 1280\nwidth = 1280\n",
         "ERROR: [window] width = 1280 | 1280 in '<user>' " + needs +
             ". Using the default 800 instead.\n"},
        {"a real number, three times", "",
         "[camera]\nfov = 1.2\n[window]\nwidth = 640\n[camera]\nfov = 1.3\nfov = 1.4\n",
         "ERROR: [camera] fov = 1.2 | 1.3 | 1.4 in '<user>' " + needs +
             ". Using the default 1.0471976 instead.\n"},
        {"a continued line", "", "[window]\nwidth = 800\n  1280\n",
         "ERROR: [window] width = 800 | 1280 in '<user>' " + needs +
             ". Using the default 800 instead.\n"},
        {"a boolean", "", "[window]\nfullscreen = true\nfullscreen = false\n",
         "ERROR: [window] fullscreen = true | false in '<user>' " + needs +
             ". Using the default false instead.\n"},
        {"a key name", "", "[controls]\njump = J\njump = K\n",
         "ERROR: [controls] jump = J | K in '<user>' " + needs +
             ". Using the default Space instead.\n"},
        {"in the shipped file too, the player's file over it", "[window]\nwidth = 640\nwidth = 1\n",
         "[window]\nheight = 600\n",
         "ERROR: [window] width = 640 | 1 in 'assets/settings.ini' " + needs +
             ". Using the default 800 instead.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shipped(c.shippedText);
        user(c.userText);
        const Settings s = load();
        EXPECT_EQ(printed, withUserPath(c.output));
        // The row with three fov values is the one that also sets a valid width, 640; in the
        // others the width is refused or absent and ends at the default 800. The row is recognised
        // by its text, so renaming it in the table means renaming it here.
        EXPECT_EQ(s.width, std::string(c.what) == "a real number, three times" ? 640 : 800);
        // These checks run for each row, since no row gives a usable fov, fullscreen or key name.
        // A first or last value taken from a joined one, such as J or K for jump, would show here.
        EXPECT_FLOAT_EQ(s.fov, Settings{}.fov);
        EXPECT_FALSE(s.fullscreen);
        EXPECT_EQ(s.keys.keys, KeyBindings{}.keys);
    }
}

// The pictures a neighbour's file could make: brightness = 3e38 a white one, near = 1e-45 with
// far = 3.4e38 a black one. Both fall back to the values below with a line each.
TEST_F(SettingsFiles, AWhiteOrBlackPictureIsRefused) {
    shipped("");
    user("[window]\nbrightness = 3e38\n[camera]\nnear = 1e-45\nfar = 3.4e38\n");
    const Settings s = load();
    // The order of the lines shows the order of the checks. far is refused first for its own range
    // and becomes 100; only then is near measured against it, so the message says "far = 100" and
    // not 3.4e38. 1e-45 is far below 100 / 100000 = 0.001, so near takes 0.1.
    EXPECT_EQ(
        printed,
        withUserPath("ERROR: [window] brightness = 3e38 in '<user>' cannot work (needs a number "
                     "from 0 to 4). Using the default 1 instead.\n"
                     "ERROR: [camera] far = 3.4e38 in '<user>' cannot work (needs a number "
                     "above near, from 0.01 to 1000000). Using the default 100 instead.\n"
                     "ERROR: [camera] near = 1e-45 in '<user>' cannot work (needs a number of "
                     "at least a 100000th of far = 100). Using the default 0.1 instead.\n"));
    expectSame(s, Settings{});
}

// A value in the player's file is laid over the shipped one key by key, and a refused value falls
// back one layer, not straight to the default. The message tells which it was: "Using 0.9 from
// 'assets/settings.ini'" when the shipped file has the key, "Using the default" when it does not.
TEST_F(SettingsFiles, ThePlayersFileOverridesKeyByKey) {
    // Each of these values differs from its default, for example 640 against 800 for the width. A
    // fallback that skipped the shipped layer would therefore give a different result and fail.
    const std::string shippedText =
        "[window]\nwidth = 640\nheight = 480\n[camera]\nfov = 0.9\nfar = 50\n"
        "[controls]\nsensitivity = 2\n";
    const Settings fromShipped = with([](Settings& s) {
        s.width = 640;
        s.height = 480;
        s.fov = 0.9f;
        s.far = 50.0f;
        s.sensitivity = 2.0f;
    });
    struct Case {
        const char* what;
        std::optional<std::string> userText;  // nullopt: no file
        Settings expected;
        std::string output;  // "<user>" stands for the player's file
    };
    // Messages follow the loader's own order of keys, not the order in the file: the row that
    // writes near before fullscreen and vsync still expects both [window] lines ahead of the
    // [camera] line.
    const std::vector<Case> cases = {
        {"no file: the shipped values", std::nullopt, fromShipped, ""},
        {"an empty file changes nothing", "", fromShipped, ""},
        {"one key overrides, the rest stays shipped", "[window]\nwidth = 1024\n",
         with([](Settings& s) {
             // The other shipped values are repeated because with() starts from the defaults, not
             // from fromShipped.
             s.width = 1024;
             s.height = 480;
             s.fov = 0.9f;
             s.far = 50.0f;
             s.sensitivity = 2.0f;
         }),
         ""},
        {"a key the shipped file lacks", "[controls]\ninvert_y = on\n[window]\nvsync = false\n",
         with([](Settings& s) {
             s.width = 640;
             s.height = 480;
             s.fov = 0.9f;
             s.far = 50.0f;
             s.sensitivity = 2.0f;
             s.invert_y = true;
             s.vsync = false;
         }),
         ""},
        {"a bad value falls back to the shipped value", "[camera]\nfov = 60\n", fromShipped,
         "ERROR: [camera] fov = 60 in '<user>' cannot work (needs radians from 0.01 to below pi). "
         "Using 0.9 from 'assets/settings.ini' instead.\n"},
        {"an unparsable value is reported too", "[window]\nheight = tall\n", fromShipped,
         "ERROR: [window] height = tall in '<user>' cannot work (needs a whole number from 1 to "
         "16384). Using 480 from 'assets/settings.ini' instead.\n"},
        {"antialiasing: a word other than fxaa is refused", "[graphics]\nantialiasing = msaa\n",
         fromShipped,
         "ERROR: [graphics] antialiasing = msaa in '<user>' cannot work (needs 0 (off), a power of "
         "two up to 8 or fxaa). Using the default 4 instead.\n"},
        {"antialiasing: the player's fxaa over the shipped samples",
         "[graphics]\nantialiasing = fxaa\n", with([](Settings& s) {
             s.width = 640;
             s.height = 480;
             s.fov = 0.9f;
             s.far = 50.0f;
             s.sensitivity = 2.0f;
             s.antialiasing = Antialiasing::fxaa;
         }),
         ""},
        {"a bad value of a key the shipped file lacks takes the default",
         "[camera]\nnear = -1\n[window]\nfullscreen = maybe\nvsync = sometimes\n", fromShipped,
         "ERROR: [window] fullscreen = maybe in '<user>' cannot work (needs true or false). Using "
         "the default false instead.\n"
         "ERROR: [window] vsync = sometimes in '<user>' cannot work (needs true or false). Using "
         "no setting (the driver's choice) instead.\n"
         "ERROR: [camera] near = -1 in '<user>' cannot work (needs a number above 0). Using the "
         "default 0.1 instead.\n"},
        {"the player's far must lie beyond the shipped near", "[camera]\nnear = 60\n",
         with([](Settings& s) {
             // far is left at its default of 100 here. The shipped far of 50 is valid alone but
             // not beyond the player's near of 60, so far gives way, and the message names the
             // shipped file because that is where the 50 came from.
             s.width = 640;
             s.height = 480;
             s.fov = 0.9f;
             s.near = 60.0f;
             s.sensitivity = 2.0f;
         }),
         "ERROR: [camera] far = 50 in 'assets/settings.ini' cannot work (needs a number above "
         "near = 60). Using the default 100 instead.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shipped(shippedText);
        // Removes the player's file of the row before, so that a row without one really has none.
        // On the first pass there is nothing to remove and the failure is ignored.
        std::remove(userPath().c_str());
        if (c.userText) user(*c.userText);
        const Settings s = load();
        EXPECT_EQ(printed, withUserPath(c.output));
        expectSame(s, c.expected);
    }
}

TEST_F(SettingsFiles, ThePlayersFileStillCountsWithoutAShippedFile) {
    user("[camera]\nfov = 1.2\nfar = -4\n");
    const Settings s = load();
    // The missing shipped file is reported first and does not stop the load. The valid fov in the
    // player's file is kept, and the refused far goes to the built-in default because there is no
    // shipped layer to fall back to.
    EXPECT_EQ(printed, std::string(missingLine) + "ERROR: [camera] far = -4 in '" + userPath() +
                           "' cannot work (needs a number above near, from 0.01 to 1000000). Using "
                           "the default 100 "
                           "instead.\n");
    expectSame(s, with([](Settings& s) { s.fov = 1.2f; }));
}

// The level: a word or a seed in either file, refused value by value with the usual line.
// Catches: a seed beyond 2^64-1 wrapping round to a small one, a seed written with a sign or
// spaces taken, a refused value that drops to the vault when the shipped file named another
// level, a shipped word that does not parse reported (the shipped file's are refused silently),
// a level given twice taken.
TEST_F(SettingsFiles, TheLevelIsAWordOrASeedAndIsRefusedLikeEveryOtherKey) {
    const std::string needs =
        "(needs vault, daily or a seed: a whole number from 0 to 18446744073709551615)";
    // The two inputs treat empty text differently. An empty shippedLevel leaves the key out of the
    // shipped file, while an empty userLevel writes the key with no value, which is refused; only
    // nullopt means that there is no player's file.
    struct Case {
        const char* what;
        std::string shippedLevel;  // the shipped file's [game] level, empty: none
        std::optional<std::string> userLevel;
        LevelChoice expected;
        std::string output;  // "<user>" stands for the player's file
    };
    // 18446744073709551615 is 2^64-1, the largest 64-bit seed; one more must be refused, as
    // wrapping round would turn it into seed 0. In the shipped file a word that does not parse is
    // dropped silently, but digits beyond the range are reported. The value "5\nlevel = 6" carries
    // a line break, so it writes the key twice.
    const std::vector<Case> cases = {
        {"no key: the vault", "", std::nullopt, LevelChoice::vault(), ""},
        {"the shipped seed", "424242", std::nullopt, LevelChoice::ofSeed(424242), ""},
        {"the player's daily over the shipped seed", "424242", "Daily", LevelChoice::daily(), ""},
        {"the largest seed", "", "18446744073709551615", LevelChoice::ofSeed(18446744073709551615u),
         ""},
        {"leading zeros", "", "0042", LevelChoice::ofSeed(42), ""},
        {"a seed that is not a number", "", "four", LevelChoice::vault(),
         "ERROR: [game] level = four in '<user>' cannot work " + needs +
             ". Using the default vault instead.\n"},
        {"a refused seed keeps the shipped level", "daily", "42abc", LevelChoice::daily(),
         "ERROR: [game] level = 42abc in '<user>' cannot work " + needs +
             ". Using daily from 'assets/settings.ini' instead.\n"},
        {"past 2^64-1", "7", "18446744073709551616", LevelChoice::ofSeed(7),
         "ERROR: [game] level = 18446744073709551616 in '<user>' cannot work " + needs +
             ". Using 7 from 'assets/settings.ini' instead.\n"},
        {"a sign", "", "-1", LevelChoice::vault(),
         "ERROR: [game] level = -1 in '<user>' cannot work " + needs +
             ". Using the default vault instead.\n"},
        {"a space inside", "", "42 42", LevelChoice::vault(),
         "ERROR: [game] level = 42 42 in '<user>' cannot work " + needs +
             ". Using the default vault instead.\n"},
        {"empty", "", "", LevelChoice::vault(),
         "ERROR: [game] level =  in '<user>' cannot work " + needs +
             ". Using the default vault instead.\n"},
        {"a shipped word that does not parse is refused silently", "dungeon", std::nullopt,
         LevelChoice::vault(), ""},
        {"a shipped number past 2^64-1 cannot work", "99999999999999999999", std::nullopt,
         LevelChoice::vault(),
         "ERROR: [game] level = 99999999999999999999 in 'assets/settings.ini' cannot work " +
             needs + ". Using the default vault instead.\n"},
        {"given twice", "", "5\nlevel = 6", LevelChoice::vault(),
         "ERROR: [game] level = 5 | 6 in '<user>' cannot work (needs the key once, its value on "
         "one line). Using the default vault instead.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shipped file always has a ghost key that differs from its default. It keeps the file
        // present in rows without a shipped level and shows that a refused level leaves the rest
        // of the section alone.
        shipped("[game]\nghost = false\n" +
                (c.shippedLevel.empty() ? "" : "level = " + c.shippedLevel + "\n"));
        std::remove(userPath().c_str());
        if (c.userLevel) user("[game]\nlevel = " + *c.userLevel + "\n");
        const Settings s = load();
        EXPECT_EQ(printed, withUserPath(c.output));
        Settings expected;
        expected.ghost = false;
        expected.level = c.expected;
        expectSame(s, expected);
    }
}

// Like with(), but for key bindings: the defaults with the given actions changed, in the order
// listed. It captures nothing from the caller, so each row names all the keys that differ from the
// defaults.
Settings bound(std::vector<std::pair<Action, int>> keys) {
    Settings s;
    for (const auto& [action, key] : keys) s.keys.set(action, key);
    return s;
}

// The [controls] keys of the actions: names in the player's file over the shipped ones; a name no
// key has, a command key, or a key another action has in the end gets the usual line and the
// value below. Catches: a refused binding kept, two actions left on one key (one of them could
// never act), the wrong one of two giving way, a fallback that is not the layer below.
TEST_F(SettingsFiles, KeyBindingsAreReadByNameAndRefusedLikeEveryOtherKey) {
    const std::string needs =
        "(needs the name of a key that is not a command key, such as W, Left Shift or Space)";
    struct Case {
        const char* what;
        std::string shippedText;
        std::string userText;
        Settings expected;
        std::string output;  // "<user>" stands for the player's file
    };
    // Clashes are judged on the finished set of keys, or a swap of two defaults would be refused
    // halfway. The lower layer keeps its key: a default or shipped binding wins over the player's.
    // With jump = S and back = Banana, back first falls to its default S, jump then clashes with
    // that and falls to Space, so two lines are printed, in that order.
    const std::vector<Case> cases = {
        {"names in any case", "", "[controls]\nforward = up arrow\nrun = RIGHT SHIFT\n",
         bound({{Action::forward, GLFW_KEY_UP}, {Action::run, GLFW_KEY_RIGHT_SHIFT}}), ""},
        {"a swap of two defaults in one file", "", "[controls]\nforward = S\nback = W\n",
         bound({{Action::forward, GLFW_KEY_S}, {Action::back, GLFW_KEY_W}}), ""},
        {"an unknown name", "", "[controls]\njump = Spacebar\n", Settings{},
         "ERROR: [controls] jump = Spacebar in '<user>' cannot work " + needs +
             ". Using the default Space instead.\n"},
        {"a command key", "", "[controls]\ninteract = F\n", Settings{},
         "ERROR: [controls] interact = F in '<user>' cannot work " + needs +
             ". Using the default E instead.\n"},
        {"the ghost's key is a command key too", "", "[controls]\njump = G\n", Settings{},
         "ERROR: [controls] jump = G in '<user>' cannot work " + needs +
             ". Using the default Space instead.\n"},
        {"as is the help's", "", "[controls]\njump = H\n", Settings{},
         "ERROR: [controls] jump = H in '<user>' cannot work " + needs +
             ". Using the default Space instead.\n"},
        {"the key of another action's default", "", "[controls]\njump = W\n", Settings{},
         "ERROR: [controls] jump = W in '<user>' cannot work (needs a key other than forward = "
         "W). Using the default Space instead.\n"},
        {"two actions on one key in one file: the later gives way", "",
         "[controls]\nforward = Up Arrow\nback = Up Arrow\n",
         bound({{Action::forward, GLFW_KEY_UP}}),
         "ERROR: [controls] back = Up Arrow in '<user>' cannot work (needs a key other than "
         "forward = Up Arrow). Using the default S instead.\n"},
        {"the player's file gives way to the shipped one", "[controls]\njump = J\n",
         "[controls]\nforward = J\n", bound({{Action::jump, GLFW_KEY_J}}),
         "ERROR: [controls] forward = J in '<user>' cannot work (needs a key other than jump = "
         "J). Using the default W instead.\n"},
        {"the fallback is the shipped value", "[controls]\njump = J\n",
         "[controls]\njump = Escape\n", bound({{Action::jump, GLFW_KEY_J}}),
         "ERROR: [controls] jump = Escape in '<user>' cannot work " + needs +
             ". Using J from 'assets/settings.ini' instead.\n"},
        {"a fallback that clashes gives way in turn", "", "[controls]\njump = S\nback = Banana\n",
         Settings{},
         "ERROR: [controls] back = Banana in '<user>' cannot work " + needs +
             ". Using the default S instead.\n"
             "ERROR: [controls] jump = S in '<user>' cannot work (needs a key other than back = "
             "S). Using the default Space instead.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shipped(c.shippedText);
        user(c.userText);
        const Settings s = load();
        EXPECT_EQ(printed, withUserPath(c.output));
        expectSame(s, c.expected);
    }
    // Each load puts its bindings into the global player, which outlives the fixture. The defaults
    // are restored so that later tests in the same process do not start with keys from this table.
    player.keyBindings = KeyBindings{};
}

// Needs no files, because only the path is worked out. An absolute XDG_CONFIG_HOME is used as it
// is, even without HOME; if it is unset, empty or relative, .config below HOME takes its place.
// With neither variable the result is an empty path.
TEST(UserSettingsPath, FollowsTheXdgBaseDirectoryRules) {
    struct Case {
        const char* configHome;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"/cfg", "/home/p", "/cfg/umbravault/settings.ini"},
        {nullptr, "/home/p", "/home/p/.config/umbravault/settings.ini"},
        {"", "/home/p", "/home/p/.config/umbravault/settings.ini"},
        {"relative/cfg", "/home/p", "/home/p/.config/umbravault/settings.ini"},  // not absolute
        {"/cfg", nullptr, "/cfg/umbravault/settings.ini"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.configHome ? c.configHome : "(unset)") + " " +
                     (c.home ? c.home : "(unset)"));
        // Both guards live for one pass of the loop, so each row sets the two variables afresh. A
        // row always sets both, otherwise the HOME of the person running the tests could decide
        // the result.
        ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(userSettingsPath(), c.expected);
    }
}

// Kept outside the test because recordInterval is a plain function, with the signature of
// glfwSwapInterval, and has no other place to store what it receives.
std::vector<int> intervals;
void recordInterval(int interval) {
    intervals.push_back(interval);
}

TEST_F(SettingsFiles, VsyncReachesTheSwapIntervalOnlyWhenSet) {
    // The expected value is the full list of calls. An empty list means that the function must not
    // be called at all, which is not the same as a call with 0: without the key, the driver's own
    // setting has to stay untouched.
    const std::vector<std::tuple<const char*, std::vector<int>>> cases = {
        {"", {}},
        {"[window]\nvsync = true\n", {1}},
        {"[window]\nvsync = false\n", {0}},
        {"[window]\nvsync = ON\n", {1}},
    };
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        shipped(file);
        // The list is shared by all rows, so without this the calls of earlier rows would be
        // counted again.
        intervals.clear();
        // The recorder stands in for the real swap function, so the test needs neither a window
        // nor a current OpenGL context.
        applySwapInterval(load(), recordInterval);
        EXPECT_EQ(intervals, expected);
    }
}

// The defaults are written out as numbers here, while the tables above compare with a Settings
// object. A default changed by accident would change both sides there and pass; here it fails.
TEST_F(SettingsFiles, NoFileGivesAWindowed800SquareWithA60DegreeView) {
    const Settings s = load();
    EXPECT_EQ(printed, missingLine);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 800);
    EXPECT_EQ(s.refresh_rate, 60);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_FLOAT_EQ(s.brightness, 1.0f);
    EXPECT_FALSE(s.vsync.has_value());
    EXPECT_FLOAT_EQ(s.fov, 1.0471976f);  // 60 degrees, in radians
    EXPECT_FLOAT_EQ(s.near, 0.1f);
    EXPECT_FLOAT_EQ(s.far, 100.0f);
    // The stored default is 1.5, and 1.5 / 1000 gives the 0.0015 expected here.
    EXPECT_FLOAT_EQ(s.sensitivity / 1000.0f, 0.0015f);
    EXPECT_FALSE(s.invert_y);
}

TEST_F(SettingsFiles, WhatTheCameraReceives) {
    shipped("[window]\nwidth = 1920\nheight = 1080\n[controls]\nsensitivity = 3\n");
    const Settings s = load();
    // Width and height are whole numbers, so both are converted before dividing; an integer
    // division of 1920 by 1080 would give 1.
    EXPECT_FLOAT_EQ(float(s.width) / float(s.height), 1.7777778f);
    EXPECT_FLOAT_EQ(s.sensitivity / 1000.0f, 0.003f);
}

TEST(LoadSettings, TheShippedFileHoldsEveryKeyAtItsDefault) {
    // Reads the real file from the source tree through INIReader directly, without the loader and
    // without the scratch directory. The loader would fill a missing key with its default, and the
    // test could then not tell that the key was absent.
    const INIReader reader(std::string(UMBRA_SOURCE_DIR) + "/assets/settings.ini");
    // INIReader gives 0 for a clean parse, a positive line number for the first malformed line and
    // a negative value if the file cannot be opened. The test stops here on the last two, as the
    // later checks would only repeat the failure.
    ASSERT_EQ(reader.ParseError(), 0);
    const Settings d;
    // The defaults are stored as doubles so that whole numbers, floats and booleans fit in one
    // table; a boolean becomes 0 or 1 and is turned back before it is compared.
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
        {"controls", "invert_y", d.invert_y},
        {"sound", "master_volume", d.master_volume},
        {"sound", "music_volume", d.music_volume},
        {"sound", "effects_volume", d.effects_volume},
        {"game", "ghost", d.ghost},
    };
    for (const auto& [section, key, value] : keys) {
        SCOPED_TRACE(key);
        const std::string text = reader.GetString(section, key, "");
        // An absent key reads as empty text. Without this check, a fallback value given to the
        // reader below could hide that the key is missing.
        ASSERT_FALSE(text.empty());
        if (std::string(key) == "fullscreen" || std::string(key) == "invert_y" ||
            std::string(key) == "ghost") {
            // The fallback of true is used when the text is not a boolean. fullscreen and invert_y
            // are false by default, so for them an unreadable value fails the comparison.
            EXPECT_EQ(reader.GetBoolean(section, key, true), bool(value));
        } else {
            // None of the defaults in the table is -1, so text that does not start with a number
            // fails here instead of matching by chance.
            EXPECT_FLOAT_EQ(float(reader.GetReal(section, key, -1.0)), float(value));
        }
    }
    // The name in the file is turned into a key first, so the key has to match and not the
    // spelling. An action added to allActions also needs its line in the shipped file, or its
    // lookup starts from an empty name.
    for (Action action : allActions) {
        EXPECT_EQ(keyFromName(reader.GetString("controls", actionSettingKey(action), "")),
                  d.keys.key(action))
            << actionSettingKey(action);
    }
    EXPECT_EQ(parseLevelChoice(reader.GetString("game", "level", "")), d.level);
    // Absent on purpose: the driver keeps its own swap interval unless the player sets one.
    EXPECT_FALSE(reader.HasValue("window", "vsync"));
}

}  // namespace
