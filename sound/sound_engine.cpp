// The sound engines on OpenAL Soft. One shared system holds the device, the context, a pool of
// sources, the cache of decoded buffers and the background thread; each engine keeps its master
// volume, its listener and the list of its unfinished sounds.
//
// Every source is listener-relative. A 3D sound's position is turned into its engine's listener
// space here, so each engine has a listener of its own although the engines share one OpenAL
// context (whose listener stays at the origin); 2D sounds sit at the listener and do not
// attenuate. Distance attenuation is OpenAL's inverse-distance-clamped model with the sound's
// minimum distance as the reference distance: full volume within it, minDistance / distance
// beyond.
//
// Locking: `soundMutex` guards the system, every engine state and every Sound. Public calls take
// it; the background thread takes it to refill streams and to give finished sounds' sources back.
#include "sound/sound_engine.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "sound/sound_decoder.h"

SoundEngine torchSoundEngine;
SoundEngine playerSoundEngine;
SoundEngine musicSoundEngine;

struct SoundSystem;

namespace {

// Both are constant-initialised, so they are usable before and after every other static object.
std::mutex soundMutex;
SoundSystem* soundSystem = nullptr;

constexpr int streamBufferCount = 4;
constexpr float streamBufferSeconds = 0.25f;
constexpr auto updateInterval = std::chrono::milliseconds(20);

void closeSoundSystemAtExit();

}  // namespace

// A streamed file: its decoder and the buffers that cycle through the source's queue.
struct SoundStream {
    SoundDecoder decoder;
    ALuint buffers[streamBufferCount] = {};
    std::size_t framesPerBuffer = 0;
    bool ended = false;
    std::vector<int16_t> samples;

    ~SoundStream() { alDeleteBuffers(streamBufferCount, buffers); }

    // Decodes the next piece into `buffer`; false once the file has ended.
    bool fill(ALuint buffer, bool looped) {
        if (ended) return false;
        samples.clear();
        if (decoder.read(samples, framesPerBuffer, looped) == 0) {
            ended = true;
            return false;
        }
        const ALenum format = decoder.channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        alBufferData(buffer, format, samples.data(),
                     static_cast<ALsizei>(samples.size() * sizeof(int16_t)), decoder.sampleRate());
        return true;
    }
};

struct SoundEngineState {
    float volume = 1.0f;
    float streamingThreshold = 10.0f;
    glm::vec3 listenerPosition{0.0f};
    glm::vec3 listenerForward{0.0f, 0.0f, -1.0f};
    glm::vec3 listenerUp{0.0f, 1.0f, 0.0f};
    glm::vec3 listenerRight{1.0f, 0.0f, 0.0f};
    glm::vec3 listenerVelocity{0.0f};
    std::vector<std::shared_ptr<Sound>> sounds;  // every sound of this engine not yet finished

    // World position to OpenAL listener space (x right, y up, -z ahead).
    glm::vec3 toListener(const glm::vec3& world) const {
        const glm::vec3 d = world - listenerPosition;
        return {glm::dot(d, listenerRight), glm::dot(d, listenerUp), -glm::dot(d, listenerForward)};
    }
};

struct SoundSystem {
    enum class Status { unopened, open, unavailable, closed };

    Status status = Status::unopened;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<ALuint> freeSources;
    std::size_t sourceCount = 0;
    std::size_t maxSources = 256;
    std::map<std::string, ALuint> bufferCache;  // key: path plus "|mono" or "|native"
    std::set<std::string> reportedFiles;        // files whose failure was already printed
    std::vector<std::unique_ptr<SoundEngineState>> engines;
    std::thread worker;
    std::condition_variable wake;
    bool stopping = false;

    // Opens the device on first use. True while sound can be played.
    bool ensureOpen() {
        if (status == Status::unopened) open();
        return status == Status::open;
    }

