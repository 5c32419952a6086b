/*
 * Routes the player's sound calls through one process-wide pointer: while it is null they reach
 * the adapter around the player sound engine, otherwise the installed object, which must stay
 * alive until the pointer is replaced.
 */
#include "physics/player_sound.h"

#include "sound/sound_engine.h"

namespace {

class EngineOutput : public PlayerSoundOutput {
public:
    void setSoundVolume(float volume) override { playerSoundEngine.setSoundVolume(volume); }
    void playOnce(const std::string& file) override { playerSoundEngine.play2D(file); }
    bool isCurrentlyPlaying(const std::string& file) override {
        return playerSoundEngine.isCurrentlyPlaying(file);
    }
};

EngineOutput engineOutput;
PlayerSoundOutput* installedOutput = nullptr;

}  // namespace

PlayerSoundOutput& playerSoundOutput() {
    return installedOutput != nullptr ? *installedOutput : engineOutput;
}

void setPlayerSoundOutput(PlayerSoundOutput* output) {
    installedOutput = output;
}
