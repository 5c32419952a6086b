// Fuzz target of the settings loader: every input is read with loadSettings, exactly as at
// start-up, below a temporary working directory. The bytes before the first zero byte become
// "assets/settings.ini"; the bytes after it, when there is one, the player's own file, which lives
// in the target's own configuration folder (XDG_CONFIG_HOME points there), so no run reads the
// settings of whoever starts it. Both files were written, so neither may be reported unreadable,
// and whatever the files hold, the settings returned must follow every refusal rule: a window of
// 1 to 16384 pixels a side, a refresh rate of at least 1, a brightness from 0 to 4, a field of
// view from 0.01 to below pi, near above 0 and far above near, from 0.01 to 1000000 and at most
// 100000 times near, a sensitivity of 0.01 to 100 either way, all of them finite; every action on
// a key with a name, no command key, no two actions on one key; the process-wide brightness and
// key bindings are the returned ones; the level is one the settings can spell (a daily without a
// day); no console line holds a line break of the files. Then the
// settings are saved into the player's file and read again: when every line of the player's file is
// one inih reads as a line (below its line limit, no zero byte), they read back bit for bit.
#include "app/files/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "app/files/settings_writer.h"
#include "app/input/key_bindings.h"
#include "physics/player.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

std::string configHome;

// A fresh directory with an assets folder becomes the working directory, and a configuration
// folder of its own below it the player's, once.
bool enterScratchDirectory() {
    char pattern[] = "/tmp/umbra-fuzz-settings-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0 || mkdir("assets", 0755) != 0 ||
        mkdir("config", 0755) != 0 || mkdir("config/umbravault", 0755) != 0) {
        std::perror("scratch directory");
        std::abort();
    }
    configHome = std::string(pattern) + "/config";
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    setenv("XDG_DATA_HOME", (std::string(pattern) + "/data").c_str(), 1);
    return true;
}

const bool entered = enterScratchDirectory();

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

void check(bool condition, const char* what) {
    fuzz::expect(condition, "loadSettings", what);
}

bool finite(float v) {
    return std::isfinite(v);
}

// Settings as bytes, fields one by one (the struct has padding).
std::string bytesOf(const Settings& s) {
    std::string bytes;
    const auto add = [&bytes](const auto& field) {
        bytes.append(reinterpret_cast<const char*>(&field), sizeof field);
    };
    add(s.width);
    add(s.height);
    add(s.refresh_rate);
    add(s.fullscreen);
    add(s.brightness);
    add(s.vsync.has_value());
    add(s.vsync.value_or(false));
    add(s.fov);
    add(s.near);
    add(s.far);
    add(s.sensitivity);
    add(s.invert_y);
    add(s.antialiasing);
    add(s.render_scale);
    add(s.dynamic_resolution);
    add(s.target_fps);
    add(s.master_volume);
    add(s.music_volume);
    add(s.effects_volume);
    add(s.keys.keys);
    add(s.ghost);
    add(s.level.kind);
    add(s.level.seed);
    return bytes;
}

// inih reads lines of up to 199 bytes and stops a line at a zero byte; a file beyond that is not
// one a player writes, and the writer does not follow the reader there.
bool readsAsWritten(const std::uint8_t* data, std::size_t size) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) return false;
        length = data[i] == '\n' ? 0 : length + 1;
        if (length >= 199) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t shippedSize = zero != nullptr ? std::size_t(zero - data) : size;
    writeFile(settingsPath, data, shippedSize);
    const std::string userPath = userSettingsPath();
    check(userPath == configHome + "/umbravault/settings.ini", "not the target's own player file");
    if (zero != nullptr) {
        writeFile(userPath, zero + 1, size - shippedSize - 1);
    } else {
        std::remove(userPath.c_str());
    }

    std::ostringstream printed;
    std::streambuf* const console = std::cout.rdbuf(printed.rdbuf());
    const Settings s = loadSettings();
    std::cout.rdbuf(console);

    // Only a line of its own counts: a refused value is echoed in its line, and the file may
    // hold these very words (a value never holds a line break).
    const std::string lines = "\n" + printed.str();
    check(lines.find("\nERROR: Failed to load '") == std::string::npos,
          "an existing settings file reported as unreadable");
    for (size_t at = 0; (at = lines.find('\n', at + 1)) != std::string::npos;) {
        check(at + 1 == lines.size() || lines.compare(at + 1, 7, "ERROR: ") == 0,
              "a console line broken by a value's line break");
    }
    check(std::memcmp(&brightness, &s.brightness, sizeof brightness) == 0,
          "the process-wide brightness is not the returned one");

    check(s.width >= 1 && s.width <= 16384, "width outside 1 to 16384");
    check(s.height >= 1 && s.height <= 16384, "height outside 1 to 16384");
    check(s.refresh_rate >= 1, "refresh_rate below 1");
    check(finite(s.brightness) && s.brightness >= 0.0f && s.brightness <= 4.0f,
          "brightness outside 0 to 4 or not finite");
    check(finite(s.fov) && s.fov >= 0.01f && double(s.fov) < M_PI, "fov outside [0.01, pi)");
    check(finite(s.near) && s.near > 0.0f, "near not above 0");
    check(finite(s.far) && s.far > s.near, "far not above near");
    check(s.far >= 0.01f && s.far <= 1e6f, "far outside 0.01 to 1000000");
    check(double(s.far) <= double(s.near) * 1e5, "far more than 100000 times near");
    check(finite(s.sensitivity) && std::fabs(s.sensitivity) >= 0.01f &&
              std::fabs(s.sensitivity) <= 100.0f,
          "sensitivity outside 0.01 to 100 either way or not finite");
    check(player.keyBindings == s.keys, "the bindings in force are not the returned ones");
    check(parseLevelChoice(levelChoiceText(s.level)) == s.level &&
              (s.level.kind != LevelChoice::Kind::daily || s.level.seed == 0),
          "a level the settings cannot spell back");
    for (Action action : allActions) {
        const int key = s.keys.key(action);
        check(!keyName(key).empty(), "an action on a key without a name");
        check(!isCommandKey(key), "an action on a command key");
        check(s.keys.actionOf(key) == action, "two actions on one key");
    }

    const std::uint8_t* user = zero != nullptr ? zero + 1 : data + size;
    if (!readsAsWritten(user, std::size_t(data + size - user))) return 0;
    std::string error;
    std::cout.rdbuf(printed.rdbuf());
    const bool saved = saveSettings(userPath, s, loadShippedSettings(), error);
    const Settings back = loadSettings();
    std::cout.rdbuf(console);
    check(saved, "the player's file could not be saved");
    check(bytesOf(back) == bytesOf(s), "the saved file does not read back as saved");
    return 0;
}
