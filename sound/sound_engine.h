// The game's sound layer: three process-wide engines (torch, player, music) that play WAV and MP3
// files as 2D (listener-relative) or positional 3D sounds, each with its own master volume and
// listener. Mixing and 3D placement are done by OpenAL Soft, decoding by libsndfile.
//
// All engines share one OpenAL device and context, opened lazily by the first play call (so a
// test can choose the output through ALSOFT_CONF before that). If no device can be opened, one
// line is printed and every later call is ignored: the game goes on silently. Short files are
// decoded once and cached by path; long files (music) stream from a small queue of buffers that a
// background thread refills. That thread also gives the sources of finished sounds back, so
// fire-and-forget playback never runs out of sources.
//
// Every call is meant for the game's main thread; the background thread shares the engine state
// with it under one lock.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

struct SoundStream;
struct SoundEngineState;

// Handle to one playing sound, returned by play2D/play3D when a handle is asked for. Dropping the
// handle does not stop the sound. Once the sound has finished (or was stopped) every setter is
// ignored and isFinished() is true.
class Sound {
public:
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Distance within which a 3D sound plays at full volume; beyond it the volume falls as
    // minDistance / distance. Ignored for 2D sounds. Default 1.
    void setMinDistance(float distance);
    float getMinDistance() const;
    // World position of a 3D sound; ignored for 2D sounds.
    void setPosition(const glm::vec3& position);
    glm::vec3 getPosition() const;
    // This sound's own volume (1 = as recorded), multiplied by its engine's master volume.
    void setVolume(float volume);
    float getVolume() const;
    void setIsPaused(bool paused);
    bool getIsPaused() const;
    // Ends the sound at once and gives its source back.
    void stop();
    bool isFinished() const;
    const std::string& getFileName() const { return file; }

private:
    friend class SoundEngine;
    friend class AudioDevice;
    Sound() = default;

    SoundEngineState* engine = nullptr;  // null once finished
    std::string file;
    unsigned int source = 0;              // OpenAL source while playing
    std::unique_ptr<SoundStream> stream;  // set for a streamed file
    bool is3D = false;
    bool looped = false;
    bool paused = false;
    bool finished = false;
    glm::vec3 position{0.0f};
    float minDistance = 1.0f;
    float volume = 1.0f;
};

class SoundEngine {
public:
    constexpr SoundEngine() = default;
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // Start a file as a 2D sound (not placed, not attenuated). Returns the handle only when
    // `track` is true and the sound started; otherwise null.
    std::shared_ptr<Sound> play2D(const std::string& file, bool looped = false,
                                  bool startPaused = false, bool track = false);
    // Start a file as a positional sound at a world position; a stereo file is mixed down to mono.
    std::shared_ptr<Sound> play3D(const std::string& file, const glm::vec3& position,
                                  bool looped = false, bool startPaused = false,
                                  bool track = false);
    // True while a sound of this engine started from `file` has not finished (paused counts).
    bool isCurrentlyPlaying(const std::string& file);
    // Master volume of this engine, applied to its sounds now and later (1 = unchanged).
    void setSoundVolume(float volume);
    float getSoundVolume();
    // The player's volume for this engine (sound/sound_volumes.h), multiplied with the master
    // volume the game sets, applied to its sounds now and later. 1 = as the game sets them.
    void setPlayerScale(float scale);
    // Places this engine's listener; its 3D sounds are heard relative to it. The default listener
    // stands at the origin looking along -z with +y up.
    void setListenerPosition(const glm::vec3& position, const glm::vec3& lookDirection,
                             const glm::vec3& velocity = glm::vec3(0.0f),
                             const glm::vec3& up = glm::vec3(0.0f, 1.0f, 0.0f));
    // Files whose decoded length is above this many seconds are streamed instead of decoded
    // whole and cached. Default 10.
    void setStreamingThreshold(float seconds);
    // Stops every sound of this engine.
    void stopAllSounds();

private:
    std::shared_ptr<Sound> play(const std::string& file, bool is3D, const glm::vec3& position,
                                bool looped, bool startPaused, bool track);
    SoundEngineState* stateLocked();
    // Every playing sound of the engine takes the engine's volumes again (lock held).
    static void reapplyGainsLocked(SoundEngineState& engine);

    SoundEngineState* state = nullptr;  // made on first use, owned by the audio device
};

// Process-wide engines. They are constant-initialised (no constructor code runs), so they can be
// used from any other static initialiser.
extern SoundEngine torchSoundEngine;
extern SoundEngine playerSoundEngine;
extern SoundEngine musicSoundEngine;
