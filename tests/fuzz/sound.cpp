// Fuzz target of the sound decoder: every input is written to a file and decoded with
// SoundDecoder the two ways the sound engine uses it: as a short sound, read whole (readAll), and
// as a looped stream, read in pieces that wrap at the end of the file. Each way runs for 2D
// (channels kept) and for 3D (mixed to mono). libsndfile picks the format from the bytes, so WAV,
// MP3 and every other format it knows are all reached. Beyond the sanitizers' checks, the decoder
// must keep its promise: one or two output channels, a rate OpenAL takes, whole frames only.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sound/sound_decoder.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

const fuzz::InputFile input("sound");

void check(bool condition, const char* what) {
    fuzz::expect(condition, "SoundDecoder", what);
}

// A looped stream is read until this many frames have come (a few wraps of a short file).
constexpr std::size_t streamFrames = 20000;
// The engine's stream pieces are a quarter second; a small piece makes more reads per input.
constexpr std::size_t pieceFrames = 1024;

void decode(bool mono) {
    SoundDecoder decoder;
    if (!decoder.open(input.path(), mono)) {
        check(!decoder.errorMessage().empty(), "a failed open without a reason");
        check(!decoder.isOpen(), "a failed open left the file open");
        return;
    }
    const int channels = decoder.channels();
    check(channels == 1 || channels == 2, "neither mono nor stereo");
    check(!mono || channels == 1, "not mixed down for 3D");
    check(decoder.sampleRate() >= 1 && decoder.sampleRate() <= 384000, "sample rate out of range");

    const std::vector<int16_t> whole = decoder.readAll();
    // A decoder that never ends shows as a timeout of the fuzzer.
    check(whole.size() % channels == 0, "a partial frame");

    SoundDecoder stream;
    check(stream.open(input.path(), mono), "a file that opened once failed to open again");
    std::vector<int16_t> samples;
    std::size_t total = 0;
    while (total < streamFrames) {
        const std::size_t got = stream.read(samples, pieceFrames, true);
        check(got <= pieceFrames, "more frames than asked for");
        if (got == 0) break;  // nothing to loop over
        total += got;
        check(samples.size() == got * channels, "frames and samples disagree");
        samples.clear();
    }
    // A looped stream of a file holding audio never runs dry.
    check(whole.empty() || total >= streamFrames, "a looped stream ended");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    input.write(data, size);

    decode(false);
    decode(true);
    return 0;
}
