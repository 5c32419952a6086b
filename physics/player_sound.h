// The calls the player makes on the player sound engine: its master volume, starting a file once
// as a 2D sound, and asking whether a file still plays. The game sends them to the process-wide
// player sound engine; a test gives the player its own output to see what the player asked for.
#pragma once

#include <string>

class PlayerSoundOutput {
public:
    virtual ~PlayerSoundOutput() = default;
    virtual void setSoundVolume(float volume) = 0;
    // Starts the file once: 2D, not looped, not paused, no handle kept.
    virtual void playOnce(const std::string& file) = 0;
    virtual bool isCurrentlyPlaying(const std::string& file) = 0;
};

// The process-wide player sound engine as the player's output.
class PlayerSoundEngineOutput : public PlayerSoundOutput {
public:
    void setSoundVolume(float volume) override;
    void playOnce(const std::string& file) override;
    bool isCurrentlyPlaying(const std::string& file) override;
};
