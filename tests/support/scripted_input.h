// Test stand-ins for the two seams of the player: keys held by the script, and a player sound
// output that records what the player asked for and plays a file for as long as the test says,
// the player's output while it lives.
#pragma once

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "physics/key_state.h"
#include "physics/player.h"
#include "physics/player_sound.h"

namespace test {

class ScriptedKeys : public KeyState {
public:
    bool isKeyDown(int key) const override { return down.count(key) != 0; }
    glm::ivec2 cursorPosition() const override { return cursor; }
    std::optional<glm::vec2> walkDirection() const override { return walk; }
    std::set<int> down;
    glm::ivec2 cursor{0, 0};
    std::optional<glm::vec2> walk;  // a stick's walk direction: x right, y back
};

class RecordingSounds : public PlayerSoundOutput {
public:
    RecordingSounds() { player.soundOutput = this; }
    ~RecordingSounds() override { player.soundOutput = nullptr; }

    void setSoundVolume(float v) override { volume = v; }
    void playOnce(const std::string& file) override {
        played.push_back(file);
        playing.insert(file);
    }
    bool isCurrentlyPlaying(const std::string& file) override { return playing.count(file) != 0; }

    int count(const std::string& file) const {
        return static_cast<int>(std::count(played.begin(), played.end(), file));
    }

    float volume = -1.0f;
    std::vector<std::string> played;
    std::set<std::string> playing;  // a file stays playing until the test removes it
};

}  // namespace test
