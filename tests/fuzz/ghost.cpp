// Fuzz target of the best run's ghost reader: every input is decoded as a ghost file of a fixed
// level, and whatever the bytes hold, a ghost that is accepted must be one the game can race: a
// sample per step, every value finite, the key split within the run and the door split at its
// end; encoding it again must give back the input byte for byte (nothing is accepted that the
// writer would not write). An accepted input is also read from a file through readGhost with its
// own time as the best time, and must come back the same; a refused one gives exactly one line.
#include <cmath>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "app/play/ghost_file.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr std::uint64_t level = 0x5eed1e7e10000001ull;  // tools/make_fuzz_seeds.py GHOST_LEVEL
constexpr double step = 1.0 / 60.0;

const fuzz::InputFile input("ghost");

void check(bool condition, const char* what) {
    fuzz::expect(condition, "readGhost", what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const GhostDecode decoded = decodeGhost(bytes, level, step);
    check(decoded.run.has_value() != !decoded.why.empty(), "neither a ghost nor a reason");

    input.write(data, size);
    std::ostringstream printed;
    std::streambuf* const console = std::cout.rdbuf(printed.rdbuf());
    const std::optional<GhostRun> read =
        readGhost(input.path(), level, step,
                  decoded.run ? std::optional<std::int64_t>(decoded.run->timeMs) : std::nullopt);
    std::cout.rdbuf(console);

    if (!decoded.run) {
        check(!read.has_value(), "the file reader took what the decoder refused");
        const std::string lines = printed.str();
        check(lines.rfind("Could not use the ghost in '", 0) == 0, "no line for a refused file");
        check(lines.find('\n') == lines.size() - 1, "not exactly one line");
        return 0;
    }
    const GhostRun& run = *decoded.run;
    check(!run.samples.empty() && run.samples.size() <= longestGhostSamples, "sample count");
    check(run.doorStep == run.samples.size(), "door split not at the end");
    check(run.keyStep >= 1 && run.keyStep <= run.doorStep, "key split outside the run");
    for (const GhostSample& s : run.samples) {
        check(std::isfinite(s.eye.x) && std::isfinite(s.eye.y) && std::isfinite(s.eye.z) &&
                  std::isfinite(s.yaw) && std::isfinite(s.pitch),
              "a sample that is not finite");
    }
    // The writer puts its own game version (bytes 8 to 11) and a checksum over it; the rest must
    // be the input's.
    const std::string again = encodeGhost(run, level);
    check(again.size() == bytes.size() && again.compare(0, 8, bytes, 0, 8) == 0 &&
              again.compare(12, again.size() - 20, bytes, 12, bytes.size() - 20) == 0,
          "accepted bytes the writer would not write");
    check(read.has_value() && read->samples == run.samples && read->keyStep == run.keyStep,
          "the file reader disagrees with the decoder");
    check(printed.str().empty(), "a line for an accepted ghost");
    return 0;
}
