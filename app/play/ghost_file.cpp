// The best run's ghost file: encoding, decoding and reading it.
#include "app/play/ghost_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/files/replace_file.h"
#include "app/files/xdg_dirs.h"
#include "app/play/records.h"
#include "io/read_limits.h"
#include "io/readable_file.h"

#ifndef UMBRA_GAME_VERSION
// Used when the build defines no version. The number ends up in the ghost's header through
// gameVersionNumber, but decodeGhost skips it, so it does not decide whether a ghost can be raced.
#define UMBRA_GAME_VERSION "0.0.0"
#endif

namespace {

constexpr char magic[4] = {'U', 'V', 'G', 'H'};

// Little-endian writing and reading of the fixed fields, whatever the machine's byte order.
class Writer {
public:
    void u32(std::uint32_t v) { put(v, 4); }
    void u64(std::uint64_t v) { put(v, 8); }
    // The bit pattern is copied, not the value converted, so a float comes back from Reader
    // exactly as it was recorded.
    void f32(float v) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void f64(double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    std::string bytes;

private:
    void put(std::uint64_t v, int size) {
        // The lowest byte goes first: 0x01020304 in four bytes is written as 04 03 02 01.
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
};

class Reader {
public:
    // Keeps a reference to `bytes`, which must outlive the reader. No read checks the length, so
    // the caller has to make sure beforehand that the fields are there.
    Reader(const std::string& bytes, std::size_t at) : bytes(bytes), at(at) {}
    std::uint32_t u32() { return static_cast<std::uint32_t>(get(4)); }
    std::uint64_t u64() { return get(8); }
    float f32() {
        const std::uint32_t bits = u32();
        float v = 0.0f;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    double f64() {
        const std::uint64_t bits = u64();
        double v = 0.0;
        std::memcpy(&v, &bits, 8);
        return v;
    }

private:
    std::uint64_t get(int size) {
        std::uint64_t v = 0;
        for (int i = 0; i < size; ++i) {
            // The cast to unsigned char matters where char is signed: a byte of 0x80 or more would
            // otherwise be sign-extended and set all the higher bits of `v`.
            v |= std::uint64_t(static_cast<unsigned char>(bytes[at + size_t(i)])) << (8 * i);
        }
        at += size_t(size);
        return v;
    }
    const std::string& bytes;
    std::size_t at;
};

GhostDecode refused(std::string why) {
    return {std::nullopt, std::move(why)};
}

// The samples of a decoded file, or why they make no sense.
std::string readSamples(Reader& in, std::uint32_t count, std::vector<GhostSample>& samples) {
    // Memory is taken for `count` samples at once, so decodeGhost bounds the count and matches it
    // to the file's length before calling. On success the reader stands just behind the last
    // sample, where the splits begin.
    samples.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        GhostSample& s = samples[i];
        s.eye.x = in.f32();
        s.eye.y = in.f32();
        s.eye.z = in.f32();
        s.yaw = in.f32();
        s.pitch = in.f32();
        const std::uint32_t flags = in.u32();
        if (!std::isfinite(s.eye.x) || !std::isfinite(s.eye.y) || !std::isfinite(s.eye.z) ||
            !std::isfinite(s.yaw) || !std::isfinite(s.pitch)) {
            return "sample " + std::to_string(i) + " is not finite";
        }
        // The key is the one flag this format has. Any other bit refuses the file instead of being
        // dropped silently.
        if (flags > 1) return "sample " + std::to_string(i) + " has unknown flags";
        s.keyCarried = flags == 1;
    }
    return "";
}

}  // namespace

std::uint32_t gameVersionNumber() {
    // Parts that sscanf cannot read stay 0. Version 1.2.3 packs to 0x00010203; a minor or patch
    // number above 255 would lose its high bits.
    unsigned major = 0, minor = 0, patch = 0;
    std::sscanf(UMBRA_GAME_VERSION, "%u.%u.%u", &major, &minor, &patch);
    return (major & 0xffffu) << 16 | (minor & 0xffu) << 8 | (patch & 0xffu);
}

// Passing an earlier result as `hash` continues it, so data hashed in pieces gives the same value
// as in one go. With size 0 the start value comes back and `data` is not touched. The
// multiplication wraps at 64 bits, which is part of the hash.
std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t hash) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::uint64_t levelHash(const std::vector<std::string>& files) {
    // Hashing no bytes yields the start value. Names and contents are then chained in list order,
    // so reordering or renaming the files changes the level's hash just as an edit does.
    std::uint64_t hash = fnv1a(nullptr, 0);
    for (const std::string& file : files) {
        hash = fnv1a(file.data(), file.size() + 1, hash);  // the name and its ending zero
        // A file that cannot be read counts as empty, with its name still in the hash.
        const std::string bytes = readFileBytes(file, readLimit::scene).value_or("");
        hash = fnv1a(bytes.data(), bytes.size(), hash);
    }
    return hash;
}

// The field order here is the format and must match decodeGhost and readSamples step by step. The
// header's fields take 40 bytes, a sample 24 and the trailer 16, so 600 samples make 14456 bytes.
std::string encodeGhost(const GhostRun& run, std::uint64_t level) {
    Writer out;
    out.bytes.reserve(ghostHeaderBytes + ghostSampleBytes * run.samples.size() + ghostTrailerBytes);
    out.bytes.append(magic, sizeof magic);
    out.u32(ghostFormatVersion);
    out.u32(gameVersionNumber());
    out.u64(level);
    out.f64(run.stepLength);
    out.u64(static_cast<std::uint64_t>(run.timeMs));
    out.u32(static_cast<std::uint32_t>(run.samples.size()));
    for (const GhostSample& s : run.samples) {
        out.f32(s.eye.x);
        out.f32(s.eye.y);
        out.f32(s.eye.z);
        out.f32(s.yaw);
        out.f32(s.pitch);
        out.u32(s.keyCarried ? 1u : 0u);
    }
    out.u32(run.keyStep);
    out.u32(run.doorStep);
    // The checksum covers every byte before it, the splits included, so it has to be written last.
    out.u64(fnv1a(out.bytes.data(), out.bytes.size()));
    return out.bytes;
}

// The checks run from what can be told with the fewest bytes to the whole file's sense, so a file
// is named by its first fault: its kind, its length, its integrity, then what it holds.
bool LevelIdentity::accepts(std::uint64_t fileLevel) const {
    return fileLevel == hash ||
           std::find(earlier.begin(), earlier.end(), fileLevel) != earlier.end();
}

GhostDecode decodeGhost(const std::string& bytes, const LevelIdentity& level, double stepLength) {
    // With at least a header and trailer present, the unchecked reads down to `count` stay inside
    // the string.
    if (bytes.size() < ghostHeaderBytes + ghostTrailerBytes) return refused("truncated");
    if (std::memcmp(bytes.data(), magic, sizeof magic) != 0) return refused("not a ghost file");
    Reader in(bytes, sizeof magic);
    const std::uint32_t version = in.u32();
    if (version != ghostFormatVersion) {
        return refused("format version " + std::to_string(version) + ", this game reads " +
                       std::to_string(ghostFormatVersion));
    }
    in.u32();  // the game version that wrote it
    const std::uint64_t fileLevel = in.u64();
    const double fileStep = in.f64();
    GhostRun run;
    run.stepLength = fileStep;
    run.timeMs = static_cast<std::int64_t>(in.u64());
    const std::uint32_t count = in.u32();
    // The bound comes before the size is worked out and before readSamples allocates, so a damaged
    // count cannot ask for huge memory.
    if (count > longestGhostSamples) return refused("oversized: more than an hour of steps");
    const std::size_t expected = ghostHeaderBytes + ghostSampleBytes * count + ghostTrailerBytes;
    if (bytes.size() < expected) return refused("truncated");
    if (bytes.size() > expected) return refused("oversized: bytes after the checksum");
    // A second reader fetches the last 8 bytes, leaving `in` at the first sample.
    Reader checksum(bytes, expected - 8);
    if (checksum.u64() != fnv1a(bytes.data(), expected - 8)) return refused("bad checksum");
    if (!level.accepts(fileLevel)) return refused("recorded on another level");
    // The match is exact, without tolerance, and a NaN step length is refused too.
    if (!(fileStep == stepLength)) return refused("recorded with another step length");
    if (run.timeMs < 0 || run.timeMs > longestRecord) return refused("its time makes no sense");
    const std::string samplesFault = readSamples(in, count, run.samples);
    if (!samplesFault.empty()) return refused(samplesFault);
    run.keyStep = in.u32();
    run.doorStep = in.u32();
    // Splits count steps from 1, and the run ends with its last sample: with 600 samples the door
    // must be at 600 and the key anywhere from 1 to 600.
    if (count == 0 || run.doorStep != count || run.keyStep == 0 || run.keyStep > count) {
        return refused("its splits do not fit its samples");
    }
    return {std::move(run), ""};
}

std::string ghostPath() {
    const std::string base = xdgBaseDir("XDG_DATA_HOME", ".local/share");
    return base.empty() ? "" : base + "/umbravault/best-run.ghost";
}

namespace {

constexpr const char* levelGhostPrefix = "best-run-";
constexpr const char* ghostSuffix = ".ghost";

}  // namespace

std::string ghostPathFor(const LevelRecordKey& level) {
    const std::string vault = ghostPath();
    if (level.isVault() || vault.empty()) return vault;
    // Sixteen digits and the ending zero. The padding keeps names at one length, which
    // isGhostFileName relies on: hash 0x2a gives best-run-000000000000002a.ghost.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(level.hash));
    return folderOf(vault) + "/" + levelGhostPrefix + hex + ghostSuffix;
}

bool isGhostFileName(const std::string& name) {
    if (name == "best-run.ghost") return true;
    const std::string prefix = levelGhostPrefix, suffix = ghostSuffix;
    // The exact length is settled first, so the comparisons and the substr below cannot run past
    // the name.
    if (name.size() != prefix.size() + 16 + suffix.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    const std::string hex = name.substr(prefix.size(), 16);
    // Lower case only, as ghostPathFor's format writes it.
    return hex.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::optional<GhostRun> readGhost(const std::string& path, const LevelIdentity& level,
                                  double stepLength, std::optional<std::int64_t> bestTime) {
    const auto unusable = [&path](const std::string& why) {
        std::cout << "Could not use the ghost in '" << path << "' (" << why
                  << "); racing without one." << std::endl;
        return std::nullopt;
    };
    // The size is checked before anything is read: an oversized file costs no memory.
    ReadableFile file = ReadableFile::open(path, largestGhostBytes);
    std::optional<std::string> bytes = file.readAll();
    if (!bytes) {
        switch (file.refusal()) {
            case ReadableFile::Refusal::missing:
                // No message here: a level without a recorded ghost is an ordinary case.
                return std::nullopt;
            case ReadableFile::Refusal::notRegular:
                return unusable("not a file");
            case ReadableFile::Refusal::tooLarge:
                return unusable("oversized: more than an hour of steps");
            default:
                return unusable(file.reason());
        }
    }
    GhostDecode decoded = decodeGhost(*bytes, level, stepLength);
    if (!decoded.run) return unusable(decoded.why);
    // The ghost must belong to the record it stands for: a file of 61250 ms beside a best time of
    // 60900 ms is refused, and so is any ghost when there is no best time.
    if (!bestTime || decoded.run->timeMs != *bestTime) {
        return unusable("its time is not the best time");
    }
    return std::move(decoded.run);
}
