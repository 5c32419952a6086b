// Which level the player asked for: the shipped vault, the dungeon of the day, or the dungeon of
// a seed. The settings' `[game] level` holds it as text ("vault", "daily", or the seed as a whole
// decimal number from 0 to 18446744073709551615), and the menu's Play page offers it.
//
// The dungeon of the day is the dungeon of the seed made from the date in UTC, written as the
// number YYYYMMDD (2027-01-04 is seed 20270104): every player gets the same dungeon that day,
// wherever they are, and it is the very dungeon that seed gives when typed as a seed.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// A calendar day in UTC.
struct UtcDate {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
};
bool operator==(const UtcDate& a, const UtcDate& b);

// The UTC date of a moment; and of now.
UtcDate utcDate(std::time_t moment);
UtcDate utcToday();

struct LevelChoice {
    enum class Kind { vault, daily, seed };
    Kind kind = Kind::vault;
    // The dungeon's seed: the seed's own for `seed`; for `daily` the seed of the day it stands
    // for, or 0 while no day has been given (as read from the settings: today's, once loaded).
    // Unused for the vault.
    std::uint64_t seed = 0;

    static LevelChoice vault() { return {}; }
    static LevelChoice daily(std::uint64_t daySeed = 0) { return {Kind::daily, daySeed}; }
    static LevelChoice ofSeed(std::uint64_t seed) { return {Kind::seed, seed}; }
};
// The same level: the kind and, but for the vault, the seed.
bool operator==(const LevelChoice& a, const LevelChoice& b);
bool operator!=(const LevelChoice& a, const LevelChoice& b);

// The choice the settings text names: "vault" or "daily" (in any case), or only decimal digits
// whose number is at most 2^64-1 (leading zeros allowed: "007" is seed 7). Anything else, a sign,
// spaces inside or a number beyond 2^64-1 included, names none.
std::optional<LevelChoice> parseLevelChoice(const std::string& text);
// The text the settings file holds for a choice, which reads back as the same choice: "vault",
// "daily" (whichever day it stands for), the seed in decimal without leading zeros.
std::string levelChoiceText(const LevelChoice& choice);

// The seed of the dungeon of `date`: YYYYMMDD as a number.
std::uint64_t dailySeed(const UtcDate& date);
// The date a daily seed was made from, when it is one (a real day from the year 1 on).
std::optional<UtcDate> dailyDate(std::uint64_t seed);

// The seed of the dungeon the choice plays, a daily without a day taking `today`'s; none for the
// vault.
std::optional<std::uint64_t> dungeonSeed(const LevelChoice& choice, const UtcDate& today);

// The names the game shows: "The Vault", "Dungeon 424242", "Daily 2027-01-04".
std::string dailyTitle(const UtcDate& date);
// A choice's name; a daily names its own day, or `today` while it has none.
std::string levelTitle(const LevelChoice& choice, const UtcDate& today);
