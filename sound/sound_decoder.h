// Reads WAV, MP3 and the other formats libsndfile knows as interleaved 16-bit samples, ready for
// an OpenAL buffer. A file with more channels than wanted is mixed down (every channel averaged);
// OpenAL places only mono data in 3D, and it plays nothing wider than stereo, so the output is
// always mono or stereo.
//
// Compressed files are read until the decoder returns nothing: their header frame count is only
// an estimate (MP3), so it is used for decisions (stream or not) but never to size a read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/readable_file.h"

typedef struct sf_private_tag SNDFILE;

class SoundDecoder {
public:
    SoundDecoder() = default;
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // Opens a file; with `mono` set, every channel is mixed into one. On failure (also for a
    // sample rate above 384 kHz, and for a file that is not a regular file or larger than a
    // sound may be: io/read_limits.h) returns false and errorMessage() says why.
    bool open(const std::string& path, bool mono);
    bool isOpen() const { return file != nullptr; }
    const std::string& errorMessage() const { return error; }

    int channels() const { return outputChannels; }  // 1 or 2
    int sampleRate() const { return rate; }
    // Length from the file header; an estimate for compressed files.
    double estimatedSeconds() const;

    // Appends up to `maxFrames` frames to `samples` (interleaved) and returns how many it read.
    // With `looped` set, the end of the file wraps to its start. 0 means the file has ended (or a
    // looped file holds no audio at all).
    std::size_t read(std::vector<int16_t>& samples, std::size_t maxFrames, bool looped);
    // Reads everything that is left.
    std::vector<int16_t> readAll();

private:
    bool rewind();
    void close();

    ReadableFile source;  // the file libsndfile reads through
    SNDFILE* file = nullptr;
    std::string path;
    std::string error;
    int fileChannels = 0;
    int outputChannels = 0;
    int rate = 0;
    long long headerFrames = 0;
    std::vector<int16_t> scratch;
};
