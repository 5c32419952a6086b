// The game flow: the run has one goal, take the key (E in the key zone), carry it to the heavy
// door and press E there to escape. F2 during play returns to the spawn within the same run (its
// clock, splits and ghost recording go on); F2 on the end screen and the menu's Restart run start
// a new one. Here are the level's two interaction zones, the E and F2 actions on the process-wide
// game state, and the run clock that the frame update advances once per frame from the wall clock.
//
// One run is one clock: the time kept as the record, the splits and the recording for the ghost
// all count from the same start. A run played with the free-roam camera, for any part of it, is
// finished as usual but not kept: no best time, no ghost.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <string>

#include "app/play/game_state.h"
#include "app/play/ghost_race.h"
#include "app/play/records.h"

class FileJobs;

// The race against the best run and what it keeps: the ghost race, where the records go, and
// the level they belong to. The game owns one; a test builds its own.
struct Race {
    GhostRace ghost;
    // Where the best time is kept (app/play/records.h); empty: it is only kept for this session.
    std::string bestTimePath;
    // Where the best run's ghost is kept (app/play/ghost_file.h), beside the best time; empty: no
    // ghost file.
    std::string bestRunGhostPath;
    // The hash of the level the game plays.
    std::uint64_t levelHash = 0;
    // The level's name (what the settings and the records call it) and its title (what the end
    // screen shows), from its description.
    std::string levelName = vaultLevelName;
    std::string levelTitle;

    // The level as the records file knows it.
    LevelRecordKey recordKey() const { return {levelHash, levelName, levelTitle}; }
};

// The race on a level, at the start and after each change of level: the level's name, title and
// hash (`level.hash`, with which its ghosts are written), where its records go (recordsPath(),
// ghostPathFor), its best time into `state.bestTime`, its best run's ghost from its file (one
// recorded under any of `level`'s hashes) and, while the player has no best time there, the
// `proof`'s run (proofGhost) in its place; the level noted as played on the file worker `files`
// (notePlayed); and the first run's recording started. A proof of another step length than
// `stepLength` is not raced.
void startLevelRace(Race& race, GameState& state, const LevelIdentity& level,
                    const std::string& name, const std::string& title,
                    const std::optional<GhostRun>& proof, double stepLength, FileJobs& files);

// A box the camera position must lie strictly inside.
struct InteractionZone {
    glm::vec3 min;
    glm::vec3 max;
    bool contains(const glm::vec3& p) const {
        return p.x > min.x && p.x < max.x && p.y > min.y && p.y < max.y && p.z > min.z &&
               p.z < max.z;
    }
};

// Where the level's key lies and where its door opens, as its description says.
struct LevelZones {
    InteractionZone key;
    InteractionZone door;
};

inline constexpr const char* doorSoundPath = "assets/audio/heavyDoor.wav";

// E, with the active camera at `position`: takes the key in the level's key zone (the run's first
// split, app/play/ghost_race.h; taken again after an F2, the split is the later take), then escapes
// through the door when the key is carried (playing the door sound on the music engine) and
// finishes the run, its records going to `files`. Does nothing once escaped.
void interact(const glm::vec3& position, const LevelZones& zones, Race& race, FileJobs& files);
// F2: the capsule back to the spawn position and the key back in its place. During play that is
// all: the run, its clock, its splits and its recording go on. On the end screen it starts a new
// run (newRun without touching the clock, which `updateRunClock` has kept at the present there).
// The camera's orientation and kind and a jump in progress stay as they are.
void restart(Race& race);
// The menu's Restart run: a new run from the spawn, the key back in its place, the run clock
// at zero from the end of the last frame, a new recording, no splits yet. A run started with the
// free-roam camera active counts as played with it.
void newRun(Race& race);
// F1 has switched the cameras: a run that now plays with the free-roam camera is marked as such.
// On the end screen the finished run is not touched; the next one looks at the camera it starts
// with.
void cameraSwitched();

// Whole minutes and seconds of a run `elapsed` seconds long, rounded to the nearest second
// (halves away from zero) first.
struct RunTime {
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
};
RunTime runTime(double elapsed);

// The end of a run at the escape: its time in whole milliseconds from `startTime` to `frameTime`
// goes into `minutes` and `seconds`, and the race takes its second split; when it beats
// `bestTime` (or there is none) and `freeRoamUsed` is clear, it becomes the best time, `newBest`
// is set, its recording becomes the ghost to race, and the records file and the ghost file are
// replaced by a job on the file worker `files` (app/files/file_jobs.h), off the frame. A file
// that cannot be written costs its line; the run ends all the same.
void finishRun(GameState& state, Race& race, FileJobs& files);

// The run clock of one frame, called once per frame before the overlay is drawn, with `now` the
// wall clock in seconds. While playing, `minutes` and `seconds` become the time from `startTime`
// to `frameTime` (the end of the previous frame). Once escaped they hold the time of the last
// playing frame and `startTime` follows `now`, so a restart from the end screen is timed from
// that moment. A restart during play leaves the clock alone.
void updateRunClock(GameState& state, double now);
