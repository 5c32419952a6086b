// Changing the level while the game runs. The settings and the menu's Play page name a level
// (level/level_choice.h): a shipped one is read, checked and loaded on the frame thread once a
// frame has shown its "Loading <title>..." line; a dungeon is generated, written and proven
// beside the frames (level/dungeon_build.h), its progress on the screen while the level playing
// goes on, and played once it is proven. A level that cannot be played costs its line, and the
// level playing stays.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "level/level_choice.h"

class DungeonBuild;
struct Game;

class LevelSwitch {
public:
    // Dungeons are kept below the cache folder `cacheHome` (empty: none can be kept, and asking
    // for one costs its line).
    explicit LevelSwitch(std::string cacheHome);
    ~LevelSwitch();
    LevelSwitch(const LevelSwitch&) = delete;
    LevelSwitch& operator=(const LevelSwitch&) = delete;

    // Asks for `choice` (a daily without its day is today's); a request still on its way is
    // given up for it. The level playing asked again is not loaded again.
    void request(const LevelChoice& choice);
    // Once a frame, before its input is read: the menu's request, then a shipped level loaded
    // once its line has been shown, or a proven dungeon played.
    void update(Game& game);

    // The line the HUD shows while a level is on its way; empty when none is.
    const std::string& line() const { return shownLine; }
    // The level playing, as the settings and the menu name it.
    const LevelChoice& playing() const { return current; }
    // Keeps the dungeons asked for from now on below `cacheHome` instead (tests, the harness).
    void keepDungeonsIn(std::string home) { cacheHome = std::move(home); }
    // Tells the switch, and the menu of `game`, which level start-up put in play.
    void started(Game& game, const LevelChoice& choice) { played(game, choice); }

private:
    void loadShipped(Game& game);
    void takeDungeon(Game& game);
    void played(Game& game, const LevelChoice& choice);

    std::string cacheHome;
    LevelChoice current;
    std::optional<LevelChoice> wanted;  // on its way
    bool lineShown = false;             // a frame has shown the loading line
    std::unique_ptr<DungeonBuild> build;
    std::string shownLine;
};