    void open() {
        device = alcOpenDevice(nullptr);
        if (device != nullptr) {
            context = alcCreateContext(device, nullptr);
            if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
                if (context != nullptr) alcDestroyContext(context);
                alcCloseDevice(device);
                context = nullptr;
                device = nullptr;
            }
        }
        if (device == nullptr) {
            status = Status::unavailable;
            std::cout << "Sound: no audio device could be opened; the game continues without sound"
                      << std::endl;
            return;
        }
        ALCint mono = 0;
        ALCint stereo = 0;
        alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
        alcGetIntegerv(device, ALC_STEREO_SOURCES, 1, &stereo);
        if (mono + stereo > 0) maxSources = static_cast<std::size_t>(mono + stereo);
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        status = Status::open;
        stopping = false;
        worker = std::thread([this] { run(); });
        std::atexit(closeSoundSystemAtExit);
    }

    void run() {
        std::unique_lock<std::mutex> lock(soundMutex);
        while (!stopping) {
            update();
            wake.wait_for(lock, updateInterval);
        }
    }

    // Closes everything in the order OpenAL needs: sources before buffers, the context before the
    // device. Later calls on any engine are ignored.
    void close(std::unique_lock<std::mutex>& lock) {
        if (status != Status::open) return;
        stopping = true;
        lock.unlock();
        wake.notify_all();
        if (worker.joinable()) worker.join();
        lock.lock();
        for (auto& engine : engines) {
            for (auto& sound : engine->sounds) release(*sound);
            engine->sounds.clear();
        }
        if (!freeSources.empty()) {
            alDeleteSources(static_cast<ALsizei>(freeSources.size()), freeSources.data());
        }
        freeSources.clear();
        for (auto& entry : bufferCache) alDeleteBuffers(1, &entry.second);
        bufferCache.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        status = Status::closed;
    }

    // One line per file, the first time it cannot be played: the game asks for some files every
    // frame (steps), and the console must not fill up with the same line.
    void report(const std::string& file, const std::string& reason) {
        if (!reportedFiles.insert(file).second) return;
        std::cout << "Sound: cannot play \"" << file << "\": " << reason << std::endl;
    }

    // A source from the pool, reset to the defaults; 0 when every source is busy.
    ALuint acquireSource() {
        ALuint source = 0;
        if (freeSources.empty() && sourceCount < maxSources) {
            alGetError();
            alGenSources(1, &source);
            if (alGetError() == AL_NO_ERROR) {
                ++sourceCount;
                freeSources.push_back(source);
            }
        }
        if (freeSources.empty()) return 0;
        source = freeSources.back();
        freeSources.pop_back();
        // A stopped source stays stopped when it gets a new buffer; rewinding makes it initial,
        // so a sound started paused is not taken for one that has ended.
        alSourceRewind(source);
        alSourcef(source, AL_PITCH, 1.0f);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
        alSourcei(source, AL_LOOPING, AL_FALSE);
        return source;
    }

    // Stops a sound, gives its source back and marks it finished.
    void release(Sound& sound) {
        if (sound.source != 0) {
            alSourceStop(sound.source);
            alSourcei(sound.source, AL_BUFFER, 0);  // also empties a stream's queue
            freeSources.push_back(sound.source);
            sound.source = 0;
        }
        sound.stream.reset();
        sound.engine = nullptr;
        sound.finished = true;
    }

    // The decoded, cached buffer of a short file, or 0 when it could not be decoded.
    ALuint cachedBuffer(const std::string& file, bool mono) {
        const auto found = bufferCache.find(file + (mono ? "|mono" : "|native"));
        return found != bufferCache.end() ? found->second : 0;
    }

    ALuint makeBuffer(const std::string& file, bool mono, SoundDecoder& decoder) {
        const std::vector<int16_t> samples = decoder.readAll();
        if (samples.empty()) {
            report(file, "the file holds no audio");
            return 0;
        }
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, decoder.channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                     samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)),
                     decoder.sampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            report(file, "OpenAL did not accept its audio data");
            return 0;
        }
        bufferCache[file + (mono ? "|mono" : "|native")] = buffer;
        // A mono file is the same data either way.
        if (decoder.channels() == 1) bufferCache[file + "|mono"] = buffer;
        return buffer;
    }

    // Fills and queues a stream's first buffers; false when the file gave no audio at all.
    bool startStream(Sound& sound) {
        SoundStream& stream = *sound.stream;
        stream.framesPerBuffer = static_cast<std::size_t>(
            std::max(1024.0f, stream.decoder.sampleRate() * streamBufferSeconds));
        alGenBuffers(streamBufferCount, stream.buffers);
        int queued = 0;
        for (ALuint buffer : stream.buffers) {
            if (!stream.fill(buffer, sound.looped)) break;
            alSourceQueueBuffers(sound.source, 1, &buffer);
            ++queued;
        }
        return queued > 0;
    }

    // Refills a stream's played buffers; restarts the source if it ran dry while data remains.
    void refill(Sound& sound) {
        ALint processed = 0;
        alGetSourcei(sound.source, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(sound.source, 1, &buffer);
            if (sound.stream->fill(buffer, sound.looped)) {
                alSourceQueueBuffers(sound.source, 1, &buffer);
            }
        }
        ALint state = 0;
        ALint queued = 0;
        alGetSourcei(sound.source, AL_SOURCE_STATE, &state);
        alGetSourcei(sound.source, AL_BUFFERS_QUEUED, &queued);
        if (state == AL_STOPPED && queued > 0 && !sound.paused) alSourcePlay(sound.source);
    }

    bool hasEnded(const Sound& sound) const {
        ALint state = 0;
        alGetSourcei(sound.source, AL_SOURCE_STATE, &state);
        if (state != AL_STOPPED) return false;
        if (!sound.stream) return true;
        ALint queued = 0;
        alGetSourcei(sound.source, AL_BUFFERS_QUEUED, &queued);
        return queued == 0;  // a stream that only ran dry was restarted by refill()
    }

    // Refills streams and gives the sources of finished sounds back.
    void update() {
        if (status != Status::open) return;
        for (auto& engine : engines) {
            auto& sounds = engine->sounds;
            for (auto& sound : sounds) {
                if (sound->finished) continue;  // stopped through its handle
                if (sound->stream) refill(*sound);
                if (hasEnded(*sound)) release(*sound);
            }
            sounds.erase(std::remove_if(sounds.begin(), sounds.end(),
                                        [](const auto& sound) { return sound->finished; }),
                         sounds.end());
        }
    }

    void applyGain(const Sound& sound, const SoundEngineState& engine) {
        alSourcef(sound.source, AL_GAIN, std::max(0.0f, engine.volume * sound.volume));
    }

    void applyPlacement(const Sound& sound, const SoundEngineState& engine) {
        if (!sound.is3D) return;
        const glm::vec3 position = engine.toListener(sound.position);
        const glm::vec3 velocity =
            -engine.toListener(engine.listenerPosition + engine.listenerVelocity);
        alSource3f(sound.source, AL_POSITION, position.x, position.y, position.z);
        alSource3f(sound.source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
        alSourcef(sound.source, AL_ROLLOFF_FACTOR, 1.0f);
        alSourcef(sound.source, AL_REFERENCE_DISTANCE, sound.minDistance);
    }
};

