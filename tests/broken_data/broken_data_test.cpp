// The real executable over a copy of the shipped assets in which one file is broken: missing,
// empty, cut to its first half, replaced by random bytes of the same length, or a named pipe that
// nothing writes to (whose open used to wait for a writer without end); one file of each kind is
// also a link to /dev/zero (read for ever). Each run waits
// for the first frame (the T key prints the camera position from inside a frame), presses Escape
// and checks what the game printed and how it ended: the loader of that file reports it and the
// game goes on to exit 0 on Escape, or, for a program the game cannot do without, the line is
// printed and the game ends with status 1 at once. Never a signal, a sanitizer report or a hang.
//
// Every file under assets/ is broken in each of the five ways. A run is one ctest case.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/vec3.hpp>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_runner.h"
#include "support/process.h"

namespace fs = std::filesystem;

namespace {

enum class Break { missing, empty, truncated, garbage, pipe, zeroDevice };

const char* breakName(Break how) {
    switch (how) {
        case Break::missing:
            return "missing";
        case Break::empty:
            return "empty";
        case Break::truncated:
            return "truncated";
        case Break::garbage:
            return "garbage";
        case Break::pipe:
            return "pipe";
        case Break::zeroDevice:
            return "dev_zero";
    }
    return "";
}

// A file the game cannot read at all: it goes on exactly as when the file is missing.
bool unreadable(Break how) {
    return how == Break::missing || how == Break::pipe || how == Break::zeroDevice;
}

// What the game must do with one kind of broken file.
struct Expectation {
    int exitStatus = 0;                 // 1: a start-up failure, before any frame
    std::vector<std::string> required;  // regular expressions, each matching some whole line
    // Regular expressions for every further line the run may print besides the lines of an
    // intact run; empty with `anyOtherLines` for kinds whose messages carry a compiler log.
    std::vector<std::string> allowed;
    bool anyOtherLines = false;
    bool walkAndJump = false;  // hold W, then charge and release a jump: the player's sounds play
};

struct Case {
    std::string file;  // below assets/
    Break how;
    Expectation expect;
};

// Lines of every run with intact files: the loaders' progress lines and the T key's position.
const std::vector<std::string> intactLines = {
    "Load mesh: .*",
    "Load Sillhouette: .*",
    "Load Dynamic mesh: .*",
    "Load collision mesh: .*",
    "vec3\\(-?[0-9.]+, -?[0-9.]+, -?[0-9.]+\\)",
};

std::string quoted(const std::string& text) {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// A `Shader` that cannot be built ends the game after its line and the key-press prompt.
Expectation programStops(const std::string& name, Break how) {
    Expectation e;
    e.exitStatus = 1;
    if (unreadable(how)) {
        e.required = {"Couldn't open shader file: assets/shader/" + quoted(name)};
    } else {
        e.required = {"(Failed to compile shader: " + quoted(name) +
                      "|Failed to link shader program:)"};
    }
    e.required.push_back("Press Enter to continue\\.\\.\\.");
    e.anyOtherLines = true;  // the compiler's log
    return e;
}

// The shadow-volume program reports and leaves an unusable program; its draws then fail with
// OpenGL errors, and the game goes on.
Expectation shadowProgramGoesOn(Break how) {
    Expectation e;
    e.required = {"(Failed to compile|Error loading shader program :.*)"};
    if (unreadable(how)) e.required.push_back("file could not be opened!");
    e.anyOtherLines = true;
    return e;
}

// A scene file the level's checks cannot read refuses the level with its line; the vault is
// then played as far as its files go.
Expectation sceneReported(const std::string& file) {
    Expectation e;
    e.required = {"Could not load file " + quoted(file) + ": .*"};
    e.allowed = e.required;
    e.allowed.push_back("ERROR: Level 'assets/scenes/dungeon/level\\.ini' is not offered: .*");
    return e;
}

// Without its description the vault cannot be placed: the start-up ends after the lines.
Expectation levelStops(Break how) {
    Expectation e;
    e.exitStatus = 1;
    e.required = {"ERROR: No level named 'vault' ships with the game\\.",
                  "Press Enter to continue\\.\\.\\."};
    if (how != Break::missing) {
        e.required.push_back("ERROR: Level 'assets/scenes/dungeon/level\\.ini' is not offered: .*");
    }
    e.allowed = e.required;
    return e;
}

// Textures print nothing; an upload of the all-zero image is reported by the debug output.
Expectation textureSilent() {
    Expectation e;
    e.allowed = {"OpenGL Error: .*"};
    return e;
}

Expectation fontReported(Break how) {
    Expectation e;
    e.allowed = {"ERROR::FREETYPE: Failed to load font", "ERROR::FREETYTPE: Failed to load Glyph"};
    if (how != Break::truncated) e.required = e.allowed;
    // A cut font may still load, with glyphs of a broken size.
    e.allowed.push_back(
        "ERROR::FREETYPE: Glyph [0-9]+ is [0-9]+ x [0-9]+ pixels, far larger than "
        "its size of 264: left out");
    return e;
}

Expectation settingsReported(Break how) {
    Expectation e;
    if (unreadable(how)) {
        e.required = {
            "ERROR: Failed to load 'assets/settings\\.ini'\\. Using default values instead\\."};
        e.allowed = e.required;
    }
    return e;
}

// A sound file that cannot be decoded is reported once by the sound engine when it is first
// played; a cut file may still decode, so the line is only allowed then.
Expectation soundReported(const std::string& file, Break how, bool walkAndJump = false) {
    Expectation e;
    const std::string line = "Sound: cannot play \"assets/" + quoted(file) + "\": .*";
    e.allowed = {line};
    if (how != Break::truncated) e.required = {line};
    e.walkAndJump = walkAndJump;
    return e;
}

Expectation unread() {
    return Expectation{};
}

std::vector<Case> cases() {
    const std::vector<Break> every = {Break::missing, Break::empty, Break::truncated,
                                      Break::garbage, Break::pipe};
    // One file of each kind (each reader) also as a link to /dev/zero; the reader refuses it on
    // the opened descriptor just as it refuses the pipe.
    const std::set<std::string> zeroDevice = {
        "settings.ini",    "shader/texture.vert",     "shader/shadow_volume.geom",
        "items/key.fbx",   "textures/black_base.dds", "fonts/arial.ttf",
        "audio/Music.mp3", "audio/Torch.wav"};
    std::vector<Case> all;
    auto add = [&](const std::string& file, auto expectationFor) {
        for (Break how : every) all.push_back({file, how, expectationFor(how)});
        if (zeroDevice.count(file) != 0) {
            all.push_back({file, Break::zeroDevice, expectationFor(Break::zeroDevice)});
        }
    };
    // Settings
    add("settings.ini", [](Break how) { return settingsReported(how); });
    // Programs: every file of the scene's, the HUD's, the ghost's, the menu's and the picture
    // passes' `Shader`s ends the game before the first frame.
    for (const char* name :
         {"texture.vert", "texture.frag", "cel.vert", "cel.frag", "ambient.vert", "ambient.frag",
          "particle.vert", "particle.frag", "HUD.vert", "HUD.frag", "ghost.vert", "ghost.frag",
          "menu_panel.vert", "menu_panel.frag", "screen.vert", "fxaa.frag", "sharpen.frag"}) {
        add(std::string("shader/") + name, [name](Break how) { return programStops(name, how); });
    }
    for (const char* name :
         {"shader/shadow_volume.vert", "shader/shadow_volume.geom", "shader/shadow_volume.frag"}) {
        add(name, [](Break how) { return shadowProgramGoesOn(how); });
    }
    // Scenes: the level's two halves, the platforms, the key and the lights.
    for (const char* file :
         {"scenes/dungeon/dungeonMain.fbx", "scenes/dungeon/dungeonSide.fbx",
          "scenes/dungeon/movingPlatforms.fbx", "items/key.fbx", "scenes/dungeon/lights.fbx"}) {
        add(file, [file](Break) { return sceneReported(file); });
    }
    // Textures: the models' default texture, the level's textures and the particles' flame.
    for (const char* file : {"textures/black_base.dds", "textures/Vorn/wood_texture.dds",
                             "textures/dungeon/gold.dds", "textures/dungeon/iron_door.dds",
                             "textures/dungeon/stone_block.dds", "textures/dungeon/stone_floor.dds",
                             "textures/dungeon/stone_wall.dds", "textures/dungeon/wood.dds"}) {
        add(file, [](Break) { return textureSilent(); });
    }
    // Font
    add("fonts/arial.ttf", [](Break how) { return fontReported(how); });
    // Sounds: the music and the torches play at start-up, the steps, the jump and the landing
    // while walking and jumping; the door sound only at the escape, which these runs never reach.
    add("audio/Music.mp3", [](Break how) {
        Expectation e = soundReported("audio/Music.mp3", how);
        // The MP3 decoder under libsndfile writes its own complaint about junk to standard error.
        e.allowed.push_back(R"(\[src/libmpg123/.*\] error: .*)");
        return e;
    });
    add("audio/Torch.wav", [](Break how) { return soundReported("audio/Torch.wav", how); });
    for (const char* file : {"audio/Step.wav", "audio/Jump.wav", "audio/Landing.wav"}) {
        add(file, [file](Break how) { return soundReported(file, how, true); });
    }
    add("audio/heavyDoor.wav", [](Break how) {
        Expectation e = soundReported("audio/heavyDoor.wav", how);
        e.required.clear();
        return e;
    });
    // Read by nobody: breaking it changes nothing.
    add("fonts/LICENSE-LiberationSans.txt", [](Break) { return unread(); });
    // The level's description: what is wrong with one that can be read is the level library's
    // own matrix (tests/level/broken_level_test.cpp).
    add("scenes/dungeon/level.ini", [](Break how) { return levelStops(how); });
    return all;
}

using test::countOf;
using test::readFile;

void breakFile(const fs::path& path, Break how) {
    const std::string bytes = readFile(path);
    switch (how) {
        case Break::missing:
            fs::remove(path);
            return;
        case Break::empty:
            std::ofstream(path, std::ios::binary | std::ios::trunc);
            return;
        case Break::truncated:
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                << bytes.substr(0, bytes.size() / 2);
            return;
        case Break::garbage: {
            std::mt19937 random(20261215u);  // the same bytes in every run
            std::string noise(bytes.size(), '\0');
            for (char& c : noise) c = static_cast<char>(random() & 0xFF);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << noise;
            return;
        }
        case Break::pipe:
            fs::remove(path);
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
            return;
        case Break::zeroDevice:
            fs::remove(path);
            fs::create_symlink("/dev/zero", path);
            return;
    }
}

// Frames until the camera height has moved from where it was before them (nowhere before the
// first frame) and then stays the same for two frames: the fall from the spawn or a jump has
// landed. Frames take from a tenth of a second to seconds here, so a fixed number of them may end
// anywhere in the air. Gives up after 60.
void settle(test::GameScript& script) {
    auto heights = std::make_shared<std::vector<float>>();
    script.untilPosition([heights](const std::vector<glm::vec3>& positions) {
        if (heights->empty()) {
            const size_t n = positions.size();
            heights->push_back(n >= 2 ? positions[n - 2].y : std::nanf(""));
        }
        heights->push_back(positions.back().y);
        const size_t n = heights->size();
        if (n > 60) return true;
        const std::vector<float>& h = *heights;
        bool moved = false;
        for (size_t i = 1; i < n; ++i) moved = moved || h[i] != h[0];
        return moved && n >= 3 && h[n - 1] == h[n - 2] && h[n - 2] == h[n - 3];
    });
}

// The frames of a run, each step one frame (T pressed, its position line awaited), then Escape.
// With `walkAndJump`: land on the hall floor, walk two frames, charge a jump over two frames,
// release it and let it land.
void addFrames(test::GameScript& script, bool walkAndJump) {
    if (walkAndJump) {
        settle(script);
        script.nextFrame();
        script.keyDown("w").nextFrame().nextFrame().nextFrame();
        script.keyUp("w").nextFrame();
        script.keyDown("space").nextFrame().nextFrame().nextFrame();
        script.keyUp("space").nextFrame();
        settle(script);
        script.nextFrame();
    }
    script.nextFrame().key("Escape");
}

bool matchesAny(const std::string& line, const std::vector<std::string>& patterns) {
    for (const std::string& p : patterns) {
        if (std::regex_match(line, std::regex(p))) return true;
    }
    return false;
}

std::string caseName(const Case& c) {
    std::string name = c.file + "_" + breakName(c.how);
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.file << " " << breakName(c.how);
}

class BrokenFile : public ::testing::TestWithParam<Case> {};

TEST_P(BrokenFile, IsReportedAndNeverCrashesOrHangs) {
    const Case& c = GetParam();
    const test::GameDirectory dir(test::GameDirectory::Assets::copied);
    const fs::path target = dir.asset(c.file);
    ASSERT_TRUE(fs::exists(target)) << c.file;
    breakFile(target, c.how);

    test::GameScript frames;
    addFrames(frames, c.expect.walkAndJump);
    // A silent device: the sounds are decoded and played, so broken ones are reported.
    std::vector<std::string> environment = {"ALSOFT_DRIVERS=null"};
    // A cut or garbled scene runs into Assimp's own leak on its parser's throw path, which only
    // this suppression file names; every other run checks the game's imports.
    if (fs::path(c.file).extension() == ".fbx") {
        environment.push_back("LSAN_OPTIONS=suppressions=" UMBRA_SOURCE_DIR
                              "/tests/asan/lsan-malformed-scenes.supp:print_suppressions=0");
    }
    const test::ChildResult result =
        test::runGame(dir, environment, std::chrono::seconds(180), frames);
    const std::string& out = result.output;

    EXPECT_FALSE(result.timedOut) << "hung\n" << out;
    EXPECT_EQ(result.exitStatus, c.expect.exitStatus) << "(-1: ended by a signal)\n" << out;
    EXPECT_THAT(out, ::testing::Not(::testing::HasSubstr("Sanitizer")));
    EXPECT_THAT(out, ::testing::Not(::testing::HasSubstr("runtime error:")));

    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    for (const std::string& required : c.expect.required) {
        bool found = false;
        for (const std::string& line : lines)
            found = found || std::regex_match(line, std::regex(required));
        EXPECT_TRUE(found) << "no line matching " << required << "\n" << out;
    }
    if (c.expect.exitStatus == 1) {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Press Enter to continue...") << out;
        EXPECT_EQ(countOf(out, "vec3("), 0) << "a frame ran after the failure\n" << out;
    } else {
        EXPECT_GE(countOf(out, "vec3("), 1) << "no frame was drawn\n" << out;
    }
    if (!c.expect.anyOtherLines) {
        for (const std::string& line : lines) {
            EXPECT_TRUE(matchesAny(line, intactLines) || matchesAny(line, c.expect.allowed))
                << "unexpected line: " << line;
        }
    }
}

// Catches a file added under assets/ without its cases, or a case for a file that is gone.
TEST(BrokenFileMatrix, BreaksEveryFileUnderAssetsInEveryWay) {
    std::map<std::string, std::set<Break>> breaks;
    for (const Case& c : cases()) breaks[c.file].insert(c.how);
    const fs::path assets = fs::path(UMBRA_SOURCE_DIR) / "assets";
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(assets)) {
        if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(assets).string());
    }
    for (const std::string& file : files) {
        EXPECT_GE(breaks[file].size(), 5u) << file;
        EXPECT_EQ(breaks[file].count(Break::pipe), 1u) << file;
    }
    for (const auto& [file, ways] : breaks) EXPECT_EQ(files.count(file), 1u) << file;
}

INSTANTIATE_TEST_SUITE_P(Assets, BrokenFile, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return caseName(info.param);
                         });

}  // namespace
