// The broken-level matrix: the shipped vault's description with one thing wrong (the file, its
// text, one value, a path, the spawn, a zone, the route, an area or a portal), or its scene files
// read and then one thing moved. Each case gives exactly one line, which names the description
// file and the reason, and the level is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "level/level.h"
#include "support/process.h"

namespace {

// The path is relative, so it only resolves while the working directory is the source tree, which
// the fixture's cwd member arranges before any test body runs. It also appears verbatim in the
// refusal line that the scene cases expect.
const std::string vaultPath = "assets/scenes/dungeon/level.ini";

// The text with `key` of `section` set to `value`: the line replaced, or added at the top of the
// section when it is not there; no value removes the line.
std::string withValue(const std::string& text, const std::string& section, const std::string& key,
                      const std::optional<std::string>& value) {
    // The text is edited as whole lines. getline drops each newline and the final loop puts one
    // back after every line, so a text whose last line had no newline comes back with one.
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string current;
    // header doubles as the state of the search. Below lines.size() it is the index of the
    // section's header, equal to it the section has not been seen, and above it the key has been
    // dealt with, so nothing may be inserted.
    std::size_t header = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // A section holds until the next line that starts with a bracket, so current has to be
        // updated here before any key below it is compared. The same key name in another section
        // is left alone.
        if (!line.empty() && line[0] == '[') {
            // The count leaves out both brackets: in "[spawn]" the closing one is at index 6, so
            // five characters from index 1 give "spawn".
            current = line.substr(1, line.find(']') - 1);
            // If a section is opened more than once, the last opening wins as the place to insert,
            // while an existing key is still found in whichever opening comes first.
            if (current == section) header = i;
            continue;
        }
        // rfind from position 0 tests for a prefix only. The " = " is part of it, so view1 does
        // not match a line for view10; a key spaced in another way counts as absent.
        if (current == section && line.rfind(key + " = ", 0) == 0) {
            if (value) {
                lines[i] = key + " = " + *value;
            } else {
                // Erasing shifts the later lines down and leaves the reference line dangling. That
                // is harmless only because the loop breaks before it reads another line.
                lines.erase(lines.begin() + long(i));
            }
            // One more than the size after a possible erase, so the insertion test below fails
            // both for a replaced and for a removed key. Without it, a removed or replaced key
            // would leave header at the section's index and a replaced one would be added a second
            // time.
            header = lines.size() + 1;
            break;
        }
    }
    // Reached with a usable index only when the section exists and the key does not. Setting
    // posture in spawn puts "posture = 1" directly under "[spawn]", and step37 lands above step1,
    // so a case built this way also relies on numbered keys being accepted out of order. A section
    // that is absent is not created: the text keeps its content.
    if (value && header < lines.size()) {
        lines.insert(lines.begin() + long(header) + 1, key + " = " + *value);
    }
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// The plain string becomes a filled optional, so this form can replace or add but never remove. An
// empty value writes "key = " with nothing after it; removal needs withValue with nullopt.
std::string set(const std::string& text, const std::string& section, const std::string& key,
                const std::string& value) {
    return withValue(text, section, key, value);
}

// Cuts from the header up to the next line that opens with a bracket, or to the end of the text
// when the section is the last. In "[a]\nx = 1\n[b]\n" the search finds the newline at 9, end
// becomes 10, and "[b]\n" is what remains.
std::string withoutSection(const std::string& text, const std::string& section) {
    // The closing bracket and newline belong to the search text, so a section whose name merely
    // begins with the wanted one is not taken for it.
    const std::string header = "[" + section + "]\n";
    const std::size_t start = text.find(header);
    // An unknown name returns the text unchanged, so a section renamed in the shipped file makes a
    // case fail by loading an intact level, not by an error here.
    if (start == std::string::npos) return text;
    std::size_t end = text.find("\n[", start + header.size());
    // The newline before the next bracket ends the removed section's last line, so it goes too and
    // the kept remainder starts at the bracket itself.
    end = end == std::string::npos ? text.size() : end + 1;
    return text.substr(0, start) + text.substr(end);
}

// Google Test builds a new fixture for each test, so every test starts with its own scratch folder
// and its own reading of the shipped text. Broken texts are written to the scratch folder and the
// shipped file is only read.
class BrokenLevel : public ::testing::Test {
protected:
    // Runs after the members are constructed, which is what lets the relative path be opened from
    // the source tree.
    void SetUp() override { shipped = test::readFile(vaultPath); }

