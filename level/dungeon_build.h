// A dungeon built beside the game's frames: generation, writing, loading, checks and the proof
// of one seed on a thread of its own, through the cache (dungeon_cache.h). The frame thread
// starts it, polls it for the line to show ("Building dungeon 424242: proving the route...")
// and, once it is done, takes the dungeon or the failure's line. Destroying a build that still
// runs asks it to stop at its next stage and waits for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "level/dungeon.h"

class DungeonBuild {
public:
    // Builds into the cache below `cacheHome` (the XDG cache folder), textures below
    // `assetsRoot` (the game's assets tree, ending in '/').
    DungeonBuild(std::string cacheHome, std::string assetsRoot);
    ~DungeonBuild();
    DungeonBuild(const DungeonBuild&) = delete;
    DungeonBuild& operator=(const DungeonBuild&) = delete;

    // Starts building `seed`; a build still running is stopped first. False when a thread cannot
    // be started.
    bool start(std::uint64_t seed, int maxCandidates = 16);

    struct Status {
        bool running = false;  // started and not done
        bool done = false;     // finished: a dungeon to take, or the failure in `text`
        bool built = false;    // done with a dungeon
        std::string text;      // the line to show while running; the failure's line when done
    };
    Status poll() const;

    // The built dungeon, once done (given once).
    std::optional<ProvenDungeon> take();

private:
    void stop();
    void run(std::uint64_t seed, int maxCandidates);

    const std::string cacheHome, assetsRoot;
    std::thread worker;
    std::atomic<bool> cancel{false};
    mutable std::mutex mutex;  // guards what follows
    Status status;
    std::optional<ProvenDungeon> result;
};
