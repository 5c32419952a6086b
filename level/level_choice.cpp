// The level choice's text, the daily seed and the titles the game shows.
#include "level/level_choice.h"

#include <cctype>
#include <cstdio>
#include <limits>

namespace {

bool leapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, since it indexes the table; `dailyDate` tests it first.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

std::string lowered(std::string text) {
    // `std::tolower` is undefined for negative values other than EOF, and a plain char may be
    // negative, hence the cast.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool operator==(const UtcDate& a, const UtcDate& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

UtcDate utcDate(std::time_t moment) {
    std::tm parts{};
    // If the moment cannot be converted, the result is the default date, 1970-01-01.
    if (gmtime_r(&moment, &parts) == nullptr) return {};
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

UtcDate utcToday() {
    return utcDate(std::time(nullptr));
}

bool operator==(const LevelChoice& a, const LevelChoice& b) {
    if (a.kind != b.kind) return false;
    // The vault ignores its seed. A daily and a typed seed of the same number differ by kind,
    // although they play the same dungeon.
    return a.kind == LevelChoice::Kind::vault || a.seed == b.seed;
}

bool operator!=(const LevelChoice& a, const LevelChoice& b) {
    return !(a == b);
}

std::optional<LevelChoice> parseLevelChoice(const std::string& text) {
    const std::string word = lowered(text);
    if (word == "vault") return LevelChoice::vault();
    if (word == "daily") return LevelChoice::daily();
    // Without this an empty text would skip the loop and come out as seed 0.
    if (text.empty()) return std::nullopt;
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t seed = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, because unsigned overflow would wrap silently. At
        // 1844674407370955161 a next digit 5 gives exactly the largest value, and 6 is refused.
        if (seed > (largest - digit) / 10) return std::nullopt;
        seed = seed * 10 + digit;
    }
    return LevelChoice::ofSeed(seed);
}

std::string levelChoiceText(const LevelChoice& choice) {
    switch (choice.kind) {
        case LevelChoice::Kind::vault:
            return "vault";
        case LevelChoice::Kind::daily:
            return "daily";
        case LevelChoice::Kind::seed:
            return std::to_string(choice.seed);
    }
    // Reached just when `kind` holds a value outside the enum.
    return "vault";
}

std::uint64_t dailySeed(const UtcDate& date) {
    return static_cast<std::uint64_t>(date.year) * 10000u +
           static_cast<std::uint64_t>(date.month) * 100u + static_cast<std::uint64_t>(date.day);
}

std::optional<UtcDate> dailyDate(std::uint64_t seed) {
    const std::uint64_t year = seed / 10000;
    const int month = static_cast<int>(seed / 100 % 100);
    const int day = static_cast<int>(seed % 100);
    // The year stays 64-bit until its range is known, so a huge seed is not cut down to a
    // plausible year. 20270230 passes here and fails on the next line, as 30 exceeds February's 28
    // days.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > daysInMonth(static_cast<int>(year), month)) return std::nullopt;
    return UtcDate{static_cast<int>(year), month, day};
}

std::optional<std::uint64_t> dungeonSeed(const LevelChoice& choice, const UtcDate& today) {
    switch (choice.kind) {
        case LevelChoice::Kind::vault:
            return std::nullopt;
        case LevelChoice::Kind::daily:
            // 0 can mark a daily without a day because the smallest seed of a real day is 10101,
            // for 0001-01-01.
            return choice.seed != 0 ? choice.seed : dailySeed(today);
        case LevelChoice::Kind::seed:
            return choice.seed;
    }
    return std::nullopt;
}

std::string dailyTitle(const UtcDate& date) {
    char text[48];
    std::snprintf(text, sizeof text, "Daily %04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string levelTitle(const LevelChoice& choice, const UtcDate& today) {
    switch (choice.kind) {
        case LevelChoice::Kind::vault:
            return "The Vault";
        case LevelChoice::Kind::daily:
            if (choice.seed == 0) return dailyTitle(today);
            // A daily whose seed is no real date falls through to the plain dungeon title.
            if (const std::optional<UtcDate> date = dailyDate(choice.seed))
                return dailyTitle(*date);
            return "Dungeon " + std::to_string(choice.seed);
        case LevelChoice::Kind::seed:
            return "Dungeon " + std::to_string(choice.seed);
    }
    return "The Vault";
}