    // Loads the level from `path` and expects exactly its one refusal line with `reason`.
    void expectRefused(const std::string& path, const std::string& reason) {
        // Only what the loader writes to this stream is judged. Its standard output and error are
        // captured and dropped to keep the test's own output readable.
        std::ostringstream log;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const std::optional<Level> level = loadLevel(path, log);
        ::testing::internal::GetCapturedStdout();
        ::testing::internal::GetCapturedStderr();
        // Both captures have ended by now. Google Test reports a failed expectation on standard
        // output, so one checked any earlier would have its message swallowed with the loader's
        // output.
        EXPECT_FALSE(level);
        const std::string line = log.str();
        // The path is expected exactly as it was passed in, neither shortened nor made absolute.
        const std::string start = "ERROR: Level '" + path + "' is not offered: ";
        EXPECT_EQ(line.rfind(start, 0), 0u) << line;
        // Together with the check for a closing full stop and newline, a single newline proves
        // that the refusal is one complete line. A second complaint about the same fault would
        // fail here.
        EXPECT_EQ(test::countOf(line, "\n"), 1) << line;
        EXPECT_NE(line.find(reason), std::string::npos) << "expected " << reason << "\n" << line;
        EXPECT_EQ(line.substr(line.size() - 2), ".\n") << line;
    }

