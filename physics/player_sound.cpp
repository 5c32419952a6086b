/*
 * Implements the player's three sound calls by forwarding each one unchanged to the shared player
 * sound engine, keeping no state.
 */
#include "physics/player_sound.h"

#include "sound/sound_engine.h"

void PlayerSoundEngineOutput::setSoundVolume(float volume) {
    playerSoundEngine.setSoundVolume(volume);
}

void PlayerSoundEngineOutput::playOnce(const std::string& file) {
    playerSoundEngine.play2D(file);
}

bool PlayerSoundEngineOutput::isCurrentlyPlaying(const std::string& file) {
    return playerSoundEngine.isCurrentlyPlaying(file);
}
