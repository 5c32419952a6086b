// The OpenAL side shared by the three sound engines: the device and its context, opened on first
// use; a pool of sources; the cache of decoded short files; the streams of long files; and the
// background thread that refills streams and gives the sources of finished sounds back, so
// fire-and-forget playback never runs out of sources. Only the engine calls (sound_engine.cpp)
// use it.
//
// Every source is listener-relative. A 3D sound's position is turned into its engine's listener
// space here, so each engine has a listener of its own although the engines share one OpenAL
// context (whose listener stays at the origin); 2D sounds sit at the listener and do not
// attenuate. Distance attenuation is OpenAL's inverse-distance-clamped model with the sound's
// minimum distance as the reference distance: full volume within it, minDistance / distance
// beyond.
//
// Locking: `soundMutex` guards the device, every engine state and every Sound. Every call here
// expects it held; the background thread takes it to refill streams and to give finished
// sounds' sources back.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <condition_variable>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sound/sound_decoder.h"
#include "sound/sound_engine.h"

// Constant-initialised, so it is usable before and after every other static object.
extern std::mutex soundMutex;

constexpr int streamBufferCount = 4;

// A streamed file: its decoder and the buffers that cycle through the source's queue.
struct SoundStream {
    SoundDecoder decoder;
    ALuint buffers[streamBufferCount] = {};
    std::size_t framesPerBuffer = 0;
    bool ended = false;
    std::vector<int16_t> samples;

    ~SoundStream();
    // Decodes the next piece into `buffer`; false once the file has ended.
    bool fill(ALuint buffer, bool looped);
};

// What one engine keeps: its master volume, its listener and its unfinished sounds.
struct SoundEngineState {
    float volume = 1.0f;
    float playerScale = 1.0f;  // the player's volume setting, on top of the game's own volume
    float streamingThreshold = 10.0f;
    glm::vec3 listenerPosition{0.0f};
    glm::vec3 listenerForward{0.0f, 0.0f, -1.0f};
    glm::vec3 listenerUp{0.0f, 1.0f, 0.0f};
    glm::vec3 listenerRight{1.0f, 0.0f, 0.0f};
    glm::vec3 listenerVelocity{0.0f};
    std::vector<std::shared_ptr<Sound>> sounds;  // every sound of this engine not yet finished

    // World position to OpenAL listener space (x right, y up, -z ahead).
    glm::vec3 toListener(const glm::vec3& world) const;
};

class AudioDevice {
public:
    enum class Status { unopened, open, unavailable, closed };

    // Opens the device on first use. True while sound can be played. A device that cannot be
    // opened is reported once; every later call then answers false.
    bool ensureOpen();
    // Closes everything in the order OpenAL needs: the thread, sources before buffers, the
    // context before the device. Later calls on any engine are ignored.
    void close(std::unique_lock<std::mutex>& lock);

    // One line per file, the first time it cannot be played: the game asks for some files every
    // frame (steps), and the console must not fill up with the same line.
    void report(const std::string& file, const std::string& reason);

    // A source from the pool, reset to the defaults; 0 when every source is busy.
    ALuint acquireSource();
    // Stops a sound, gives its source back and marks it finished.
    void release(Sound& sound);

    // The decoded, cached buffer of a short file, or 0 when it is not cached.
    ALuint cachedBuffer(const std::string& file, bool mono);
    // Decodes a short file whole into a new cached buffer; 0 (reported) when it gives no audio.
    ALuint makeBuffer(const std::string& file, bool mono, SoundDecoder& decoder);
    // Fills and queues a stream's first buffers; false when the file gave no audio at all.
    bool startStream(Sound& sound);

    // Refills streams and gives the sources of finished sounds back.
    void update();

    // The player's scale times the engine's master volume times the sound's own.
    void applyGain(const Sound& sound, const SoundEngineState& engine);
    // A 3D sound's place and velocity in the engine's listener space, and its distance model.
    void applyPlacement(const Sound& sound, const SoundEngineState& engine);

    Status status = Status::unopened;
    std::vector<std::unique_ptr<SoundEngineState>> engines;

private:
    void open();
    // The background thread: updates every few milliseconds until the device closes.
    void run();
    // Refills a stream's played buffers; restarts the source if it ran dry while data remains.
    void refill(Sound& sound);
    bool hasEnded(const Sound& sound) const;

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<ALuint> freeSources;
    std::size_t sourceCount = 0;
    std::size_t maxSources = 256;
    std::map<std::string, ALuint> bufferCache;  // key: path plus "|mono" or "|native"
    std::set<std::string> reportedFiles;        // files whose failure was already printed
    std::thread worker;
    std::condition_variable wake;
    bool stopping = false;
};

// The one device of the process, made on first use; it lives until the process ends, and is
// closed at exit once it was opened. Call with `soundMutex` held.
AudioDevice& audioDevice();