namespace {

SoundSystem& sharedSystem() {
    if (soundSystem == nullptr) soundSystem = new SoundSystem();  // lives until the process ends
    return *soundSystem;
}

void closeSoundSystemAtExit() {
    std::unique_lock<std::mutex> lock(soundMutex);
    if (soundSystem != nullptr) soundSystem->close(lock);
}

}  // namespace

Sound::~Sound() = default;

void Sound::setMinDistance(float distance) {
    std::lock_guard<std::mutex> lock(soundMutex);
    if (!(distance > 0.0f)) return;  // also rejects NaN
    minDistance = distance;
    if (engine != nullptr && source != 0) sharedSystem().applyPlacement(*this, *engine);
}

float Sound::getMinDistance() const {
    std::lock_guard<std::mutex> lock(soundMutex);
    return minDistance;
}

void Sound::setPosition(const glm::vec3& newPosition) {
    std::lock_guard<std::mutex> lock(soundMutex);
    position = newPosition;
    if (engine != nullptr && source != 0) sharedSystem().applyPlacement(*this, *engine);
}

glm::vec3 Sound::getPosition() const {
    std::lock_guard<std::mutex> lock(soundMutex);
    return position;
}

void Sound::setVolume(float newVolume) {
    std::lock_guard<std::mutex> lock(soundMutex);
    volume = newVolume;
    if (engine != nullptr && source != 0) sharedSystem().applyGain(*this, *engine);
}

float Sound::getVolume() const {
    std::lock_guard<std::mutex> lock(soundMutex);
    return volume;
}

void Sound::setIsPaused(bool pause) {
    std::lock_guard<std::mutex> lock(soundMutex);
    if (finished || pause == paused) return;
    paused = pause;
    if (source == 0) return;
    if (paused) {
        alSourcePause(source);
    } else {
        alSourcePlay(source);
    }
}

bool Sound::getIsPaused() const {
    std::lock_guard<std::mutex> lock(soundMutex);
    return paused;
}

void Sound::stop() {
    std::lock_guard<std::mutex> lock(soundMutex);
    if (finished) return;
    sharedSystem().release(*this);
    // The engine drops its reference at its next update.
}

bool Sound::isFinished() const {
    std::lock_guard<std::mutex> lock(soundMutex);
    return finished;
}

SoundEngine::~SoundEngine() {
    std::lock_guard<std::mutex> lock(soundMutex);
    if (state == nullptr || soundSystem == nullptr) return;
    SoundSystem& sounds = *soundSystem;
    if (sounds.status == SoundSystem::Status::closed) return;  // process exit: all is released
    for (auto& sound : state->sounds) sounds.release(*sound);
    auto& engines = sounds.engines;
    engines.erase(std::remove_if(engines.begin(), engines.end(),
                                 [this](const auto& engine) { return engine.get() == state; }),
                  engines.end());
    state = nullptr;
}

SoundEngineState* SoundEngine::stateLocked() {
    if (state == nullptr) {
        auto& engines = sharedSystem().engines;
        engines.push_back(std::make_unique<SoundEngineState>());
        state = engines.back().get();
    }
    return state;
}

