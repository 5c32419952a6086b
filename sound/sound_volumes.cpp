/*
 * Reduces the player's volumes to one factor per engine; nothing is kept here, so a changed
 * setting needs another applySoundVolumes call.
 */
#include "sound/sound_volumes.h"

#include "sound/sound_engine.h"

float musicScale(const SoundVolumes& volumes) {
    return volumes.muted ? 0.0f : volumes.master * volumes.music;
}

// Master 0.5 with effects 0.4 gives 0.2; the product is not clamped here.
float effectsScale(const SoundVolumes& volumes) {
    return volumes.muted ? 0.0f : volumes.master * volumes.effects;
}

void applySoundVolumes(const SoundVolumes& volumes) {
    musicSoundEngine.setPlayerScale(musicScale(volumes));
    torchSoundEngine.setPlayerScale(effectsScale(volumes));
    playerSoundEngine.setPlayerScale(effectsScale(volumes));
}
