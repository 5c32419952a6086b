// The settings writer through the real reader: a player's file edited in scratch folders, read
// back with loadSettings, and a save killed between writing and renaming in a child process.
#include "app/files/settings_writer.h"

#include <GLFW/glfw3.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/menu/menu_model.h"
#include "physics/player.h"
#include "support/child_case.h"
#include "support/process.h"

namespace {

using ::testing::HasSubstr;

// The temporary file a save left beside `path` (its name is `path` with ".new-" and six random
// characters); empty when there is none.
std::string stagedBeside(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string prefix = file.filename().string() + ".new-";
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path().string();
    }
    return "";
}

// The shipped file of these tests: every key at its built-in default except the width, so that
// "differs from the shipped value" and "differs from the default" part ways.
const std::string shippedText = "[window]\nwidth = 1024\n[controls]\nforward = W\njump = Space\n";

class SettingsWriter : public ::testing::Test {
protected:
    SettingsWriter() : cwd(dir.path()) { dir.write("assets/settings.ini", shippedText); }
    ~SettingsWriter() override { player.keyBindings = KeyBindings{}; }
    std::string userPath() const { return dir.file("config/umbravault/settings.ini"); }
    Settings shipped() const { return loadShippedSettings(); }
    // Reads the shipped and the player's file as start-up does; what it printed in `printed`.
    Settings reload() {
        ::testing::internal::CaptureStdout();
        const Settings s = loadSettings(settingsPath, userPath());
        printed = ::testing::internal::GetCapturedStdout();
        return s;
    }
    bool save(const Settings& values) {
        ::testing::internal::CaptureStdout();
        const bool saved = saveSettings(userPath(), values, shipped(), error);
        printed = ::testing::internal::GetCapturedStdout();
        return saved;
    }

    test::TempDir dir;
    test::ScopedCwd cwd;
    std::string printed;
    std::string error;
};

// Bit for bit: a float that reads back one step off would drift a little at every save.
void expectIdentical(const Settings& a, const Settings& b) {
    const auto bits = [](float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.refresh_rate, b.refresh_rate);
    EXPECT_EQ(a.fullscreen, b.fullscreen);
    EXPECT_EQ(bits(a.brightness), bits(b.brightness));
    EXPECT_EQ(a.vsync, b.vsync);
    EXPECT_EQ(bits(a.fov), bits(b.fov));
    EXPECT_EQ(bits(a.near), bits(b.near));
    EXPECT_EQ(bits(a.far), bits(b.far));
    EXPECT_EQ(bits(a.sensitivity), bits(b.sensitivity));
    EXPECT_EQ(a.invert_y, b.invert_y);
    EXPECT_EQ(a.antialiasing, b.antialiasing);
    EXPECT_EQ(bits(a.render_scale), bits(b.render_scale));
    EXPECT_EQ(a.dynamic_resolution, b.dynamic_resolution);
    EXPECT_EQ(a.target_fps, b.target_fps);
    EXPECT_EQ(bits(a.master_volume), bits(b.master_volume));
    EXPECT_EQ(bits(a.music_volume), bits(b.music_volume));
    EXPECT_EQ(bits(a.effects_volume), bits(b.effects_volume));
    EXPECT_EQ(a.keys.keys, b.keys.keys);
    EXPECT_EQ(a.ghost, b.ghost);
    EXPECT_EQ(a.level.kind, b.level.kind);
    EXPECT_EQ(a.level.seed, b.level.seed);
}

// Catches: comments, blank lines, unknown keys and sections, indentation or inline comments of
// the player's file lost; a key written into the wrong section; a changed key appended instead
// of edited in place (two values, the reader joins them); a key back at its shipped value left
// at the old one; a shipped value copied into the file; a bad line left in force.
TEST_F(SettingsWriter, APlayersFileKeepsEveryOtherLineAndReadsBackTheSavedValues) {
    dir.write("config/umbravault/settings.ini",
              "; my own settings\n"
              "[window]\n"
              "  width = 1280   ; my monitor\n"
              "\n"
              "my_note = keep me\n"
              "[camera]\n"
              "# what I like\n"
              "fov = 1.2\n"
              "near = nonsense\n"
              "[mods]\n"
              "speed = 11\n"
              "[controls]\n"
              "jump = J\n");
    Settings values = reload();
    ASSERT_EQ(values.width, 1280);
    values.width = 1600;        // edited in place, comment kept
    values.fov = 1.0471976f;    // back to the shipped value: edited, not left at 1.2
    values.vsync = false;       // added at the end of [window]
    values.sensitivity = 2.5f;  // added to [controls]
    values.keys.set(Action::jump, GLFW_KEY_SPACE);  // back to shipped
    values.keys.set(Action::forward, GLFW_KEY_UP);
    values.master_volume = 0.3f;        // a section the file lacks
    values.render_scale = 1.0f / 3.0f;  // a new section too, in the order of the sections
    ASSERT_TRUE(save(values)) << error;
    EXPECT_EQ(printed, "");
    EXPECT_EQ(test::readFile(userPath()),
              "; my own settings\n"
              "[window]\n"
              "  width = 1600   ; my monitor\n"
              "\n"
              "my_note = keep me\n"
              "vsync = false\n"
              "[camera]\n"
              "# what I like\n"
              "fov = 1.0471976\n"
              "near = 0.1\n"
              "far = 100\n"  // near's partner in the depth range, written with it
              "[mods]\n"
              "speed = 11\n"
              "[controls]\n"
              "jump = Space\n"
              "sensitivity = 2.5\n"
              "forward = Up Arrow\n"
              "\n"
              "[graphics]\n"
              "render_scale = 0.33333334\n"
              "\n"
              "[sound]\n"
              "master_volume = 0.3\n");
    const Settings back = reload();
    EXPECT_EQ(printed, "");
    expectIdentical(back, values);
    EXPECT_EQ(player.keyBindings.key(Action::forward), GLFW_KEY_UP);
}

