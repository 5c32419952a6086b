// The dungeon cache: digests of the folder's files, the manifest written last, and the choice
// between reusing a folder and making it again.
#include "level/dungeon_cache.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "io/folders.h"
#include "io/read_limits.h"
#include "io/readable_file.h"
#include "level/dungeon_generator.h"

namespace {

// The files a dungeon folder holds besides its manifest, in the manifest's order.
std::vector<std::string> folderFiles() {
    // Writing and checking a manifest both walk this list, so its order is part of the manifest's
    // format: a reordering makes existing folders fail the comparison and be built again.
    std::vector<std::string> names(std::begin(dungeonFileNames), std::end(dungeonFileNames));
    names.push_back(dungeonDescriptionName);
    return names;
}

// A file of the folder, read without waiting on it (io/readable_file.h): the largest is a scene.
std::optional<std::string> readWhole(const std::string& path) {
    return readFileBytes(path, readLimit::scene);
}

std::string hex(std::uint64_t value) {
    // Sixteen digits and the terminator. The padding keeps the width fixed: 255 becomes
    // 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Serves both to write a manifest and to check one, so the text must depend on nothing but the
// arguments and the generator's version. Any change to the wording here, even in the heading line,
// invalidates every folder already cached.
std::string manifestText(std::uint64_t seed, int candidate,
                         const std::vector<std::pair<std::string, std::uint64_t>>& digests) {
    std::string text =
        "; The files of this dungeon folder and their FNV-1a digests, written after them.\n";
    text += "generator = " + std::to_string(dungeonGeneratorVersion) + "\n";
    text += "seed = " + std::to_string(seed) + "\n";
    text += "candidate = " + std::to_string(candidate) + "\n";
    for (const auto& [name, digest] : digests) text += name + " = " + hex(digest) + "\n";
    return text;
}

}  // namespace

std::uint64_t fnv1a64(const std::string& bytes) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : bytes) {
        // The cast keeps a byte above 127 from being sign-extended where char is signed, which
        // would flip the upper bits of the hash and make digests differ between platforms.
        hash ^= std::uint8_t(c);
        // Unsigned overflow is intended: the product wraps modulo 2^64.
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string dungeonCacheRoot(const std::string& cacheHome) {
    if (cacheHome.empty()) return "";
    // The slash is added only when missing, so "/a/cache" and "/a/cache/" both give
    // "/a/cache/umbravault/levels/".
    return cacheHome + (cacheHome.back() == '/' ? "" : "/") + "umbravault/levels/";
}

std::string dungeonFolder(std::uint64_t seed, const std::string& cacheHome) {
    const std::string root = dungeonCacheRoot(cacheHome);
    return root.empty() ? "" : root + std::to_string(seed) + "/";
}

std::optional<int> cachedDungeonCandidate(std::uint64_t seed, const std::string& cacheHome) {
    const std::string folder = dungeonFolder(seed, cacheHome);
    if (folder.empty()) return std::nullopt;
    const std::optional<std::string> manifest = readWhole(folder + dungeonManifestName);
    if (!manifest) return std::nullopt;
    // The manifest is read back by writing what it should say for the candidate it names: any
    // other byte, a missing file or a changed one and the folder does not hold.
    std::istringstream lines(*manifest);
    std::string line;
    int candidate = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("candidate = ", 0) == 0) {
            const std::string number = line.substr(12);
            // One to three digits and nothing else, so std::stoi below can neither throw nor
            // overflow; "1000" and "-1" are both refused.
            if (number.empty() || number.size() > 3 ||
                number.find_first_not_of("0123456789") != std::string::npos) {
                return std::nullopt;
            }
            candidate = std::stoi(number);
        }
    }
    // Zero stands both for a manifest without a candidate line and for one that names 0;
    // candidates count from 1 here.
    if (candidate < 1) return std::nullopt;
    std::vector<std::pair<std::string, std::uint64_t>> digests;
    for (const std::string& name : folderFiles()) {
        const std::optional<std::string> bytes = readWhole(folder + name);
        if (!bytes) return std::nullopt;
        digests.emplace_back(name, fnv1a64(*bytes));
    }
    // Comparing the whole text also checks the generator's version, the seed and the spelling:
    // "candidate = 007" parses as 7 but is written back as "7", so it does not match.
    if (manifestText(seed, candidate, digests) != *manifest) return std::nullopt;
    return candidate;
}

std::optional<ProvenDungeon> cachedDungeon(std::uint64_t seed, const std::string& cacheHome,
                                           const std::string& assetsRoot, std::ostream& log,
                                           int maxCandidates,
                                           std::function<void(const std::string&)> progress,
                                           const std::atomic<bool>* cancel) {
    const std::string name = "Dungeon " + std::to_string(seed);
    const std::string root = dungeonCacheRoot(cacheHome);
    if (root.empty()) {
        log << "ERROR: " << name << " has no cache folder: neither XDG_CACHE_HOME nor HOME is set."
            << std::endl;
        return std::nullopt;
    }
    const std::string folder = dungeonFolder(seed, cacheHome);
    // The folder's name ends in '/', which is cut off before the call; the root was found
    // non-empty above, so there is a last character to drop.
    const std::string failure = makeFolders(folder.substr(0, folder.size() - 1));
    if (!failure.empty()) {
        log << "ERROR: " << name << " cannot be written to '" << folder << "': " << failure << "."
            << std::endl;
        return std::nullopt;
    }
    const DungeonBuildPlace place{root, std::to_string(seed), assetsRoot, progress, cancel};
    if (const std::optional<int> candidate = cachedDungeonCandidate(seed, cacheHome)) {
        // Reused: loaded, checked and proven as it lies; only its own candidate is tried.
        std::ostringstream quiet;
        // What a failed reuse logs goes to a stream that is thrown away, since the failure is not
        // final: control falls through to a full build, which reports on the caller's log.
        std::optional<ProvenDungeon> dungeon = reuseDungeonFolder(seed, place, *candidate, quiet);
        if (dungeon) return dungeon;
        // A cancelled reuse also comes back empty. Leaving here keeps the manifest, so a folder
        // that still holds is not discarded just because the caller stopped waiting.
        if (cancel != nullptr && cancel->load()) return std::nullopt;
    }
    // Made again: the manifest goes first, so a folder half rewritten never holds.
    std::remove((folder + dungeonManifestName).c_str());
    // A build that fails or is cancelled leaves the folder without a manifest, so the next call
    // for this seed builds again instead of trusting what lies there.
    std::optional<ProvenDungeon> dungeon = buildDungeon(seed, place, log, maxCandidates);
    if (!dungeon) return std::nullopt;
    std::vector<std::pair<std::string, std::uint64_t>> digests;
    for (const std::string& file : folderFiles()) {
        // The digests are taken from the files as read back from disk, the same way the later
        // check reads them, and not from the bytes held in memory.
        const std::optional<std::string> bytes = readWhole(folder + file);
        if (!bytes) {
            log << "ERROR: " << name << " cannot be read back from '" << folder + file << "'."
                << std::endl;
            return std::nullopt;
        }
        digests.emplace_back(file, fnv1a64(*bytes));
    }
    // The candidate recorded here is the one a later call hands to reuseDungeonFolder. It has to
    // stay within 1 to 999, or cachedDungeonCandidate refuses the manifest and the seed is built
    // on every call.
    if (!writeFileAtomically(folder + dungeonManifestName,
                             manifestText(seed, dungeon->candidates, digests))) {
        log << "ERROR: " << name << " cannot be written to '" << folder + dungeonManifestName
            << "'." << std::endl;
        return std::nullopt;
    }
    return dungeon;
}