    // Declared first, so it is in force before the other members and SetUp, and is undone only
    // after the scratch folder's object is destroyed.
    test::ScopedCwd cwd{UMBRA_SOURCE_DIR};
    test::TempDir dir;
    // The unedited text that each case starts from. Edits take it by const reference and return a
    // new string, so faults never add up from one case to the next.
    std::string shipped;
};

// Catches a description opened by name and read until it ends: a named pipe without a writer
// blocked the open, /dev/zero never ends.
TEST_F(BrokenLevel, AMissingOrUnreadableFile) {
    // Here even the folder is absent. The next check passes a folder that does exist, which must
    // give the other reason: being there and being of the wrong kind are told apart.
    expectRefused(dir.file("absent/level.ini"), "there is no such file");
    expectRefused(dir.path(), "it is not a file");
    const std::string pipe = dir.file("pipe.ini");
    // Fatal on failure, because without the pipe the next call would meet an absent path and
    // report a misleading reason.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    expectRefused(pipe, "it is not a file");
    const std::string zero = dir.file("zero.ini");
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    expectRefused(zero, "it is not a file");
}

// Each case edits the shipped text; the reason is the part of the line that says what is wrong.
TEST_F(BrokenLevel, EachBrokenDescriptionGivesItsLine) {
    // Many cases lean on the shipped values. The route ends with step35, so adding step37 leaves
    // step36 as the gap, and an escape at step34 is refused because a step follows it; the hall
    // has two boxes, so box4 leaves box3 missing. Changing the shipped route, areas or views means
    // revisiting these cases.
    const struct {
        const char* what;
        // The lambdas take auto by value, so each gets its own copy of the text and may change it
        // in place before returning it.
        std::function<std::string(const std::string&)> edit;
        const char* reason;
    } cases[] = {
        // the text
        {"an unterminated section", [](auto t) { return t + "[level\n"; }, "does not parse"},
        {"a zero byte", [](auto t) { return t + std::string(1, '\0'); }, "it holds a zero byte"},
        {"a missing key", [](auto t) { return withValue(t, "level", "name", std::nullopt); },
         "[level] name is missing"},
        {"a missing scene file key",
         [](auto t) { return withValue(t, "files", "key", std::nullopt); },
         "[files] key is missing"},
        {"an unknown key", [](auto t) { return set(t, "spawn", "posture", "1"); },
         "[spawn] posture is not a key of a level description"},
        {"an unknown section", [](auto t) { return t + "[lights]\nx = 1\n"; },
         "[lights] is not a section of a level description"},
        {"an area named with a space",
         [](auto t) { return t + "[area.the hall]\nbox1 = 0 0 0 1 1 1\n"; },
         "[area.the hall] is not a section"},
        {"a bare area section", [](auto t) { return t + "[area]\nbox1 = 0 0 0 1 1 1\n"; },
         "[area] is not a section"},
        {"a key given twice", [](auto t) { return t + "[spawn]\nposition = 0 6 20\n"; },
         "[spawn] position is given twice"},
        {"a step key with a leading zero", [](auto t) { return set(t, "route", "step01", "take"); },
         "[route] step01 is not a key"},
        {"a gap in the steps", [](auto t) { return set(t, "route", "step37", "take"); },
         "[route] step36 is missing"},
        {"a gap in an area's boxes",
         [](auto t) { return set(t, "area.hall", "box4", "0 0 0 1 1 1"); },
         "[area.hall] box3 is missing"},
        {"no area",
         [](auto t) {
             // The list has to name every area of the shipped description. One left out would
             // survive, and the level would be refused for some other reason or not at all.
             for (const char* a : {"area.hall", "area.tower", "area.corridor", "area.door_room"}) {
                 t = withoutSection(t, a);
             }
             // A portal names the two areas it joins, so the portals go as well; otherwise they
             // would refer to areas that no longer exist and the text would have a second fault.
             for (const char* p :
                  {"portal.hall_arch", "portal.corridor_mouth", "portal.door_room_entry"}) {
                 t = withoutSection(t, p);
             }
             return t;
         },
         "it has no [area.NAME] section"},
        // refused values
        {"a spawn of two numbers", [](auto t) { return set(t, "spawn", "position", "0 6"); },
         "[spawn] position = 0 6 cannot work (needs three numbers"},
        {"a spawn beyond the world", [](auto t) { return set(t, "spawn", "position", "0 6 1e9"); },
         "[spawn] position = 0 6 1e9 cannot work"},
        {"a spawn not a number", [](auto t) { return set(t, "spawn", "position", "0 nan 20"); },
         "[spawn] position = 0 nan 20 cannot work"},
        {"a spawn with a word", [](auto t) { return set(t, "spawn", "position", "0 6 20x"); },
         "[spawn] position = 0 6 20x cannot work"},
        {"a pitch past straight up", [](auto t) { return set(t, "spawn", "pitch", "2"); },
         "[spawn] pitch = 2 cannot work (needs radians from -1.5 to 1.5)"},
        {"a yaw of two numbers", [](auto t) { return set(t, "spawn", "yaw", "1 2"); },
         "[spawn] yaw = 1 2 cannot work"},
        {"a zone turned inside out",
         [](auto t) { return set(t, "zones", "key", "21 49 -48 14 51 -41"); },
         "[zones] key = 21 49 -48 14 51 -41 cannot work"},
        {"a flat zone", [](auto t) { return set(t, "zones", "door", "-3 46 41 3 46 47"); },
         "[zones] door = -3 46 41 3 46 47 cannot work"},
        {"a name with capitals", [](auto t) { return set(t, "level", "name", "Vault"); },
         "[level] name = Vault cannot work"},
        {"a title too long", [](auto t) { return set(t, "level", "title", std::string(61, 'x')); },
         "cannot work (needs 1 to 60 printable ASCII characters)"},
        {"a step short of a number", [](auto t) { return set(t, "route", "step7", "walk 1"); },
         "[route] step7 = walk 1 cannot work"},
        {"a step of no known kind", [](auto t) { return set(t, "route", "step7", "fly 1 2"); },
         "[route] step7 = fly 1 2 cannot work"},
        {"a wait ending before it starts",
         [](auto t) { return set(t, "route", "step3", "wait liftHall 20 2"); },
         "[route] step3 = wait liftHall 20 2 cannot work"},
        {"a step after the escape", [](auto t) { return set(t, "route", "step34", "escape"); },
         "[route] step34 = escape cannot work (needs one take before it, and no step after it)"},
        {"a route that never takes the key",
         [](auto t) { return set(t, "route", "step26", "walk 16 -44"); },
         "[route] step35 = escape cannot work"},
        {"a route that does not end with the escape",
         [](auto t) { return set(t, "route", "step35", "walk 0 44"); },
         "[route] must take the key once and end with escape"},
        {"a view looking at its own eye",
         [](auto t) { return set(t, "views", "view2", "1 2 3 1 2 3"); },
         "[views] view2 = 1 2 3 1 2 3 cannot work"},
        {"a single view",
         [](auto t) {
             // Removes view2 to view7 and keeps view1. Removing a key that is absent changes
             // nothing, so the upper bound must be at least the number of the last shipped view.
             for (int i = 2; i <= 7; ++i)
                 t = withValue(t, "views", "view" + std::to_string(i), std::nullopt);
             return t;
         },
         "[views] needs at least view1 and view2"},
        {"a flat area box", [](auto t) { return set(t, "area.tower", "box1", "-16 0 -50 24 0 4"); },
         "[area.tower] box1 = -16 0 -50 24 0 4 cannot work"},
        {"a portal rectangle that is a box",
         [](auto t) { return set(t, "portal.hall_arch", "rectangle", "-4 0 4 4 10 5"); },
         "[portal.hall_arch] rectangle = -4 0 4 4 10 5 cannot work"},
        {"a portal from an area to itself",
         [](auto t) { return set(t, "portal.hall_arch", "areas", "hall hall"); },
         "[portal.hall_arch] areas = hall hall cannot work (needs the names of two different "
         "areas)"},
        {"a portal to an unknown area",
         [](auto t) { return set(t, "portal.hall_arch", "areas", "hall cellar"); },
         "[portal.hall_arch] areas = hall cellar cannot work"},
        // paths from outside must not steer where the game reads
        {"an absolute textures folder",
         [](auto t) { return set(t, "level", "textures", "/usr/share/umbravault"); },
         "[level] textures = /usr/share/umbravault cannot work (needs a path below the assets "
         "tree"},
        {"a textures folder climbing out",
         [](auto t) { return set(t, "level", "textures", "../assets/textures"); },
         "[level] textures = ../assets/textures cannot work"},
        {"a scene file climbing out and back",
         [](auto t) { return set(t, "files", "key", "items/../items/key.fbx"); },
         "[files] key = items/../items/key.fbx cannot work"},
        {"a scene file with an empty part",
         [](auto t) { return set(t, "files", "main", "scenes//dungeon/dungeonMain.fbx"); },
         "[files] main = scenes//dungeon/dungeonMain.fbx cannot work"},
        {"a scene file from here",
         [](auto t) { return set(t, "files", "side", "./scenes/dungeon/dungeonSide.fbx"); },
         "[files] side = ./scenes/dungeon/dungeonSide.fbx cannot work"},
        {"a scene file with backslashes",
         [](auto t) { return set(t, "files", "lights", "scenes\\dungeon\\lights.fbx"); },
         "[files] lights = scenes\\dungeon\\lights.fbx cannot work"},
        // the files it names
        {"a scene file that is not there",
         [](auto t) { return set(t, "files", "main", "scenes/dungeon/absent.fbx"); },
         "the scene file 'scenes/dungeon/absent.fbx' ([files] main) does not exist"},
        {"a scene file that is a folder",
         [](auto t) { return set(t, "files", "platforms", "scenes/dungeon"); },
         "the scene file 'scenes/dungeon' ([files] platforms) is not a file"},
        {"a scene file that is no scene",
         [](auto t) { return set(t, "files", "lights", "settings.ini"); },
         "the scene file 'settings.ini' ([files] lights) does not load"},
        {"static files without collision",
         [](auto t) {
             // Both static files are replaced, since changing just one would leave the other's
             // meshes in the level. The replacement is a file that exists, so the case gets past
             // the check for absent files.
             return set(set(t, "files", "main", "items/key.fbx"), "files", "side", "items/key.fbx");
         },
         "hold no \"Collision\" mesh"},
        {"a textures folder that is not there",
         [](auto t) { return set(t, "level", "textures", "textures/absent"); },
         "the textures folder 'textures/absent' does not exist"},
        // the level
        {"a spawn in the hall floor",
         [](auto t) { return set(t, "spawn", "position", "0 0.5 20"); },
         "the spawn (0, 0.5, 20) is inside a solid"},
        {"a spawn deep inside a ledge",
         [](auto t) { return set(t, "spawn", "position", "-13 10 -10"); },
         "the spawn (-13, 10, -10) is inside a solid"},
        {"a spawn outside the rooms", [](auto t) { return set(t, "spawn", "position", "0 25 45"); },
         "the spawn (0, 25, 45) lies in no area"},
        {"a key zone over the tower floor",
         [](auto t) { return set(t, "zones", "key", "-8 49 -30 -2 51 -25"); },
         "the key zone is over no floor that puts a standing eye inside it"},
        {"a door zone below its floor",
         [](auto t) { return set(t, "zones", "door", "-3 40 41 3 42 47"); },
         "the door zone is over no floor"},
        {"a walk through the hall's end wall",
         [](auto t) { return set(t, "route", "step2", "walk 0 40"); },
         "route step 2 (walk 0 40) runs from (0, 2.55, 20) to (0, 2.55, 40) into a wall at"},
        {"a jump into the west wall",
         [](auto t) { return set(t, "route", "step8", "jump -20 -9.5 19"); },
         "route step 8 (jump -20 -9.5 19) runs from"},
        {"a walk off the ledge", [](auto t) { return set(t, "route", "step6", "walk -3 -20 15"); },
         "route step 6 (walk -3 -20 15) ends over no floor, not one at y 15"},
        {"a landing on the wrong floor", [](auto t) { return set(t, "route", "step1", "land 2"); },
         "route step 1 (land 2) ends over a floor at y 0, not one at y 2"},
        {"a platform that is not in the file",
         [](auto t) { return set(t, "route", "step3", "wait liftHal 2 20"); },
         "route step 3 (wait liftHal 2 20) names no platform of "
         "'scenes/dungeon/movingPlatforms.fbx'"},
        {"a wait past the loop",
         [](auto t) { return set(t, "route", "step3", "wait liftHall 2 200"); },
         "waits past the platform clock's end at 170"},
        {"a ride without a wait", [](auto t) { return set(t, "route", "step3", "walk 0 1"); },
         "route step 5 (ride liftHall 92 120 15.05) rides a platform it did not wait for"},
        {"a ride boarded beside the platform",
         [](auto t) { return set(t, "route", "step4", "board 0 1.5"); },
         "route step 5 (ride liftHall 92 120 15.05) starts off the platform, which waits at"},
        {"a ride to the wrong height",
         [](auto t) { return set(t, "route", "step5", "ride liftHall 92 120 16"); },
         "ends on the platform's top at y 15.05, not at y 16"},
        {"the key taken beside the zone",
         [](auto t) { return set(t, "route", "step25", "walk 13 -44"); },
         "route step 26 (take) stands with the eye at (13, 49.8, -44), outside the key zone"},
        {"a view from outside the rooms",
         [](auto t) { return set(t, "views", "view1", "0 7.3 40 0 5 4"); },
         "view 1: the eye (0, 7.3, 40) lies in no area"},
        {"two areas overlapping",
         [](auto t) { return set(t, "area.tower", "box2", "-4 0 4 4 10 6"); },
         "the areas hall and tower overlap"},
        {"a portal that leads nowhere",
         [](auto t) { return set(t, "portal.hall_arch", "rectangle", "-4 0 10 4 10 10"); },
         "the portal hall_arch leads nowhere: its rectangle does not lie where hall and tower "
         "meet"},
        {"a portal into a wall",
         [](auto t) {
             // A portal needs an area on each side, so the case adds both. The cellar spans z -51
             // to -50 and the rectangle, at z -50 with x -10 to 0 and y 0 to 10, is exactly its
             // face towards the tower. The areas do meet there, which leaves the wall as the only
             // thing to object to.
             return t +
                    "[area.cellar]\nbox1 = -10 0 -51 0 10 -50\n[portal.cellar_door]\n"
                    "areas = tower cellar\nrectangle = -10 0 -50 0 10 -50\n";
         },
         "the portal cellar_door leads nowhere: a wall closes it"},
        {"a missing portal", [](auto t) { return withoutSection(t, "portal.hall_arch"); },
         "the areas hall and tower meet at an opening with no portal near"},
        {"an area short of its room",
         [](auto t) { return set(t, "area.hall", "box1", "-10 0 5 10 16 30"); },
         "the standing space at"},
        {"an area below its ceiling",
         [](auto t) { return set(t, "area.hall", "box1", "-10 0 5 10 12 34"); },
         "the area hall is open to the outside near"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The trace is attached to failures inside expectRefused too, which would otherwise show
        // only that helper's lines and not the case at fault.
        SCOPED_TRACE(c.what);
        // This line advances the counter and the write below reuses it, so the two must stay in
        // this order for the path and the written file to agree. The first case is case1.ini.
        const std::string path = dir.file("case" + std::to_string(++n) + ".ini");
        dir.write("case" + std::to_string(n) + ".ini", c.edit(shipped));
        // The checks inside are non-fatal, so one failing case does not hide the results of those
        // after it.
        expectRefused(path, c.reason);
    }
}

// Faults only the scene files can have: the description read as shipped, what the files hold
// moved before the checks.
TEST_F(BrokenLevel, EachBrokenSceneGivesItsLine) {
    std::ostringstream log;
    // Description, geometry and checks are called as separate steps here, which opens a gap
    // between reading and checking where the geometry can be altered.
    const std::optional<LevelDescription> d = readLevelDescription(vaultPath, log);
    // Fatal, because the optional is dereferenced in the next step and again for every case.
    ASSERT_TRUE(d);
    ::testing::internal::CaptureStdout();
    // The scene files are read once for all cases, and each case then works on a copy.
    const std::optional<LevelGeometry> shippedGeometry = readLevelGeometry(*d, log);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(shippedGeometry) << log.str();
    // Far enough along x to carry a box clear of every area. A level that grew that wide would
    // need a longer shift.
    const glm::vec3 away(200.0f, 0.0f, 0.0f);
    const struct {
        const char* what;
        // Unlike the text edits, these change their argument in place, so they must be given a
        // copy.
        std::function<void(LevelGeometry&)> edit;
        const char* reason;
    } cases[] = {
        {"a light outside the rooms",
         [](LevelGeometry& g) {
             // Index 0 is tied to the name in the expected reason, here and in the two cases
             // below. If the scene files listed their contents in another order, these cases would
             // fail although the level was sound.
             g.lights[0].position = {0, 30, 40};
         },
         "the light torch_hall_west at (0, 30, 40) lies in no area"},
        {"a mesh outside the rooms",
         [&](LevelGeometry& g) {
             // Both corners move by the same amount, which keeps the box's size. Moving only max
             // would stretch the box from its old place outwards, and it would still touch the
             // rooms.
             g.meshes[0].bounds.min += away;
             g.meshes[0].bounds.max += away;
         },
         "the mesh hall_floor_no_shadow of 'scenes/dungeon/dungeonMain.fbx' touches no area"},
        {"a platform's path outside the rooms",
         [&](LevelGeometry& g) {
             // swept stands for the platform's whole path, so it is shifted as a unit in the same
             // way.
             g.platforms[0].swept.min += away;
             g.platforms[0].swept.max += away;
         },
         "the platform liftHall touches no area"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so a light or mesh moved earlier is back in place and only
        // one fault is present.
        LevelGeometry geometry = *shippedGeometry;
        c.edit(geometry);
        // A new stream for each case as well, or the lines of earlier cases would add to the
        // newline count.
        std::ostringstream line;
        EXPECT_FALSE(checkLevel(*d, geometry, line));
        // The geometry was altered in memory only, so the line still names the shipped description
        // as the level refused.
        EXPECT_EQ(line.str().rfind("ERROR: Level '" + vaultPath + "' is not offered: ", 0), 0u)
            << line.str();
        EXPECT_EQ(test::countOf(line.str(), "\n"), 1) << line.str();
        EXPECT_NE(line.str().find(c.reason), std::string::npos) << line.str();
    }
}

}  // namespace
