// Changing level while the game runs, fifty times in a row in the running game: the vault and a
// second level (two rooms, tests/support/two_room_level.h) by turns, each played through
// playLevel and drawn once. Whatever a level holds goes with it: after the first change the
// resident memory stays within a small part of what one level costs, and the buffers, textures,
// vertex arrays and programs alive are the same in number after every change back to the vault.
// Runs in about 5 s.
#include <GL/glew.h>  // before GLFW
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/render/game_level.h"
#include "app/render/game_scene.h"
#include "support/game_runner.h"
#include "support/process.h"
#include "support/two_room_level.h"

namespace {

// The resident memory of this process, in bytes (the second field of /proc/self/statm, in pages).
std::int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Names are looked for up to here: far above what fifty changes hand out (asserted below).
constexpr GLuint highestName = 40000;

// The GL objects alive, by kind, and the names of the buffers and textures.
struct GlObjects {
    std::set<GLuint> buffers, textures, vertexArrays, programs;
    std::string counts() const {
        std::ostringstream text;
        text << buffers.size() << " buffers, " << textures.size() << " textures, "
             << vertexArrays.size() << " vertex arrays, " << programs.size() << " programs";
        return text.str();
    }
    bool sameCounts(const GlObjects& other) const {
        return buffers.size() == other.buffers.size() && textures.size() == other.textures.size() &&
               vertexArrays.size() == other.vertexArrays.size() &&
               programs.size() == other.programs.size();
    }
};

GlObjects aliveGlObjects() {
    GlObjects alive;
    for (GLuint name = 1; name <= highestName; ++name) {
        if (glIsBuffer(name)) alive.buffers.insert(name);
        if (glIsTexture(name)) alive.textures.insert(name);
        if (glIsVertexArray(name)) alive.vertexArrays.insert(name);
        if (glIsProgram(name)) alive.programs.insert(name);
    }
    return alive;
}

// The bytes the textures and buffers named in `now` but not in `before` hold: the storage of
// every mip level of a 2D texture, and every buffer's size.
std::int64_t bytesOfNew(const GlObjects& before, const GlObjects& now) {
    std::int64_t bytes = 0;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    for (const GLuint name : now.textures) {
        if (before.textures.count(name) != 0) continue;
        glBindTexture(GL_TEXTURE_2D, name);
        for (GLint level = 0; level < 16; ++level) {
            GLint width = 0, height = 0, compressed = 0, size = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
            if (width == 0) break;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED, &compressed);
            if (compressed) {
                glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE,
                                         &size);
                bytes += size;
            } else {
                bytes += std::int64_t(width) * height * 4;
            }
        }
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    GLint boundBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &boundBuffer);
    for (const GLuint name : now.buffers) {
        if (before.buffers.count(name) != 0) continue;
        glBindBuffer(GL_ARRAY_BUFFER, name);
        GLint size = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        bytes += size;
    }
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(boundBuffer));
    return bytes;
}

class LevelChange : public test::InProcessGameSuite {
protected:
    void SetUp() override {
        InProcessGameSuite::SetUp();
        if (HasFatalFailure()) return;
        std::ostringstream log;
        std::optional<test::LevelFolder> loadedVault = test::vaultLevelFolder(log);
        ASSERT_TRUE(loadedVault) << log.str();
        vault = std::move(*loadedVault);
        ASSERT_TRUE(test::writeTwoRoomLevel(levels.path() + "/", "two_rooms"));
        std::optional<test::LevelFolder> loadedRooms =
            test::loadLevelFolder(levels.path() + "/", "two_rooms", log);
        ASSERT_TRUE(loadedRooms) << log.str();
        rooms = std::move(*loadedRooms);
    }

    void TearDown() override {
        if (test::runningGame().scene->level->description().name != vaultLevelName) {
            playLevel(test::runningGame(), vault->level, vault->place, std::nullopt);
        }
        InProcessGameSuite::TearDown();
    }

    // Plays a copy of `folder` (each level read and checked once, as the menu's list is) and
    // draws a frame of it.
    static void change(const test::LevelFolder& folder) {
        playLevel(test::runningGame(), folder.level, folder.place, std::nullopt);
        test::InProcessGame::frame(1.0 / 60.0);
    }

    test::TempDir levels;
    std::optional<test::LevelFolder> vault, rooms;
};

// Catches a level change that keeps anything of the level it leaves: textures, buffers or vertex
// arrays of its models, its programs, memory the size of its textures and buffers, or its
// torches' crackle holding sound sources the next level's torches then cannot get.
TEST_F(LevelChange, FiftyChangesLeaveTheMemoryAndTheGlObjectsWhereTheyWere) {
    const auto started = std::chrono::steady_clock::now();
    const GlObjects withVault = aliveGlObjects();
    change(*rooms);
    const GlObjects withRooms = aliveGlObjects();
    // What the second level costs: its own textures and buffers.
    const std::int64_t levelBytes = bytesOfNew(withVault, withRooms);
    change(*vault);
    const GlObjects first = aliveGlObjects();
    const std::int64_t vaultBytes = bytesOfNew(withRooms, first);
    ASSERT_GT(levelBytes, 0);
    ASSERT_GT(vaultBytes, 0);
    const std::int64_t residentFirst = residentBytes();

    std::int64_t highestResident = residentFirst;
    std::int64_t residentTenth = 0;
    ::testing::internal::CaptureStdout();
    for (int i = 2; i < 50; i += 2) {
        change(*rooms);
        change(*vault);
        highestResident = std::max(highestResident, residentBytes());
        if (i + 2 == 10) residentTenth = residentBytes();
        const GlObjects now = aliveGlObjects();
        EXPECT_TRUE(now.sameCounts(first))
            << "after " << i + 2 << " changes: " << now.counts() << ", after 2: " << first.counts();
    }
    const std::string changes = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(changes.find("every OpenAL source is busy"), std::string::npos)
        << "the torches of the levels left still play";
    GLuint fresh = 0;
    glGenTextures(1, &fresh);
    EXPECT_LT(fresh, highestName / 2) << "names handed out beyond those counted";
    glDeleteTextures(1, &fresh);

    // The allocator's and the driver's pools grow over the first few changes and then hold
    // (some 20 MB here, in steps of a few MB, sooner or later). The bound: eight times the
    // smaller level's textures and buffers, so a leak of one level's at every change (24 of each)
    // passes it six times over.
    const std::int64_t level = std::min(levelBytes, vaultBytes);
    const std::int64_t rise = residentBytes() - residentFirst;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "one level: two rooms " << levelBytes / 1024 << " kB, the vault "
              << vaultBytes / 1024 << " kB of textures and buffers; resident after 2 changes "
              << residentFirst / 1024 << " kB, after 10 " << residentTenth / 1024
              << " kB, after 50 " << residentBytes() / 1024 << " kB (highest "
              << highestResident / 1024 << " kB); " << seconds << " s" << std::endl;
    EXPECT_LT(rise, 8 * level) << "resident memory rose by " << rise / 1024 << " kB";
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

}  // namespace
