// The engine calls: playing a file on an engine, the handle's setters, each engine's master
// volume and listener. The OpenAL device, its sources, buffers and streams are the shared audio
// device's (audio_device.h); every call here takes `soundMutex` first.
#include "sound/sound_engine.h"

#include <algorithm>
#include <cmath>

#include "sound/audio_device.h"

SoundEngine torchSoundEngine;
SoundEngine playerSoundEngine;
SoundEngine musicSoundEngine;

// Defaulted here rather than in the header because destroying the stream pointer needs the full
// SoundStream type, which the header only declares.
Sound::~Sound() = default;

void Sound::setMinDistance(float distance) {
    std::lock_guard<std::mutex> lock(soundMutex);
    if (!(distance > 0.0f)) return;  // also rejects NaN
    minDistance = distance;
    // The value is stored even when no source is attached. A playing sound needs its placement
    // applied again, because this distance is the reference of its attenuation model.
    if (engine != nullptr && source != 0) audioDevice().applyPlacement(*this, *engine);
}

float Sound::getMinDistance() const {
    std::lock_guard<std::mutex> lock(soundMutex);
    return minDistance;
}

void Sound::setPosition(const glm::vec3& newPosition) {
    std::lock_guard<std::mutex> lock(soundMutex);
    position = newPosition;
    if (engine != nullptr && source != 0) audioDevice().applyPlacement(*this, *engine);
}

glm::vec3 Sound::getPosition() const {
    std::lock_guard<std::mutex> lock(soundMutex);
    return position;
}

void Sound::setVolume(float newVolume) {
    std::lock_guard<std::mutex> lock(soundMutex);
    volume = newVolume;
    if (engine != nullptr && source != 0) audioDevice().applyGain(*this, *engine);
}

float Sound::getVolume() const {
    std::lock_guard<std::mutex> lock(soundMutex);
    return volume;
}

void Sound::setIsPaused(bool pause) {
    std::lock_guard<std::mutex> lock(soundMutex);
    // An unchanged state must return early: alSourcePlay on a source that is already playing would
    // restart it from the beginning.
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
    audioDevice().release(*this);
    // The engine drops its reference at its next update.
}

bool Sound::isFinished() const {
    std::lock_guard<std::mutex> lock(soundMutex);
    return finished;
}

SoundEngine::~SoundEngine() {
    std::lock_guard<std::mutex> lock(soundMutex);
    // An engine that was never used has no state, so its destructor leaves the device alone.
    if (state == nullptr) return;
    AudioDevice& sounds = audioDevice();
    if (sounds.status == AudioDevice::Status::closed) return;  // process exit: all is released
    // Sounds are released before the state is erased below: each holds a raw pointer to it, and a
    // caller's handle can outlive the engine.
    for (auto& sound : state->sounds) sounds.release(*sound);
    auto& engines = sounds.engines;
    engines.erase(std::remove_if(engines.begin(), engines.end(),
                                 [this](const auto& engine) { return engine.get() == state; }),
                  engines.end());
    state = nullptr;
}

