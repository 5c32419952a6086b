// The build thread: it runs the cache's build with a progress line of its own and hands the
// result over under the lock.
#include "level/dungeon_build.h"

#include <sstream>
#include <system_error>
#include <utility>

#include "level/dungeon_cache.h"

// Runs one dungeon build at a time on a worker thread and passes its progress and outcome to the
// polling thread through a status and a result that share one mutex. A new start first stops and
// joins the previous worker. The worker rewrites the status text at each stage, then stores the
// final status and the dungeon under a single lock, so a poll that sees a built dungeon can take
// it at once.
DungeonBuild::DungeonBuild(std::string cacheHome, std::string assetsRoot)
    : cacheHome(std::move(cacheHome)), assetsRoot(std::move(assetsRoot)) {}

DungeonBuild::~DungeonBuild() {
    stop();
}

void DungeonBuild::stop() {
    cancel = true;
    if (worker.joinable()) worker.join();
    // Lowered only after the join, so the old worker cannot miss the request and the next one does
    // not start already cancelled.
    cancel = false;
}

bool DungeonBuild::start(std::uint64_t seed, int maxCandidates) {
    stop();
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The stopped build may have finished before it saw the flag; its dungeon must not pass
        // for the new seed's.
        result.reset();
        status = Status{};
        status.running = true;
        status.text = "Building dungeon " + std::to_string(seed) + "...";
    }
    try {
        worker = std::thread([this, seed, maxCandidates] { run(seed, maxCandidates); });
    } catch (const std::system_error& error) {
        std::lock_guard<std::mutex> lock(mutex);
        status = Status{false, true, false,
                        "ERROR: Dungeon " + std::to_string(seed) +
                            " cannot be built: no thread starts (" + error.what() + ")."};
        return false;
    }
    return true;
}

void DungeonBuild::run(std::uint64_t seed, int maxCandidates) {
    const std::string prefix = "Building dungeon " + std::to_string(seed) + ": ";
    std::ostringstream log;
    std::optional<ProvenDungeon> dungeon = cachedDungeon(
        seed, cacheHome, assetsRoot, log, maxCandidates,
        [&](const std::string& stage) {
            std::lock_guard<std::mutex> lock(mutex);
            status.text = prefix + stage;
        },
        &cancel);
    std::lock_guard<std::mutex> lock(mutex);
    status.running = false;
    status.done = true;
    status.built = dungeon.has_value();
    if (dungeon) {
        status.text = "Dungeon " + std::to_string(seed) + " is ready.";
        result = std::move(dungeon);
    } else {
        // The build's last line says why; the candidates replaced before it are in the log.
        std::string text = log.str();
        while (!text.empty() && text.back() == '\n') text.pop_back();
        const std::size_t lastLine = text.rfind('\n');
        status.text = lastLine == std::string::npos ? text : text.substr(lastLine + 1);
        // A cancelled build can end without logging a line, which leaves the text empty.
        if (status.text.empty()) status.text = "Dungeon " + std::to_string(seed) + " was stopped.";
    }
}

DungeonBuild::Status DungeonBuild::poll() const {
    std::lock_guard<std::mutex> lock(mutex);
    return status;
}

std::optional<ProvenDungeon> DungeonBuild::take() {
    std::lock_guard<std::mutex> lock(mutex);
    std::optional<ProvenDungeon> taken = std::move(result);
    // A moved-from optional still holds a value, so without this reset a second call would return
    // an emptied dungeon.
    result.reset();
    return taken;
}
