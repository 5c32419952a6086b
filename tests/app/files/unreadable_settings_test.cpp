// A settings file that is no file of settings: a named pipe nothing writes to, a link to
// /dev/zero, a folder, or a file far beyond the settings' size limit (a 100 MB one held 712 MB
// for the whole session and delayed the start by seconds). Each is refused at once with the line
// of an unreadable file, the game goes on as without it, and a menu save leaves it as it is with
// one line. Before, the pipe's open waited for a writer and /dev/zero was read for ever.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/files/settings.h"
#include "app/files/settings_writer.h"
#include "support/process.h"

namespace fs = std::filesystem;

namespace {

struct Kind {
    const char* what;
    std::function<void(const std::string& path)> make;  // puts it in the file's place
};

const Kind kinds[] = {
    {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
    {"a link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
    {"a folder", [](const std::string& path) { fs::create_directory(path); }},
    // Sparse: its size is what counts, and writing it costs nothing.
    {"a 100 MB file",
     [](const std::string& path) {
         std::ofstream(path) << "[window]\nwidth = 640\n";
         fs::resize_file(path, 100'000'000);
     }},
};

class UnreadableSettings : public ::testing::Test {
protected:
    UnreadableSettings() : config("XDG_CONFIG_HOME", dir.file("config").c_str()), cwd(dir.path()) {
        dir.write("config/umbravault/.keep", "");
    }
    std::string userPath() const { return dir.file("config/umbravault/settings.ini"); }
    Settings load() {
        ::testing::internal::CaptureStdout();
        const Settings s = loadSettings();
        printed = ::testing::internal::GetCapturedStdout();
        return s;
    }

    test::TempDir dir;
    test::ScopedEnv config;
    test::ScopedCwd cwd;
    std::string printed;
};

TEST_F(UnreadableSettings, TheShippedFileIsRefusedAsAMissingOne) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        fs::remove_all("assets");
        fs::create_directory("assets");
        kind.make("assets/settings.ini");
        const Settings s = load();
        EXPECT_EQ(printed,
                  "ERROR: Failed to load 'assets/settings.ini'. Using default values instead.\n");
        EXPECT_EQ(s.width, Settings().width);
    }
}

TEST_F(UnreadableSettings, ThePlayersFileIsRefusedAndAMenuSaveLeavesIt) {
    dir.write("assets/settings.ini", "[window]\nwidth = 1024\n");
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        fs::remove_all(userPath());
        kind.make(userPath());
        const fs::file_status before = fs::symlink_status(userPath());
        const Settings s = load();
        EXPECT_EQ(printed, "ERROR: Failed to load '" + userPath() +
                               "'. Using the shipped settings instead.\n");
        EXPECT_EQ(s.width, 1024);

        Settings changed = s;
        changed.width = 1280;
        std::string error;
        ::testing::internal::CaptureStdout();
        const bool saved = saveSettings(userPath(), changed, loadShippedSettings(), error);
        printed = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(saved);
        EXPECT_EQ(printed,
                  "Could not save the settings in '" + userPath() + "' (it cannot be read).\n");
        EXPECT_EQ(fs::symlink_status(userPath()).type(), before.type());
    }
}

}  // namespace