// Expects `soundMutex` to be held already. The mutex is not recursive, so locking again here would
// deadlock.
SoundEngineState* SoundEngine::stateLocked() {
    if (state == nullptr) {
        auto& engines = audioDevice().engines;
        engines.push_back(std::make_unique<SoundEngineState>());
        // The raw pointer stays valid when the vector grows, because each state sits in its own
        // allocation.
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

// Finds the audio first (cached buffer, stream or newly decoded buffer), then a source, then sets
// gain and placement before starting. Failure at any step returns null, the same answer an
// untracked success gives.
std::shared_ptr<Sound> SoundEngine::play(const std::string& file, bool is3D,
                                         const glm::vec3& position, bool looped, bool startPaused,
                                         bool track) {
    std::lock_guard<std::mutex> lock(soundMutex);
    AudioDevice& sounds = audioDevice();
    if (!sounds.ensureOpen()) return nullptr;
    SoundEngineState& engine = *stateLocked();
    // Part of the cache lookup, so a file played both in 2D and in 3D gets a separate buffer for
    // each form.
    const bool mono = is3D;

    std::shared_ptr<Sound> sound(new Sound());
    sound->file = file;
    sound->is3D = is3D;
    sound->looped = looped;
    sound->paused = startPaused;
    sound->position = position;

    // A cached file skips both the decoder and the length test, so a threshold lowered later does
    // not turn it into a stream.
    ALuint buffer = sounds.cachedBuffer(file, mono);
    if (buffer == 0) {
        auto stream = std::make_unique<SoundStream>();
        if (!stream->decoder.open(file, mono)) {
            sounds.report(file, stream->decoder.errorMessage());
            return nullptr;
        }
        // The comparison is strict: at the default of 10, a header giving 441000 frames at 44100
        // Hz (10 s) is decoded whole, while 485100 frames (11 s) are streamed.
        if (stream->decoder.estimatedSeconds() > engine.streamingThreshold) {
            sound->stream = std::move(stream);
        } else {
            buffer = sounds.makeBuffer(file, mono, stream->decoder);
            // makeBuffer has already reported the failure.
            if (buffer == 0) return nullptr;
        }
    }

    // Taken only once the audio is known to open, so the earlier returns have no source to give
    // back.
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
        // Looping by the source suits one whole buffer; a streamed sound wraps in its decoder
        // instead.
        alSourcei(sound->source, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
    }
    sound->engine = &engine;
    sounds.applyGain(*sound, engine);
    sounds.applyPlacement(*sound, engine);
    if (!startPaused) alSourcePlay(sound->source);
    // This reference keeps an untracked sound alive after the call returns null, and lets later
    // volume and listener changes reach it.
    engine.sounds.push_back(sound);
    return track ? sound : nullptr;
}

bool SoundEngine::isCurrentlyPlaying(const std::string& file) {
    std::lock_guard<std::mutex> lock(soundMutex);
    if (state == nullptr) return false;
    // Brings the finished flags up to date first, so a sound that has just ended is not counted.
    audioDevice().update();
    return std::any_of(state->sounds.begin(), state->sounds.end(),
                       [&](const auto& sound) { return !sound->finished && sound->file == file; });
}

void SoundEngine::reapplyGainsLocked(SoundEngineState& engine) {
    for (auto& sound : engine.sounds) {
        if (sound->source != 0) audioDevice().applyGain(*sound, engine);
    }
}

void SoundEngine::setSoundVolume(float volume) {
    std::lock_guard<std::mutex> lock(soundMutex);
    // Works before any sound was played: the state is created to hold the value, and the device is
    // not opened for it.
    SoundEngineState& engine = *stateLocked();
    engine.volume = volume;
    reapplyGainsLocked(engine);
}

void SoundEngine::setPlayerScale(float scale) {
    std::lock_guard<std::mutex> lock(soundMutex);
    SoundEngineState& engine = *stateLocked();
    // Kept apart from the master volume so neither overwrites the other: master 0.5, scale 0.8 and
    // a sound's own 0.5 give a gain of 0.2.
    engine.playerScale = scale;
    reapplyGainsLocked(engine);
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
        // The operand order gives a right-handed frame: forward (0, 0, -1) with up (0, 1, 0) gives
        // right (1, 0, 0).
        glm::vec3 right = glm::cross(forward, up);
        if (glm::length(right) < 1e-6f) {
            // Picks an axis well away from the look direction. Looking straight up, y is 1, so the
            // x axis is used and right becomes (0, 0, -1).
            const glm::vec3 other = std::abs(forward.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f)
                                                               : glm::vec3(1.0f, 0.0f, 0.0f);
            right = glm::cross(forward, other);
        }
        right = glm::normalize(right);
        engine.listenerForward = forward;
        engine.listenerRight = right;
        // Computed again rather than copied from `up`, which may be tilted or not of unit length;
        // the three axes stay perpendicular unit vectors.
        engine.listenerUp = glm::cross(right, forward);
    }
    // Sources hold positions relative to the listener, so even sounds that stand still must be
    // placed again when it moves or turns.
    for (auto& sound : engine.sounds) {
        if (sound->source != 0) audioDevice().applyPlacement(*sound, engine);
    }
}

void SoundEngine::setStreamingThreshold(float seconds) {
    std::lock_guard<std::mutex> lock(soundMutex);
    stateLocked()->streamingThreshold = seconds;
}

void SoundEngine::stopAllSounds() {
    std::lock_guard<std::mutex> lock(soundMutex);
    if (state == nullptr) return;
    for (auto& sound : state->sounds) audioDevice().release(*sound);
    // The list is cleared after the loop has finished walking it; handles still held by callers
    // remain usable and report finished.
    state->sounds.clear();
}
