// The level choice as the settings spell it, the daily seed of a date and the titles the game
// shows.
#include "level/level_choice.h"

#include <gtest/gtest.h>

namespace {

using Kind = LevelChoice::Kind;

// Catches: a seed past 2^64-1 wrapping round to a small one, a sign, spaces, a decimal point or
// an exponent taken as a seed, a word in another case refused, an empty value read as seed 0.
TEST(LevelChoice, ReadsOnlyTheWordsAndWholeSeeds) {
    struct Case {
        const char* text;
        std::optional<LevelChoice> expected;
    };
    const Case cases[] = {
        {"vault", LevelChoice::vault()},
        {"Vault", LevelChoice::vault()},
        {"DAILY", LevelChoice::daily()},
        {"daily", LevelChoice::daily()},
        {"0", LevelChoice::ofSeed(0)},
        {"424242", LevelChoice::ofSeed(424242)},
        {"007", LevelChoice::ofSeed(7)},
        {"18446744073709551615", LevelChoice::ofSeed(18446744073709551615u)},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"000000000000000000000000001", LevelChoice::ofSeed(1)},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+5", std::nullopt},
        {"42 43", std::nullopt},
        {"4.2", std::nullopt},
        {"1e6", std::nullopt},
        {"0x10", std::nullopt},
        {"seed", std::nullopt},
        {"vaults", std::nullopt},
        {"42abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<LevelChoice> read = parseLevelChoice(c.text);
        ASSERT_EQ(read.has_value(), c.expected.has_value());
        if (read) {
            EXPECT_EQ(read->kind, c.expected->kind);
            EXPECT_EQ(read->seed, c.expected->seed);
        }
    }
}

// Catches: a written choice that reads back as another (a daily written as its day's number, so
// the next start plays that day and never today's; a seed written with a sign or in another
// base).
TEST(LevelChoice, WritesTheTextThatReadsBackAsTheSameChoice) {
    struct Case {
        LevelChoice choice;
        const char* text;
        LevelChoice readBack;
    };
    const Case cases[] = {
        {LevelChoice::vault(), "vault", LevelChoice::vault()},
        {LevelChoice::daily(), "daily", LevelChoice::daily()},
        {LevelChoice::daily(20270104), "daily", LevelChoice::daily()},
        {LevelChoice::ofSeed(0), "0", LevelChoice::ofSeed(0)},
        {LevelChoice::ofSeed(424242), "424242", LevelChoice::ofSeed(424242)},
        {LevelChoice::ofSeed(18446744073709551615u), "18446744073709551615",
         LevelChoice::ofSeed(18446744073709551615u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(levelChoiceText(c.choice), c.text);
        const std::optional<LevelChoice> back = parseLevelChoice(levelChoiceText(c.choice));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.readBack);
    }
}

// Catches: the day's seed taken from local time (two players a time zone apart on different
// dungeons), months or days counted from 0, a seed that is no day taken for one (a 13th month,
// the 29th of February of a common year).
TEST(LevelChoice, TheDailySeedIsTheUtcDateAsANumber) {
    EXPECT_EQ(dailySeed({2027, 1, 4}), 20270104u);
    EXPECT_EQ(dailySeed({1999, 12, 31}), 19991231u);
    // 2027-01-04 23:30 and 2027-01-05 00:30 UTC, whatever the machine's time zone.
    EXPECT_EQ(utcDate(1799105400), (UtcDate{2027, 1, 4}));
    EXPECT_EQ(utcDate(1799109000), (UtcDate{2027, 1, 5}));
    EXPECT_EQ(utcDate(0), (UtcDate{1970, 1, 1}));
    struct Case {
        std::uint64_t seed;
        std::optional<UtcDate> date;
    };
    const Case cases[] = {
        {20270104, UtcDate{2027, 1, 4}},  {20240229, UtcDate{2024, 2, 29}},
        {20000229, UtcDate{2000, 2, 29}}, {20270229, std::nullopt},
        {19000229, std::nullopt},         {20271301, std::nullopt},
        {20270100, std::nullopt},         {20270431, std::nullopt},
        {424242, std::nullopt},           {18446744073709551615u, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const std::optional<UtcDate> date = dailyDate(c.seed);
        ASSERT_EQ(date.has_value(), c.date.has_value());
        if (date) {
            EXPECT_EQ(*date, *c.date);
        }
    }
    EXPECT_EQ(dungeonSeed(LevelChoice::daily(), {2027, 1, 4}), 20270104u);
    EXPECT_EQ(dungeonSeed(LevelChoice::daily(20261231), {2027, 1, 4}), 20261231u)
        << "a daily chosen on another day stays that day's";
    EXPECT_EQ(dungeonSeed(LevelChoice::ofSeed(5), {2027, 1, 4}), 5u);
    EXPECT_FALSE(dungeonSeed(LevelChoice::vault(), {2027, 1, 4}));
}

// Catches: a title a friend cannot type back (the seed shortened or grouped), a daily titled by
// today's date when it stands for another day, a month or day without its leading zero.
TEST(LevelChoice, TitlesNameTheDungeonAsAPlayerTypesIt) {
    const UtcDate today{2027, 1, 4};
    struct Case {
        LevelChoice choice;
        const char* title;
    };
    const Case cases[] = {
        {LevelChoice::vault(), "The Vault"},
        {LevelChoice::ofSeed(424242), "Dungeon 424242"},
        {LevelChoice::ofSeed(18446744073709551615u), "Dungeon 18446744073709551615"},
        {LevelChoice::daily(), "Daily 2027-01-04"},
        {LevelChoice::daily(20261231), "Daily 2026-12-31"},
    };
    for (const Case& c : cases) EXPECT_EQ(levelTitle(c.choice, today), c.title);
    EXPECT_EQ(dailyTitle({2027, 1, 4}), "Daily 2027-01-04");
}

// Catches: the vault's unused seed telling two vaults apart, a daily and the seed of its number
// taken for one choice (each is written and marked as its own).
TEST(LevelChoice, ChoicesCompareByKindAndSeed) {
    EXPECT_EQ(LevelChoice::vault(), (LevelChoice{Kind::vault, 7}));
    EXPECT_NE(LevelChoice::daily(20270104), LevelChoice::ofSeed(20270104));
    EXPECT_NE(LevelChoice::ofSeed(1), LevelChoice::ofSeed(2));
    EXPECT_EQ(LevelChoice::ofSeed(2), LevelChoice::ofSeed(2));
}

}  // namespace
