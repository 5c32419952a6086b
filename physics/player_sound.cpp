#include "physics/player_sound.h"

#if __has_include("sound/sound_engine.h")
#include "sound/sound_engine.h"
#define UMBRA_HAVE_SOUND_ENGINE 1
#endif

namespace {

class EngineOutput : public PlayerSoundOutput {
public:
#ifdef UMBRA_HAVE_SOUND_ENGINE
    void setSoundVolume(float volume) override {
        playerSoundEngine.setSoundVolume(volume);
    }
    void playOnce(const std::string& file) override {
        playerSoundEngine.play2D(file);
    }
    bool isCurrentlyPlaying(const std::string& file) override {
        return playerSoundEngine.isCurrentlyPlaying(file);
    }
#else
    void setSoundVolume(float) override {}
    void playOnce(const std::string&) override {}
    bool isCurrentlyPlaying(const std::string&) override {
        return false;
    }
#endif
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