// Catches: a value of any type written otherwise than the reader reads it; a float off by one
// step; an absent vsync that stays set; an unchanged file written again.
TEST_F(SettingsWriter, EveryTypeOfValueReadsBackExactly) {
    struct Case {
        const char* what;
        std::string before;  // the player's file before the save
        void (*change)(Settings&);
    };
    const std::vector<Case> cases = {
        {"whole numbers", "",
         [](Settings& s) {
             s.width = 16384;
             s.height = 1;
             s.refresh_rate = 2147483647;
             s.antialiasing = Antialiasing::off;
             s.target_fps = 240;
         }},
        {"floats that need every digit", "",
         [](Settings& s) {
             s.fov = std::nextafter(1.0471976f, 0.0f);
             s.near = 0.0123456789f;
             s.far = 1234.56789f;
             s.sensitivity = -0.1f;
             s.brightness = std::nextafter(4.0f, 0.0f);
             s.master_volume = std::nextafter(1.0f, 0.0f);
             s.music_volume = 0.0f;
             s.effects_volume = 1e-30f;
         }},
        {"booleans", "",
         [](Settings& s) {
             s.fullscreen = true;
             s.invert_y = true;
             s.dynamic_resolution = false;
         }},
        {"vsync on over none", "", [](Settings& s) { s.vsync = true; }},
        {"vsync off over on", "[window]\nvsync = on\n", [](Settings& s) { s.vsync = false; }},
        {"vsync back to the driver's", "[window]\nvsync = on\nheight = 600\n",
         [](Settings& s) { s.vsync.reset(); }},
        {"every key bound elsewhere", "",
         [](Settings& s) {
             const int keys[] = {GLFW_KEY_KP_8,      GLFW_KEY_KP_2,      GLFW_KEY_KP_4,
                                 GLFW_KEY_KP_6,      GLFW_KEY_RIGHT_ALT, GLFW_KEY_GRAVE_ACCENT,
                                 GLFW_KEY_BACKSPACE, GLFW_KEY_SEMICOLON};
             for (Action action : allActions) s.keys.set(action, keys[int(action)]);
         }},
        {"the largest seed", "", [](Settings& s) { s.level = LevelChoice::ofSeed(UINT64_MAX); }},
        {"a seed over the player's daily", "; mine\n[game]\nlevel = Daily ; today's\n",
         [](Settings& s) { s.level = LevelChoice::ofSeed(424242); }},
        {"daily over a seed", "[game]\nlevel = 18446744073709551615\n",
         [](Settings& s) { s.level = LevelChoice::daily(); }},
        {"back to the vault", "[game]\nlevel = 7\nghost = false\n",
         [](Settings& s) { s.level = LevelChoice::vault(); }},
        {"a swap", "",
         [](Settings& s) {
             s.keys.set(Action::left, GLFW_KEY_D);
             s.keys.set(Action::right, GLFW_KEY_A);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("config/umbravault/settings.ini", c.before);
        Settings values = reload();
        c.change(values);
        ASSERT_TRUE(save(values)) << error;
        const std::string saved = test::readFile(userPath());
        expectIdentical(reload(), values);
        EXPECT_EQ(printed, "");
        // Saving what the file already reads writes nothing, not even the same text again.
        std::filesystem::remove(userPath());
        dir.write("config/umbravault/settings.ini", saved);
        const auto written = std::filesystem::last_write_time(userPath());
        std::filesystem::last_write_time(userPath(), written - std::chrono::hours(1));
        ASSERT_TRUE(save(values));
        EXPECT_EQ(std::filesystem::last_write_time(userPath()), written - std::chrono::hours(1));
    }
}

// The player's file is read the way inih reads it. Catches: a key edited where the reader does
// not see it (so the old value stays in force), a repeated key whose joined values no longer
// parse, a continued value left behind a rewritten key, an added key put between another key and
// its continuation (which it then takes over), a byte-order mark hiding the first section.
TEST_F(SettingsWriter, ThePlayersFileIsEditedAsTheReaderReadsIt) {
    struct Case {
        const char* what;
        std::string before;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"a byte-order mark", "\xEF\xBB\xBF[camera]\nfov = 1.2\n",
         "\xEF\xBB\xBF[camera]\nfov = 1.3\n"},
        {"a repeated key", "[camera]\nfov = 1.2\n[camera]\nfov = 1.1\n",
         "[camera]\nfov = 1.3\n[camera]\n"},
        {"a section name with spaces is another section", "[ camera ]\nfov = 1.2\n",
         "[ camera ]\nfov = 1.2\n\n[camera]\nfov = 1.3\n"},
        {"a section without its bracket changes nothing", "[camera]\n[window\nfov = 1.2\n",
         "[camera]\n[window\nfov = 1.3\n"},
        {"a continued value goes with its key", "[camera]\nfov = 1.2\n  1.5\nnear = 0.2\n",
         "[camera]\nfov = 1.3\nnear = 0.2\n"},
        {"an added key goes after another key's continuation, not into it",
         "[camera]\nnote = the lens\n  I like\n",
         "[camera]\nnote = the lens\n  I like\nfov = 1.3\n"},
        {"a colon, no spaces, upper case and an inline comment",
         "[CAMERA]\r\nFov:1.2;x ; the widest I like\r\n",
         "[CAMERA]\r\nFov: 1.3 ; the widest I like\r\n"},
        {"an empty value before an inline comment keeps the comment apart", "[camera]\nfov = ;.\n",
         "[camera]\nfov = 1.3 ;.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("config/umbravault/settings.ini", c.before);
        Settings values = reload();
        values.fov = 1.3f;
        ASSERT_TRUE(save(values)) << error;
        EXPECT_EQ(test::readFile(userPath()), c.after);
        EXPECT_EQ(reload().fov, 1.3f);
    }
}

// Catches: values equal to the shipped ones copied into a player's file that did not exist.
// Catches the menu, the file reader and the file writer disagreeing on an antialiasing choice:
// a line the menu did not change rewritten at a save (a stored 1, one sample, became 0), a choice
// shown under another name, or one that comes back from the file as another.
TEST_F(SettingsWriter, EveryAntialiasingChoiceComesBackThroughTheMenuAndTheFile) {
    struct Case {
        const char* line;  // the player's line
        Antialiasing choice;
        const char* shown;    // on the menu's row
        const char* written;  // the line the menu writes when the choice is made there
    };
    const Case cases[] = {
        {"0", Antialiasing::off, "off", "0"},         {"1", Antialiasing::off, "off", "0"},
        {"FXAA", Antialiasing::fxaa, "FXAA", "fxaa"}, {"2", Antialiasing::samples2, "2x", "2"},
        {"4", Antialiasing::samples4, "4x", "4"},     {"8", Antialiasing::samples8, "8x", "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string stored = std::string("[graphics]\nantialiasing = ") + c.line + "\n";
        dir.write("config/umbravault/settings.ini", stored);
        const Settings read = reload();
        EXPECT_EQ(read.antialiasing, c.choice);
        const MenuValues values = menuValues(read, false);
        EXPECT_EQ(valueText(Setting::antialiasing, values[size_t(Setting::antialiasing)]), c.shown);
        Settings back = read;
        toSettings(values, back);
        EXPECT_EQ(back.antialiasing, c.choice);
        ASSERT_TRUE(save(back)) << error;
        EXPECT_EQ(test::readFile(userPath()), stored) << "a save changed a line it did not change";

        // The same choice made on the menu's row, over a file that held another.
        dir.write("config/umbravault/settings.ini", "[graphics]\nantialiasing = fxaa\n");
        MenuValues chosen = menuValues(reload(), false);
        chosen[size_t(Setting::antialiasing)] = menuChoice(c.choice);
        Settings made = read;
        toSettings(chosen, made);
        ASSERT_TRUE(save(made)) << error;
        EXPECT_EQ(test::readFile(userPath()),
                  std::string("[graphics]\nantialiasing = ") + c.written + "\n");
        EXPECT_EQ(reload().antialiasing, c.choice);
        EXPECT_EQ(printed, "");
    }
}

// Catches: the day a daily stood for written as its seed, so the next start plays that day
// and never today's; the player's own spelling of the level rewritten when it reads the same; a
// seed written in a form the reader refuses.
TEST_F(SettingsWriter, TheLevelIsWrittenAsTheWordOrTheSeedAndADailyStaysDaily) {
    struct Case {
        const char* what;
        std::string before;
        LevelChoice level;
        std::string after;
    };
    const Case cases[] = {
        {"a daily of a given day", "", LevelChoice::daily(20270104), "[game]\nlevel = daily\n"},
        {"the player's spelling kept", "[game]\nlevel = DAILY  ; every day\n",
         LevelChoice::daily(20270104), "[game]\nlevel = DAILY  ; every day\n"},
        {"a seed's leading zeros kept", "[game]\nlevel = 0042\n", LevelChoice::ofSeed(42),
         "[game]\nlevel = 0042\n"},
        {"a new seed in place", "[game]\nlevel = 0042\n",
         LevelChoice::ofSeed(18446744073709551615u), "[game]\nlevel = 18446744073709551615\n"},
        {"the vault, as shipped, adds nothing", "", LevelChoice::vault(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(userPath());
        if (!c.before.empty()) dir.write("config/umbravault/settings.ini", c.before);
        Settings values = reload();
        values.level = c.level;
        ASSERT_TRUE(save(values)) << error;
        EXPECT_EQ(std::filesystem::exists(userPath()) ? test::readFile(userPath()) : "", c.after);
        const Settings back = reload();
        EXPECT_EQ(printed, "");
        EXPECT_EQ(levelChoiceText(back.level), levelChoiceText(c.level));
    }
}

TEST_F(SettingsWriter, ANewFileHoldsOnlyWhatDiffersFromTheShippedFile) {
    Settings values = shipped();
    values.width = 800;  // the built-in default, but not the shipped 1024
    values.keys.set(Action::interact, GLFW_KEY_ENTER);
    ASSERT_TRUE(save(values)) << error;
    EXPECT_EQ(test::readFile(userPath()),
              "[window]\nwidth = 800\n\n[controls]\ninteract = Enter\n");
    expectIdentical(reload(), values);
}

// Catches: a link to the player's real file (kept with the rest of their configuration)
// replaced by a plain file.
TEST_F(SettingsWriter, ALinkedFileIsWrittenThroughTheLink) {
    dir.write("dotfiles/umbravault.ini", "[camera]\nfov = 1.2\n");
    std::filesystem::create_directories(dir.file("config/umbravault"));
    std::filesystem::create_symlink(dir.file("dotfiles/umbravault.ini"), userPath());
    Settings values = reload();
    values.fov = 1.3f;
    ASSERT_TRUE(save(values)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(userPath()));
    EXPECT_EQ(test::readFile(dir.file("dotfiles/umbravault.ini")), "[camera]\nfov = 1.3\n");
}

// Catches: a folder that cannot be made or written ending the game or going unreported, or a
// report of more than one line.
TEST_F(SettingsWriter, AnUnwritableFolderGivesOneLine) {
    dir.write("file", "x");
    Settings values = shipped();
    values.fov = 1.3f;
    const std::string path = dir.file("file/umbravault/settings.ini");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(saveSettings(path, values, shipped(), error));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(error, HasSubstr("Could not save the settings in '" + path + "' ("));
    EXPECT_EQ(test::countOf(error, "\n"), 0);
    EXPECT_EQ(printed, error + "\n");

    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(saveSettings("", values, shipped(), error));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), error + "\n");
    EXPECT_EQ(error, "Could not save the settings in '' (no home folder).");
}

REGISTER_CHILD_CASE(settingsKilledBeforeRename, [] {
    Settings values = loadShippedSettings();
    values.fov = 1.5f;
    values.keys.set(Action::jump, GLFW_KEY_J);
    std::string error;
    saveSettings(userSettingsPath(), values, loadShippedSettings(), error,
                 [] { std::raise(SIGKILL); });
    return 0;
});

// Catches: a save that truncates or rewrites the file in place, so a game killed mid-save
// leaves the player's settings torn or empty.
TEST_F(SettingsWriter, AGameKilledBetweenWritingAndRenamingKeepsTheOldFileWhole) {
    const std::string old = "; mine\n[camera]\nfov = 1.2\n";
    dir.write("config/umbravault/settings.ini", old);
    const test::ChildResult child = test::runChildCase("settingsKilledBeforeRename", dir.path(),
                                                       {"XDG_CONFIG_HOME=" + dir.file("config")});
    EXPECT_EQ(child.exitStatus, -1) << "the child was not killed\n" << child.output;
    const std::string staged = stagedBeside(userPath());
    ASSERT_FALSE(staged.empty()) << "never reached the rename";
    EXPECT_EQ(test::readFile(staged), "; mine\n[camera]\nfov = 1.5\n\n[controls]\njump = J\n")
        << "flushed whole";
    EXPECT_EQ(test::readFile(userPath()), old);
    EXPECT_FLOAT_EQ(reload().fov, 1.2f);
    EXPECT_EQ(printed, "");
}

}  // namespace
