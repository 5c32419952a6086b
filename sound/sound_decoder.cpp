#include "sound/sound_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <string>

#include "io/read_limits.h"

namespace {

constexpr int maxSampleRate = 384000;
constexpr std::size_t readPieceFrames = 4096;

}  // namespace

SoundDecoder::~SoundDecoder() {
    close();
}

void SoundDecoder::close() {
    if (file != nullptr) sf_close(file);
    file = nullptr;
    source = ReadableFile();
}

bool SoundDecoder::open(const std::string& filePath, bool mono) {
    close();
    path = filePath;
    error.clear();
    // Opened here, not by libsndfile: its own open would wait on a pipe without a writer. The
    // descriptor stays this object's; libsndfile reads through it and leaves it open.
    source = ReadableFile::open(path, readLimit::sound);
    if (!source.isOpen()) {
        error = source.reason();
        return false;
    }
    SF_INFO info{};
    file = sf_open_fd(source.descriptor(), SFM_READ, &info, SF_FALSE);
    if (file == nullptr) {
        error = sf_strerror(nullptr);
        source = ReadableFile();
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        error = "no audio channels";
        close();
        return false;
    }
    // Buffer sizes follow the rate (a stream piece holds a quarter second), so a header with an
    // absurd rate would ask for gigabytes.
    if (info.samplerate > maxSampleRate) {
        error = "unsupported sample rate " + std::to_string(info.samplerate);
        close();
        return false;
    }
    fileChannels = info.channels;
    outputChannels = (mono || fileChannels > 2) ? 1 : fileChannels;
    rate = info.samplerate;
    headerFrames = info.frames;
    return true;
}

double SoundDecoder::estimatedSeconds() const {
    return rate > 0 ? static_cast<double>(headerFrames) / rate : 0.0;
}

bool SoundDecoder::rewind() {
    if (sf_seek(file, 0, SEEK_SET) == 0) return true;
    // Not every decoder can seek; reading the file again from the start always works.
    const bool mono = outputChannels == 1 && fileChannels > 1;
    const std::string again = path;
    return open(again, mono);
}

std::size_t SoundDecoder::read(std::vector<int16_t>& samples, std::size_t maxFrames, bool looped) {
    if (file == nullptr) return 0;
    std::size_t total = 0;
    bool rewoundWithoutData = false;
    while (total < maxFrames) {
        // In pieces, so the scratch buffer stays small however many frames or channels there are.
        const std::size_t want = std::min(maxFrames - total, readPieceFrames);
        scratch.resize(want * fileChannels);
        const sf_count_t got = sf_readf_short(file, scratch.data(), static_cast<sf_count_t>(want));
        if (got <= 0) {
            // A file that yields nothing right after a rewind is empty: stop instead of spinning.
            if (!looped || rewoundWithoutData || !rewind()) break;
            rewoundWithoutData = true;
            continue;
        }
        rewoundWithoutData = false;
        const std::size_t frames = static_cast<std::size_t>(got);
        if (outputChannels == fileChannels) {
            samples.insert(samples.end(), scratch.begin(), scratch.begin() + frames * fileChannels);
        } else {
            for (std::size_t frame = 0; frame < frames; ++frame) {
                int sum = 0;
                for (int channel = 0; channel < fileChannels; ++channel) {
                    sum += scratch[frame * fileChannels + channel];
                }
                samples.push_back(static_cast<int16_t>(sum / fileChannels));
            }
        }
        total += frames;
    }
    return total;
}

std::vector<int16_t> SoundDecoder::readAll() {
    std::vector<int16_t> samples;
    const std::size_t chunk = static_cast<std::size_t>(std::max(rate, 4096));
    while (read(samples, chunk, false) > 0) {
    }
    return samples;
}
