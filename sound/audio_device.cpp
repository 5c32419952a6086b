// The shared OpenAL device: opening and closing, the source pool, the buffer cache, the streams
// and the background thread.
#include "sound/audio_device.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>

// The worker holds this through each update and gives it up only while it waits, so sound lists
// and sources change between passes.
std::mutex soundMutex;

namespace {

AudioDevice* sharedDevice = nullptr;

// At 44100 Hz this makes 11025 frames a buffer. One buffer outlasts twelve update intervals, so a
// late pass rarely leaves a stream dry.
constexpr float streamBufferSeconds = 0.25f;
constexpr auto updateInterval = std::chrono::milliseconds(20);

// The shared device is never deleted, so this exit handler is what joins the worker and frees the
// OpenAL objects.
void closeAudioDeviceAtExit() {
    std::unique_lock<std::mutex> lock(soundMutex);
    if (sharedDevice != nullptr) sharedDevice->close(lock);
}

}  // namespace

AudioDevice& audioDevice() {
    if (sharedDevice == nullptr) sharedDevice = new AudioDevice();  // lives until the process ends
    return *sharedDevice;
}

SoundStream::~SoundStream() {
    // OpenAL refuses to delete a buffer still attached to a source, so release() empties the
    // source's queue before it destroys the stream.
    alDeleteBuffers(streamBufferCount, buffers);
}