std::shared_ptr<Sound> SoundEngine::play2D(const std::string& file, bool looped, bool startPaused,
                                           bool track) {
    return play(file, false, glm::vec3(0.0f), looped, startPaused, track);
}

std::shared_ptr<Sound> SoundEngine::play3D(const std::string& file, const glm::vec3& position,
                                           bool looped, bool startPaused, bool track) {
    return play(file, true, position, looped, startPaused, track);
}

std::shared_ptr<Sound> SoundEngine::play(const std::string& file, bool is3D,
                                         const glm::vec3& position, bool looped, bool startPaused,
                                         bool track) {
    std::lock_guard<std::mutex> lock(soundMutex);
    SoundSystem& sounds = sharedSystem();
    if (!sounds.ensureOpen()) return nullptr;
    SoundEngineState& engine = *stateLocked();
    const bool mono = is3D;

    std::shared_ptr<Sound> sound(new Sound());
    sound->file = file;
    sound->is3D = is3D;
    sound->looped = looped;
    sound->paused = startPaused;
    sound->position = position;

    ALuint buffer = sounds.cachedBuffer(file, mono);
    if (buffer == 0) {
        auto stream = std::make_unique<SoundStream>();
        if (!stream->decoder.open(file, mono)) {
            sounds.report(file, stream->decoder.errorMessage());
            return nullptr;
        }
        if (stream->decoder.estimatedSeconds() > engine.streamingThreshold) {
            sound->stream = std::move(stream);
        } else {
            buffer = sounds.makeBuffer(file, mono, stream->decoder);
            if (buffer == 0) return nullptr;
        }
    }

    sound->source = sounds.acquireSource();
    if (sound->source == 0) {
        sounds.update();  // sounds that ended since the last update give their sources back
        sound->source = sounds.acquireSource();
    }
    if (sound->source == 0) {
        sounds.report(file, "every OpenAL source is busy");
        return nullptr;
    }

    if (sound->stream) {
        if (!sounds.startStream(*sound)) {
            sounds.report(file, "the file holds no audio");
            sounds.release(*sound);
            return nullptr;
        }
    } else {
        alSourcei(sound->source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(sound->source, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
    }
    sound->engine = &engine;
    sounds.applyGain(*sound, engine);
    sounds.applyPlacement(*sound, engine);
    if (!startPaused) alSourcePlay(sound->source);
    engine.sounds.push_back(sound);
    return track ? sound : nullptr;
}

bool SoundEngine::isCurrentlyPlaying(const std::string& file) {
    std::lock_guard<std::mutex> lock(soundMutex);
    if (state == nullptr) return false;
    sharedSystem().update();
    return std::any_of(state->sounds.begin(), state->sounds.end(),
                       [&](const auto& sound) { return !sound->finished && sound->file == file; });
}

void SoundEngine::setSoundVolume(float volume) {
    std::lock_guard<std::mutex> lock(soundMutex);
    SoundEngineState& engine = *stateLocked();
    engine.volume = volume;
    for (auto& sound : engine.sounds) {
        if (sound->source != 0) sharedSystem().applyGain(*sound, engine);
    }
}

float SoundEngine::getSoundVolume() {
    std::lock_guard<std::mutex> lock(soundMutex);
    return stateLocked()->volume;
}

void SoundEngine::setListenerPosition(const glm::vec3& position, const glm::vec3& lookDirection,
                                      const glm::vec3& velocity, const glm::vec3& up) {
    std::lock_guard<std::mutex> lock(soundMutex);
    SoundEngineState& engine = *stateLocked();
    engine.listenerPosition = position;
    engine.listenerVelocity = velocity;
    // A zero look direction keeps the previous orientation; an up vector along the look
    // direction is replaced by any perpendicular one.
    if (glm::length(lookDirection) > 1e-6f) {
        const glm::vec3 forward = glm::normalize(lookDirection);
        glm::vec3 right = glm::cross(forward, up);
        if (glm::length(right) < 1e-6f) {
            const glm::vec3 other = std::abs(forward.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f)
                                                               : glm::vec3(1.0f, 0.0f, 0.0f);
            right = glm::cross(forward, other);
        }
        right = glm::normalize(right);
        engine.listenerForward = forward;
        engine.listenerRight = right;
        engine.listenerUp = glm::cross(right, forward);
    }
    for (auto& sound : engine.sounds) {
        if (sound->source != 0) sharedSystem().applyPlacement(*sound, engine);
    }
}

void SoundEngine::setStreamingThreshold(float seconds) {
    std::lock_guard<std::mutex> lock(soundMutex);
    stateLocked()->streamingThreshold = seconds;
}

void SoundEngine::stopAllSounds() {
    std::lock_guard<std::mutex> lock(soundMutex);
    if (state == nullptr || soundSystem == nullptr) return;
    for (auto& sound : state->sounds) soundSystem->release(*sound);
    state->sounds.clear();
}
