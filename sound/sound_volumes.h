// The player's sound volumes: a master volume, one for the music and one for the effects (torch
// crackle, steps, jumps, landings), and a mute switch, laid over the volumes the game itself gives
// each engine. The music engine follows master x music, the torch and player engines master x
// effects; muted, every engine is silent and the volumes come back as they were when unmuted.
// The running game keeps its player's volumes in its state (app/play/game_state.h).
#pragma once

struct SoundVolumes {
    float master = 1.0f;  // 0 to 1
    float music = 1.0f;
    float effects = 1.0f;
    bool muted = false;
};

// The scales each engine gets from `volumes`.
float musicScale(const SoundVolumes& volumes);
float effectsScale(const SoundVolumes& volumes);

// Gives the three process-wide engines their scales from `volumes`, for playing and later sounds.
void applySoundVolumes(const SoundVolumes& volumes);
