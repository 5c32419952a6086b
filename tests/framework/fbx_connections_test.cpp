// The check of FBX object connections that keeps a looping file from Assimp's endless node walk:
// text and binary files, the loops it must find and the trees it must let through, and the
// import refusing a looping copy of the shipped level with its one line.
#include "framework/fbx_connections.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "framework/scene_import.h"
#include "support/process.h"

namespace {

// Catches: a loop missed because of how a file spaces or splits its tokens, a connection of
// another kind ("OP") taken for a parent link, a comment read as a connection, and a tree with
// shared parents taken for a loop.
TEST(FbxConnections, TextFilesLoopOnlyWhereAnObjectIsItsOwnAncestor) {
    struct Case {
        const char* what;
        const char* text;
        bool loops;
    };
    const Case cases[] = {
        {"a tree under the root",
         "Connections: {\n C: \"OO\",1,0\n C: \"OO\",2,1\n C: \"OO\",3,1\n}", false},
        {"an object its own parent", "Connections: {\n C: \"OO\",1,0\n C: \"OO\",5,5\n}", true},
        {"two objects each the other's parent", "C: \"OO\",1,2\nC: \"OO\",2,1\n", true},
        {"a longer ring", "C: \"OO\",1,2\nC: \"OO\",2,3\nC: \"OO\",3,4\nC: \"OO\",4,1\n", true},
        {"two parents, no ring", "C: \"OO\",4,2\nC: \"OO\",4,3\nC: \"OO\",2,1\nC: \"OO\",3,1\n",
         false},
        {"split over lines, no spaces", "C:\"OO\",\n7,\n\t7", true},
        {"a property link is no parent", "C: \"OP\",8,8, \"DiffuseColor\"\n", false},
        {"a comment is no connection", "; C: \"OO\",9,9\nC: \"OO\",9,0\n", false},
        {"older files link by name", "Connect: \"OO\", \"Model::Box\", \"Model::Box\"\n", true},
        {"older files, a tree", "Connect: \"OO\", \"Model::Box\", \"Model::Scene\"\n", false},
        {"no connections at all", "; FBX 7.4.0 project file\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fbxConnectionLoop(c.text).has_value(), c.loops);
    }
    EXPECT_EQ(fbxConnectionLoop("C: \"OO\",5,5").value_or(""), "object 5 is its own ancestor");
}

// A binary FBX file of `version` with one record "Connections" holding a record "C" for each
// (child, parent): "OO" and two 64-bit ids, as the importer reads them.
std::string binaryFbx(std::uint32_t version,
                      const std::vector<std::pair<std::int64_t, std::int64_t>>& links) {
    const bool wide = version >= 7500;
    const std::size_t field = wide ? 8 : 4;
    std::string out = "Kaydara FBX Binary  ";
    out += '\0';
    out += '\x1a';
    out += '\0';
    const auto put = [&](std::string& to, std::uint64_t value, std::size_t width) {
        for (std::size_t k = 0; k < width; ++k) to += char((value >> (8 * k)) & 0xFF);
    };
    put(out, version, 4);
    const auto record = [&](std::size_t at, const std::string& name, const std::string& props,
                            std::uint64_t count, const std::string& nested) {
        std::string r;
        const std::size_t size = 3 * field + 1 + name.size() + props.size() + nested.size();
        put(r, at + size, field);
        put(r, count, field);
        put(r, props.size(), field);
        r += char(name.size());
        r += name;
        r += props;
        r += nested;
        return r;
    };
    const std::string closing(3 * field + 1, '\0');
    const std::size_t outerHeader = 3 * field + 1 + std::string("Connections").size();
    std::string children;
    for (const auto& [child, parent] : links) {
        std::string props = "S";
        put(props, 2, 4);
        props += "OO";
        props += 'L';
        put(props, std::uint64_t(child), 8);
        props += 'L';
        put(props, std::uint64_t(parent), 8);
        children += record(out.size() + outerHeader + children.size(), "C", props, 3, "");
    }
    children += closing;
    out += record(out.size(), "Connections", "", 0, children);
    out += closing;
    return out;
}

// Catches: the 64-bit record fields of version 7500 read as 32-bit ones (or the other way), and
// binary connections not read at all.
TEST(FbxConnections, BinaryFilesOfBothRecordWidths) {
    for (const std::uint32_t version : {7400u, 7500u}) {
        SCOPED_TRACE(version);
        EXPECT_FALSE(fbxConnectionLoop(binaryFbx(version, {{1, 0}, {2, 1}, {3, 2}})));
        EXPECT_EQ(fbxConnectionLoop(binaryFbx(version, {{1, 0}, {2, 3}, {3, 2}})).value_or(""),
                  "object 2 is its own ancestor");
        EXPECT_TRUE(fbxConnectionLoop(binaryFbx(version, {{1000005, 1000005}})));
    }
    // Cut short anywhere, a file is not read past its end.
    const std::string whole = binaryFbx(7400, {{1, 1}});
    for (std::size_t size = 0; size < whole.size(); ++size) {
        fbxConnectionLoop(std::string_view(whole.data(), size));
    }
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shipped scene files have no loop (nothing the game ships is refused), and a copy of the
// main level with one object made its own parent is refused with its one line and no scene
// instead of overflowing the importer's stack.
TEST(FbxConnections, TheShippedLevelLoadsAndALoopingCopyIsRefused) {
    const std::filesystem::path scenes = std::filesystem::path(UMBRA_SOURCE_DIR) / "assets";
    for (const char* file :
         {"scenes/dungeon/dungeonMain.fbx", "scenes/dungeon/dungeonSide.fbx",
          "scenes/dungeon/lights.fbx", "scenes/dungeon/movingPlatforms.fbx", "items/key.fbx"}) {
        SCOPED_TRACE(file);
        const std::string bytes = readAll(scenes / file);
        ASSERT_FALSE(bytes.empty());
        EXPECT_FALSE(fbxConnectionLoop(bytes));
    }

    // The first parent link of the binary file, a "C" record of the string "OO" and two 64-bit
    // ids (child, parent), made to point from the child to itself.
    std::string level = readAll(scenes / "scenes/dungeon/dungeonMain.fbx");
    const std::string oo("S\x02\x00\x00\x00OOL", 8);
    const std::size_t link = level.find(oo);
    ASSERT_NE(link, std::string::npos);
    const std::size_t childAt = link + oo.size();
    ASSERT_EQ(level[childAt + 8], 'L');
    std::int64_t child = 0;
    for (int b = 7; b >= 0; --b) child = child << 8 | std::uint8_t(level[childAt + size_t(b)]);
    level.replace(childAt + 9, 8, level.substr(childAt, 8));
    const std::string id = std::to_string(child);

    test::TempDir dir;
    dir.write("assets/looped.fbx", level);
    dir.write("assets/plain.fbx", readAll(scenes / "scenes/dungeon/dungeonMain.fbx"));
    test::ScopedCwd cwd(dir.path());
    std::ostringstream errors;
    std::streambuf* previous = std::cerr.rdbuf(errors.rdbuf());
    const aiScene* looped = importScene("looped.fbx", aiProcess_Triangulate);
    std::cerr.rdbuf(previous);
    EXPECT_EQ(looped, nullptr);
    EXPECT_EQ(errors.str(), "Could not load file looped.fbx: its object connections loop (object " +
                                id + " is its own ancestor)\n");
    const aiScene* plain = importScene("plain.fbx", aiProcess_Triangulate);
    EXPECT_NE(plain, nullptr);
    aiReleaseImport(plain);

    // A folder where the file should be: refused by the importer with the usual line, not a
    // failing read that ends the game.
    dir.write("assets/folder.fbx/inside.txt", "");
    errors.str("");
    previous = std::cerr.rdbuf(errors.rdbuf());
    const aiScene* folder = importScene("folder.fbx", aiProcess_Triangulate);
    std::cerr.rdbuf(previous);
    EXPECT_EQ(folder, nullptr);
    EXPECT_EQ(errors.str().rfind("Could not load file folder.fbx", 0), 0u) << errors.str();

    // A pipe (its open waited for a writer) and /dev/zero (read for ever) fail to open as a
    // missing file does, with the importer's words for that.
    ASSERT_EQ(mkfifo(dir.file("assets/pipe.fbx").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.file("assets/zero.fbx").c_str()), 0);
    for (const std::string name : {"pipe.fbx", "zero.fbx", "missing.fbx"}) {
        errors.str("");
        previous = std::cerr.rdbuf(errors.rdbuf());
        const aiScene* refused = importScene(name, aiProcess_Triangulate);
        std::cerr.rdbuf(previous);
        EXPECT_EQ(refused, nullptr) << name;
        EXPECT_EQ(errors.str(), "Could not load file " + name + ": Unable to open file \"assets/" +
                                    name + "\".\n");
    }
}

}  // namespace