// Returns false once the decoder yields no frames; `ended` latches that, so later calls leave the
// decoder and the buffer alone.
bool SoundStream::fill(ALuint buffer, bool looped) {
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

// OpenAL's default listener looks down negative z, hence the negated forward part: a point 3 units
// straight ahead becomes (0, 0, -3). Sources are listener-relative, so the result can be used as
// their position.
glm::vec3 SoundEngineState::toListener(const glm::vec3& world) const {
    const glm::vec3 d = world - listenerPosition;
    return {glm::dot(d, listenerRight), glm::dot(d, listenerUp), -glm::dot(d, listenerForward)};
}

// Opening is tried once: after a failure or a close the status is no longer `unopened`, and this
// keeps returning false.
bool AudioDevice::ensureOpen() {
    if (status == Status::unopened) open();
    return status == Status::open;
}

void AudioDevice::open() {
    device = alcOpenDevice(nullptr);
    if (device != nullptr) {
        context = alcCreateContext(device, nullptr);
        // Either context failure is undone completely, leaving a null `device` as the single sign
        // of failure tested below.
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
    // If the driver reports no counts, `maxSources` keeps its earlier value.
    if (mono + stereo > 0) maxSources = static_cast<std::size_t>(mono + stereo);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    status = Status::open;
    // Status and flag are set before the thread starts, because run() ends on `stopping` and
    // update() does nothing unless the status is `open`.
    stopping = false;
    worker = std::thread([this] { run(); });
    std::atexit(closeAudioDeviceAtExit);
}

void AudioDevice::run() {
    std::unique_lock<std::mutex> lock(soundMutex);
    while (!stopping) {
        update();
        // Waiting releases the mutex. An early or spurious wake merely brings the next update
        // forward.
        wake.wait_for(lock, updateInterval);
    }
}

// The caller must hold `lock`, and holds it again on return, though it is released in between.
// Teardown runs from users to owners: worker, sounds, sources, buffers, context, device.
void AudioDevice::close(std::unique_lock<std::mutex>& lock) {
    if (status != Status::open) return;
    stopping = true;
    // The worker must retake the mutex to leave its wait, so joining it with the lock held would
    // deadlock.
    lock.unlock();
    wake.notify_all();
    if (worker.joinable()) worker.join();
    lock.lock();
    for (auto& engine : engines) {
        // Each release puts the sound's source back in `freeSources`, so the deletion below covers
        // those still playing too.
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

// A file is reported once, even if it later fails for another reason.
void AudioDevice::report(const std::string& file, const std::string& reason) {
    if (!reportedFiles.insert(file).second) return;
    std::cout << "Sound: cannot play \"" << file << "\": " << reason << std::endl;
}

// Sources are created on demand up to `maxSources` and reused afterwards. Returns 0 when all are
// taken or the driver refuses another.
ALuint AudioDevice::acquireSource() {
    ALuint source = 0;
    if (freeSources.empty() && sourceCount < maxSources) {
        // Clears any older error, so the check below judges only this generation.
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
    // A reused source still carries its last sound's settings. These defaults place it at the
    // listener with no distance fading; applyPlacement() overrides them for 3D sounds.
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    return source;
}

// Can be called twice, since the source goes back to the pool only while nonzero. The sound stays
// in its engine's list until update() erases it, so callers may release while iterating.
void AudioDevice::release(Sound& sound) {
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

// Returns 0 for a miss, which is never a real buffer's name. The suffix keeps the mono and native
// forms of one file apart.
ALuint AudioDevice::cachedBuffer(const std::string& file, bool mono) {
    const auto found = bufferCache.find(file + (mono ? "|mono" : "|native"));
    return found != bufferCache.end() ? found->second : 0;
}

// Decodes the whole file into one buffer and caches it. Failures are not cached, so a later
// request decodes the file again.
ALuint AudioDevice::makeBuffer(const std::string& file, bool mono, SoundDecoder& decoder) {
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

// Queues the first buffers without starting playback. A short file may fill only some of them; the
// rest stay with the stream and are deleted with it. False means that no audio was decoded.
bool AudioDevice::startStream(Sound& sound) {
    SoundStream& stream = *sound.stream;
    // The floor matters at low rates: 2000 Hz would give 500 frames, raised to 1024.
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

// Moves played buffers back to the end of the queue with new audio. At the end of the data they
// stay unqueued, so the queue shrinks to zero, which hasEnded() looks for.
void AudioDevice::refill(Sound& sound) {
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
    // A source that played its whole queue before this pass has stopped by itself; newly queued
    // data does not restart it.
    if (state == AL_STOPPED && queued > 0 && !sound.paused) alSourcePlay(sound.source);
}

// Initial, playing and paused sources have not ended. A stream must also have an empty queue, so
// refill() has to run first.
bool AudioDevice::hasEnded(const Sound& sound) const {
    ALint state = 0;
    alGetSourcei(sound.source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) return false;
    if (!sound.stream) return true;
    ALint queued = 0;
    alGetSourcei(sound.source, AL_BUFFERS_QUEUED, &queued);
    return queued == 0;  // a stream that only ran dry was restarted by refill()
}

void AudioDevice::update() {
    if (status != Status::open) return;
    for (auto& engine : engines) {
        auto& sounds = engine->sounds;
        for (auto& sound : sounds) {
            // Its source is already 0, so it must not be queried; the erase below removes it.
            if (sound->finished) continue;  // stopped through its handle
            if (sound->stream) refill(*sound);
            if (hasEnded(*sound)) release(*sound);
        }
        sounds.erase(std::remove_if(sounds.begin(), sounds.end(),
                                    [](const auto& sound) { return sound->finished; }),
                     sounds.end());
    }
}

// Multiplies the three volumes, so 0.5, 0.8 and 0.5 give 0.2. OpenAL rejects negative gains, hence
// the floor.
void AudioDevice::applyGain(const Sound& sound, const SoundEngineState& engine) {
    alSourcef(sound.source, AL_GAIN,
              std::max(0.0f, engine.playerScale * engine.volume * sound.volume));
}

void AudioDevice::applyPlacement(const Sound& sound, const SoundEngineState& engine) {
    if (!sound.is3D) return;
    const glm::vec3 position = engine.toListener(sound.position);
    // Adding the listener's position cancels the subtraction in toListener(), leaving the velocity
    // merely rotated. It is negated because OpenAL's listener stands still: moving forward at 5
    // gives a source (0, 0, 5), towards the listener.
    const glm::vec3 velocity =
        -engine.toListener(engine.listenerPosition + engine.listenerVelocity);
    alSource3f(sound.source, AL_POSITION, position.x, position.y, position.z);
    alSource3f(sound.source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    alSourcef(sound.source, AL_ROLLOFF_FACTOR, 1.0f);
    // Full volume holds up to this distance, then falls inversely: with 2, a sound 8 units away
    // plays at a quarter.
    alSourcef(sound.source, AL_REFERENCE_DISTANCE, sound.minDistance);
}
