// The difficulty balancer and the result log it reads.
#include <gtest/gtest.h>

#include "temp_dir.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "autoplay/level_balancer.h"
#include "autoplay/result_log.h"
#include "platform/services.h"

using namespace tav;

namespace {

// Checks the balancer's figures from a level's plays through to its proposed move limit, and the
// log that stores such plays as text. The balancer tests fill LevelData by hand, let the balancer
// derive awmr, wr, the normalised variance, cds and tds, and compare the proposal, which follows
// from the current moves and the gap between cds and tds. Some tests set cds and tds directly to
// reach the rounding and clamping alone. The log tests go through a temporary file or parse text
// in memory.
LevelData Level(int stage, LevelType type, int moves, std::vector<LevelAttemptData> plays) {
    LevelData d;
    d.stageNum = stage;
    d.levelType = type;
    d.currentMoves = moves;
    d.botAttempts = std::move(plays);
    return d;
}

// A file that can't be opened reads as an empty string, so a missing log shows up as a failed
// comparison.
std::string Read(const std::string& path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(LevelBalancer, WorkedExampleProposesNineteenMoves) {
    LevelBalancer b;
    // The wins use 16, 18 and 20 moves, 18 on average, so awmr is 18 / 20 = 0.9. Three wins in
    // four plays give wr 0.75.
    auto level = Level(25, LevelType::Hard, 20, {{16, true}, {18, true}, {20, true}, {20, false}});
    level.tds = b.CalculateTDS(level);
    EXPECT_NEAR(level.tds, 0.7525f, 1e-5);
    // 0 and 8 are the variance range to normalise against. The wins' squared distances from 18 sum
    // to 8, and 8 / (3 - 1) = 4 lies halfway, hence 0.5. The call also writes its figures into the
    // level, which the checks below read.
    EXPECT_NEAR(b.CalculateCDS(level, 0, 8), 0.6f, 1e-6);
    EXPECT_NEAR(level.awmr, 0.9f, 1e-6);
    EXPECT_FLOAT_EQ(level.wr, 0.75f);
    EXPECT_FLOAT_EQ(level.normalisedMv, 0.5f);
    // (0.2 * (0.6 - 0.7525) + 1) * 20 = 19.39, which rounds to 19. This relies on the cds that
    // CalculateCDS stored in the level.
    EXPECT_EQ(b.CalculateNewMoves(level), 19);
}

TEST(LevelBalancer, RecalculateAllLevelsUsesGlobalVarianceRange) {
    LogCapture log;
    LevelBalancer b;
    b.allLevels = {
        Level(1, LevelType::Normal, 20, {{10, true}, {10, true}}),               // variance 0
        Level(2, LevelType::Normal, 20, {{10, true}, {14, true}, {12, false}}),  // variance 8
        Level(3, LevelType::OneShot, 20, {{12, false}, {20, false}}),            // never won
        Level(4, LevelType::Normal, 20, {}),                                     // no plays
    };
    b.allLevels[3].awmr = 0.3f;  // kept when there are no plays
    // The range has to be known before any level can be normalised. Level 2's loss stays out of
    // its variance: the wins 10 and 14 give 8, while counting the 12 as well would give 4.
    b.RecalculateAllLevels();
    EXPECT_TRUE(log.Contains("Calculated Global Min MV: 0, Max MV: 8"));
    EXPECT_TRUE(log.Contains("All levels recalculated!"));
    EXPECT_FLOAT_EQ(b.allLevels[0].wr, 1);
    EXPECT_FLOAT_EQ(b.allLevels[0].normalisedMv, 0);
    EXPECT_FLOAT_EQ(b.allLevels[1].normalisedMv, 1);
    // Never won: awmr 0, wr 0, mv 0 -> cds = w2 + w3 * (0 - 0) / 8.
    EXPECT_FLOAT_EQ(b.allLevels[2].awmr, 0);
    EXPECT_FLOAT_EQ(b.allLevels[2].cds, 0.4f);
    EXPECT_FLOAT_EQ(b.allLevels[3].cds, 0);
    EXPECT_FLOAT_EQ(b.allLevels[3].awmr, 0.3f);
    // The target doesn't depend on plays, so even a level nobody has played gets one.
    EXPECT_GT(b.allLevels[3].tds, 0);
}

TEST(LevelBalancer, NoTwoWinsAnywhereLeavesVarianceTermAtZero) {
    LogCapture log;
    LevelBalancer b;
    b.allLevels = {Level(1, LevelType::Normal, 20, {{10, true}, {12, false}})};
    b.RecalculateAllLevels();
    // This is the lowest float, the maximum's starting value: a level with a single win has no
    // variance and leaves the range untouched.
    EXPECT_TRUE(log.Contains("Max MV: -3.4028235E+38"));
    EXPECT_FLOAT_EQ(b.allLevels[0].normalisedMv, 0);
}

TEST(LevelBalancer, NewMovesClampAndRoundHalfToEven) {
    struct Case {
        int moves;
        float cds, tds;
        int expected;
    };
    // raw = (0.2 * (cds - tds) + 1) * moves
    const Case cases[] = {
        {25, 0.0f, 0.0f, 25},  {0, 0.5f, 0.5f, 5},     {200, 0.5f, 0.5f, 100}, {10, 0.5f, 0.25f, 10},
        {50, 0.25f, 0.0f, 52}, {50, 0.75f, 0.0f, 58},  {2, 0.0f, 0.0f, 5},
    };
    LevelBalancer b;
    // The clamp runs from 5 to 100, so 0 and 2 moves become 5 and 200 becomes 100. The ties go to
    // the even neighbour: 10.5 to 10, 52.5 to 52 and 57.5 to 58.
    for (const auto& c : cases) {
        LevelData d;
        d.currentMoves = c.moves;
        d.cds = c.cds;
        d.tds = c.tds;
        EXPECT_EQ(b.CalculateNewMoves(d), c.expected) << c.moves << " " << c.cds << " " << c.tds;
    }
    // 12.5 -> 12 and 13.5 -> 14: moves 10 with a gap making raw exactly x.5.
    LevelData half;
    half.currentMoves = 25;
    half.cds = 0.5f;
    half.tds = 0.0f;  // (0.1 + 1) * 25 = 27.5 -> 28
    EXPECT_EQ(b.CalculateNewMoves(half), 28);
    half.currentMoves = 5;
    half.cds = 2.5f;  // (0.5 + 1) * 5 = 7.5 -> 8
    EXPECT_EQ(b.CalculateNewMoves(half), 8);
    // Below a tie with an even whole part the result goes down; rounding halves up would give 13
    // here.
    half.cds = -2.5f;
    half.currentMoves = 25;  // (1 - 0.5) * 25 = 12.5 -> 12
    EXPECT_EQ(b.CalculateNewMoves(half), 12);
}

// A sensitivity or weight that is no number keeps the level's limit within the
// clamp: it used to give -2147483648.
TEST(LevelBalancer, AProposalIsAlwaysWithinTheClampWhateverTheFigures) {
    for (float k : {std::nanf(""), INFINITY, -INFINITY}) {
        LevelBalancer b;
        b.kAdjustmentSensitivity = k;
        LevelData l = Level(12, LevelType::Normal, 25, {{20, true}});
        // cds and tds must differ: with a gap of -0.5 an infinite sensitivity gives an infinite
        // raw value, not infinity times zero.
        l.cds = 0.1f;
        l.tds = 0.6f;
        // The proposal falls back to the current moves, not to either end of the clamp.
        EXPECT_EQ(b.CalculateNewMoves(l), 25) << k;
        // The fallback is clamped too, so 400 comes out as 100.
        l.currentMoves = 400;
        EXPECT_EQ(b.CalculateNewMoves(l), 100) << k;
    }
}

TEST(ResultLog, AppendsToTheLevelsLineOrAddsOne) {
    TempDir dir;
    const auto path = dir.File("AutoplayResult.csv");
    ASSERT_TRUE(SaveAutoplayResult(path, 12, 17, true));
    ASSERT_TRUE(SaveAutoplayResult(path, 3, 9, false));
    ASSERT_TRUE(SaveAutoplayResult(path, 12, 25, false));
    ASSERT_TRUE(SaveAutoplayResult(path, 12, 20, true));
    // Lines stand in the order their levels were first saved, not by number, and later plays of
    // level 12 join its first line.
    EXPECT_EQ(Read(path), "12,17,True,25,False,20,True\n3,9,False\n");
    auto h = LoadAutoplayHistory(path);
    ASSERT_TRUE(h);
    ASSERT_EQ(h->size(), 2u);
    EXPECT_EQ(h->levels()[0].number, 12);
    EXPECT_EQ(*h->Find(12), (std::vector<AutoplayPlay>{{17, true}, {25, false}, {20, true}}));
    // Writing the parsed history back must give the same text, so reading and saving lose nothing.
    ASSERT_TRUE(UpdatAutoplayHistory(path, *h));
    EXPECT_EQ(Read(path), "12,17,True,25,False,20,True\n3,9,False\n");
}

TEST(ResultLog, ReadingRules) {
    struct Case {
        const char* text;
        bool ok;
        // Left empty for text that must be refused, as a single bad line yields no history at all.
        std::vector<std::pair<int, size_t>> levels;  // level -> plays
    };
    const Case cases[] = {
        {"1,5,True\n\n   \n2,7\n", true, {{1, 1}}},               // blank and short lines skipped
        {"1,5,True,6\n", true, {{1, 1}}},                         // an odd field left over
        {"1,5,True\n1,6,False,7,True\n", true, {{1, 2}}},         // a later line replaces
        {"1,5,True\r\n2,6,false\r\n", true, {{1, 1}, {2, 1}}},    // CRLF, any case
        {"1,5,True\n2,x,False\n", false, {}},                     // a bad number fails all
        {"1,5,Maybe\n", false, {}},
        {"one,5,True\n", false, {}},
        {"\xEF\xBB\xBF" "1,5,True\n", true, {{1, 1}}},           // a byte-order mark is skipped
        {"1,1000,True\n", true, {{1, 1}}},                       // the most moves a play may use
        {"1,1001,True\n", false, {}},                            // no level has so many
        {"1,100000000,True\n", false, {}},
        {"1,-1,False\n", false, {}},
    };
    for (const auto& c : cases) {
        auto h = ParseAutoplayHistory(c.text);
        ASSERT_EQ(static_cast<bool>(h), c.ok) << c.text;
        // A refused text has no levels to compare; its message must at least name a line.
        if (!h) {
            EXPECT_NE(h.Describe().find("line"), std::string::npos) << h.Describe();
            continue;
        }
        ASSERT_EQ(h->size(), c.levels.size()) << c.text;
        for (size_t i = 0; i < c.levels.size(); ++i) {
            EXPECT_EQ(h->levels()[i].number, c.levels[i].first);
            // The count tells replacing from appending: level 1 with one play and then a line of
            // two must end with 2, not 3.
            EXPECT_EQ(h->levels()[i].plays.size(), c.levels[i].second);
        }
    }
}
