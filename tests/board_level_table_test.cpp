// Reading level lines from the level table, and choosing which level a board loads.

#include <gtest/gtest.h>

#include "autoplay/autoplay_manager.h"
#include "board/level_table.h"
#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "progress/player_keys.h"

namespace {

using Pos = MyGrid::PiecePosition;
using NPos = MyGrid::NormalPiecePosition;

// A board and level session on one object that is never enabled: only the loader runs.
struct Loader {
    // The runtime must stay the first member: members initialise in declaration order, and object
    // on the next line is a reference obtained from it.
    tav::HeadlessRuntime rt{tav::MakeMemoryStore()};
    tav::GameObject& object = rt.CreateObject("Board");
    LevelManager* lm = nullptr;
    MyGrid* grid = nullptr;

    explicit Loader(const std::string& table) {
        // Deactivated before the components are added, so no creation step picks a level of its
        // own. The tests' explicit LoadLevelProperties calls are then the sole source of loaded
        // values.
        object.SetActive(false);
        lm = &object.AddComponent<LevelManager>();
        grid = &object.AddComponent<MyGrid>();
        // Linked by hand because the object is never activated here; in Chooser, below, activation
        // makes the board find its session itself.
        grid->LM = lm;
        grid->textFile = "test-levels.csv";
        // The override must carry the same name as textFile, since that is the name the loader
        // looks up.
        tav::OverrideTextAsset("test-levels.csv", table);
    }
    // Overrides are registered through free functions and do not belong to this object, so without
    // this call they would outlast the test and be seen by the next one.
    ~Loader() { tav::ClearTextAssetOverrides(); }
};

// Everything the loader may change, for before/after comparisons.
struct Snapshot {
    // Take fills these by position, and the ints convert into one another without a diagnostic, so
    // keep this order in step with its initialiser list.
    int moves, g1t, g1n, g2t, g2n, x, y, difficulty;
    bool two;
    std::vector<tav::Vec2> deleted;
    std::vector<Pos> obstacles, carpet;
    std::vector<NPos> normal;
    std::vector<bool> selections;
    std::vector<int> colours;
    // The defaulted comparison covers each member, including ones added later. A new member must
    // also be filled in Take: a trailing one left out is value-initialised on both sides and would
    // compare equal whatever the loader did.
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const Loader& l) {
    return {l.lm->moveNumber, l.lm->Goal1Type, l.lm->Goal1Number, l.lm->Goal2Type, l.lm->Goal2Number,
            l.grid->xDim,    l.grid->yDim,     l.lm->difficulty,  l.lm->TwoGoals,  l.grid->DeletedPieces,
            l.grid->ObstaclesPieces, l.grid->carpetPieces, l.grid->normalPieces, l.lm->selections,
            l.lm->availableNormalPieces};
}

// Fields count from 0: level 12, 25 moves, the two-goal flag, goal pairs 1,20 and 0,0, size 7 by
// 8, then 2 deleted cells and 1 obstacle at fields 9 and 10. The lists follow: 0,0 and 6,0, then
// 3,4,Stone. The predefined count sits at 11 + 2*2 + 3*1 = 18 and is 0, followed by difficulty 2,
// 4 colours (0 to 3) and carpet count 0.
const char* kExample = "12,25,False,1,20,0,0,7,8,2,1,0,0,6,0,3,4,Stone,0,2,4,0,1,2,3,0";

}  // namespace

TEST(LevelTable, ExampleLineFillsSessionAndLayout) {
    Loader l(kExample);
    l.grid->LoadLevelProperties(12);
    EXPECT_EQ(l.lm->moveNumber, 25);
    EXPECT_FALSE(l.lm->TwoGoals);
    EXPECT_EQ(l.lm->Goal1Type, 1);
    EXPECT_EQ(l.lm->Goal1Number, 20);
    EXPECT_EQ(l.grid->xDim, 7);
    EXPECT_EQ(l.grid->yDim, 8);
    EXPECT_EQ(l.grid->DeletedPieces, (std::vector<tav::Vec2>{{0, 0}, {6, 0}}));
    EXPECT_EQ(l.grid->ObstaclesPieces, (std::vector<Pos>{{PieceType::Stone, 3, 4}}));
    EXPECT_TRUE(l.grid->normalPieces.empty());
    EXPECT_EQ(l.lm->difficulty, 2);
    EXPECT_EQ(l.lm->availableNormalPieces, (std::vector<int>{0, 1, 2, 3}));
    // One flag per colour index 0 to 4, derived from the colour list: 0 to 3 are listed, 4 is not.
    EXPECT_EQ(l.lm->selections, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_TRUE(l.grid->carpetPieces.empty());
}

TEST(LevelTable, FullTailWithPredefinedPiecesAndCarpet) {
    Loader l("3,30,True,0,10,27,5,5,6,1,2,4,0,1,1,Sohan3,2,2,Rock,2,0,5,1,3,5,3,2,2,2,3,2,1,4,4,4");
    l.grid->LoadLevelProperties(3);
    EXPECT_TRUE(l.lm->TwoGoals);
    // Field 5 holds 27, so this also pins the value of kCarpetGoal that level tables rely on.
    EXPECT_EQ(l.lm->Goal2Type, LevelManager::kCarpetGoal);
    EXPECT_EQ(l.lm->Goal2Number, 5);
    EXPECT_EQ(l.grid->DeletedPieces, (std::vector<tav::Vec2>{{4, 0}}));
    // An unknown obstacle name loads as a bubble.
    EXPECT_EQ(l.grid->ObstaclesPieces,
              (std::vector<Pos>{{PieceType::Sohan3, 1, 1}, {PieceType::Bubble, 2, 2}}));
    // The line gives each piece as x, y, colour, while the struct holds the colour first: 0,5,1
    // becomes {1, 0, 5} and 3,5,3 becomes {3, 3, 5}.
    EXPECT_EQ(l.grid->normalPieces, (std::vector<NPos>{{1, 0, 5}, {3, 3, 5}}));
    EXPECT_EQ(l.lm->difficulty, 2);
    EXPECT_EQ(l.lm->availableNormalPieces, (std::vector<int>{2, 3}));
    EXPECT_EQ(l.grid->carpetPieces, (std::vector<Pos>{{PieceType::Carpet, 1, 4}, {PieceType::Carpet, 4, 4}}));
}

// One level line and what must be in the session and on the board after loading it; name becomes
// the test's suffix, so it must be unique within the suite and a valid identifier.
struct TailCase {
    const char* name;
    const char* line;
    std::vector<int> colours;
    std::vector<bool> selections;
    std::vector<Pos> carpet;
    int difficulty;
};

class LevelTableTail : public testing::TestWithParam<TailCase> {};

TEST_P(LevelTableTail, ColoursAndCarpet) {
    const TailCase& c = GetParam();
    Loader l(c.line);
    // Stale values are planted so that a case passes only if the loader overwrites them. A line
    // that ends right after its predefined count must still reset difficulty to 0, colours to all
    // five and the carpet to none.
    l.lm->difficulty = 9;
    l.grid->carpetPieces = {{PieceType::Carpet, 9, 9}};
    l.grid->LoadLevelProperties(5);
    EXPECT_EQ(l.lm->availableNormalPieces, c.colours);
    EXPECT_EQ(l.lm->selections, c.selections);
    EXPECT_EQ(l.grid->carpetPieces, c.carpet);
    EXPECT_EQ(l.lm->difficulty, c.difficulty);
}

// The part after the predefined count (field 11 in these lines) may stop early, and defaults fill
// the rest. In the last case the carpet count is 3 but only 0,1,2,2,3 follows: the pairs (0,1) and
// (2,2) load and the lone 3 is dropped. Unlike the other lists, a carpet list that is too short is
// no error.
INSTANTIATE_TEST_SUITE_P(
    Lines, LevelTableTail,
    testing::Values(
        TailCase{"TailStopsAfterDifficulty", "5,20,False,1,10,0,0,5,5,0,0,0,3", {0, 1, 2, 3, 4},
                 {true, true, true, true, true}, {}, 3},
        TailCase{"TailStopsAfterPredefinedCount", "5,20,False,1,10,0,0,5,5,0,0,0", {0, 1, 2, 3, 4},
                 {true, true, true, true, true}, {}, 0},
        TailCase{"ColoursZeroAndThree", "5,20,False,1,10,0,0,5,5,0,0,0,1,2,0,3,0", {0, 3},
                 {true, false, false, true, false}, {}, 1},
        TailCase{"ColoursWithoutCarpetCount", "5,20,False,1,10,0,0,5,5,0,0,0,1,1,4", {4},
                 {false, false, false, false, true}, {}, 1},
        TailCase{"ShortCarpetListLoadsCompletePairs", "5,20,False,1,10,0,0,5,5,0,0,0,1,1,4,3,0,1,2,2,3",
                 {4}, {false, false, false, false, true},
                 {{PieceType::Carpet, 0, 1}, {PieceType::Carpet, 2, 2}}, 1}),
    [](const testing::TestParamInfo<TailCase>& i) { return i.param.name; });

// The flag is matched against the exact spelling "True"; other text, such as "true", means one
// goal.
TEST(LevelTable, LowerCaseTrueGivesOneGoal) {
    Loader l("4,20,true,1,10,3,12,5,5,0,0,0");
    l.grid->LoadLevelProperties(4);
    EXPECT_FALSE(l.lm->TwoGoals);
    // The second goal's fields are stored all the same.
    EXPECT_EQ(l.lm->Goal2Type, 3);
    EXPECT_EQ(l.lm->Goal2Number, 12);
}

// Both lines for level 4 are well formed, and the values of the second stand: 33 moves on a 6 by 7
// board. The line between them also checks that other levels, a carriage return and a blank line
// do not disturb the scan.
TEST(LevelTable, LaterLineOfTheSameLevelWins) {
    Loader l("4,20,False,1,10,0,0,5,5,0,0,0\n"
             "6,99,False,1,10,0,0,9,9,0,0,0\r\n"
             "\n"
             "4,33,False,2,11,0,0,6,7,0,0,0\n");
    l.grid->LoadLevelProperties(4);
    EXPECT_EQ(l.lm->moveNumber, 33);
    EXPECT_EQ(l.lm->Goal1Type, 2);
    EXPECT_EQ(l.grid->xDim, 6);
    EXPECT_EQ(l.grid->yDim, 7);
}

// "07" and "7" are the same number but different text, so the line is not found and nothing
// changes.
TEST(LevelTable, LevelNumberIsComparedAsText) {
    Loader l("07,20,False,1,10,0,0,5,5,0,0,0");
    const Snapshot before = Take(l);
    l.grid->LoadLevelProperties(7);
    EXPECT_EQ(Take(l), before);
}

// The line has 11 + 2*1 + 3*1 = 16 fields, so field 16, the predefined count, is absent. That case
// differs from a count of 0: difficulty, colours and carpet keep their old values instead of being
// reset, although the predefined pieces are still cleared.
TEST(LevelTable, LineWithoutPredefinedCountKeepsTheTail) {
    // 11 + 2D + 3O fields: deleted cells and obstacles only.
    Loader l("8,20,False,1,10,0,0,6,6,1,1,5,5,2,3,Stone");
    l.lm->difficulty = 3;
    l.lm->availableNormalPieces = {1, 2};
    l.grid->carpetPieces = {{PieceType::Carpet, 1, 1}};
    l.grid->normalPieces = {{2, 0, 0}};
    l.grid->LoadLevelProperties(8);
    EXPECT_EQ(l.grid->DeletedPieces, (std::vector<tav::Vec2>{{5, 5}}));
    EXPECT_EQ(l.grid->ObstaclesPieces, (std::vector<Pos>{{PieceType::Stone, 2, 3}}));
    EXPECT_TRUE(l.grid->normalPieces.empty());
    EXPECT_EQ(l.lm->difficulty, 3);
    EXPECT_EQ(l.lm->availableNormalPieces, (std::vector<int>{1, 2}));
    EXPECT_EQ(l.grid->carpetPieces, (std::vector<Pos>{{PieceType::Carpet, 1, 1}}));
}

// Surrounding spaces and a leading plus are accepted in number fields: " 21 " reads as 21 and "+1"
// as 1.
TEST(LevelTable, NumbersMayCarrySpacesAndSigns) {
    Loader l("2, 21 ,False,+1,10,0,0, 5,5,0,0,0");
    l.grid->LoadLevelProperties(2);
    EXPECT_EQ(l.lm->moveNumber, 21);
    EXPECT_EQ(l.lm->Goal1Type, 1);
    EXPECT_EQ(l.grid->xDim, 5);
}

TEST(LevelTable, NoTableOrNoLineChangesNothing) {
    Loader l("3,20,False,1,10,0,0,5,5,0,0,0");
    const Snapshot before = Take(l);
    l.grid->LoadLevelProperties(4);
    EXPECT_EQ(Take(l), before);
    // Level 3 does have a line, so the empty table name alone must be what stops this second load.
    l.grid->textFile.clear();
    l.grid->LoadLevelProperties(3);
    EXPECT_EQ(Take(l), before);
}

// The where text counts lines from 1 but fields from 0, so in "9,many" the word is field 1. A
// field that is present is quoted; one that is missing is given by number alone.
struct MalformedCase {
    const char* name;
    const char* table;
    const char* where;  // what the log line must name
};

class LevelTableMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(LevelTableMalformed, ReportsWhereAndLeavesTheBoardAsItWas) {
    const MalformedCase& c = GetParam();
    Loader l(c.table);
    // Recognisable old values are set in the layout and the session, so a load that wrote some
    // fields before meeting the bad one would show up in the comparison. Parsing has to finish
    // before anything is stored.
    l.grid->xDim = 3;
    l.grid->yDim = 4;
    l.grid->DeletedPieces = {{1, 1}};
    l.grid->ObstaclesPieces = {{PieceType::Stone, 0, 0}};
    l.grid->normalPieces = {{1, 2, 2}};
    l.grid->carpetPieces = {{PieceType::Carpet, 0, 3}};
    l.lm->moveNumber = 17;
    l.lm->availableNormalPieces = {0, 4};
    const Snapshot before = Take(l);
    tav::LogCapture log;
    l.grid->LoadLevelProperties(9);
    EXPECT_EQ(Take(l), before);
    ASSERT_TRUE(log.Contains(c.where)) << "log:\n" << (log.lines().empty() ? "" : log.lines()[0]);
}

// A cut list is reported at the first absent field: two deleted cells need fields 11 to 14, and
// DeletedPairsCut ends at 13. HugeCount claims 2000000000 cells but is stopped the same way at
// field 12, with the 0 at field 11 taken as the first coordinate. NumberTooLarge exceeds a 32-bit
// int. A carpet list may run short, yet a word inside it is still an error.
INSTANTIATE_TEST_SUITE_P(
    Tables, LevelTableMalformed,
    testing::Values(
        MalformedCase{"WordForMoves", "9,many,False,1,10,0,0,5,5,0,0,0", "line 1, field 1 \"many\""},
        MalformedCase{"WordForWidth", "1,2\n9,20,False,1,10,0,0,five,5,0,0,0", "line 2, field 7 \"five\""},
        MalformedCase{"TooFewFields", "9,20,False,1,10", "line 1, field 5"},
        MalformedCase{"DeletedPairsCut", "9,20,False,1,10,0,0,5,5,2,0,1,1,2", "line 1, field 14"},
        MalformedCase{"ObstacleTripleCut", "9,20,False,1,10,0,0,5,5,0,2,1,1,Stone,2,2", "line 1, field 16"},
        MalformedCase{"ObstacleCoordinateWord", "9,20,False,1,10,0,0,5,5,0,1,x,1,Stone,0", "line 1, field 11 \"x\""},
        MalformedCase{"PredefinedPiecesCut", "9,20,False,1,10,0,0,5,5,0,0,2,1,1,3", "line 1, field 15"},
        MalformedCase{"ColourListCut", "9,20,False,1,10,0,0,5,5,0,0,0,1,3,0,1", "line 1, field 16"},
        MalformedCase{"CarpetCoordinateWord", "9,20,False,1,10,0,0,5,5,0,0,0,1,1,2,1,a,b", "line 1, field 16 \"a\""},
        MalformedCase{"NegativeCount", "9,20,False,1,10,0,0,5,5,-3,0,0", "line 1, field 9 \"-3\""},
        MalformedCase{"HugeCount", "9,20,False,1,10,0,0,5,5,2000000000,0,0", "line 1, field 12"},
        MalformedCase{"BoardTooLargeToBuild", "9,20,False,1,10,0,0,100000,100000,0,0,0", "line 1, field 7"},
        MalformedCase{"NegativeHeight", "9,20,False,1,10,0,0,5,-5,0,0,0", "line 1, field 8 \"-5\""},
        MalformedCase{"NumberTooLarge", "9,99999999999,False,1,10,0,0,5,5,0,0,0", "line 1, field 1 \"99999999999\""},
        // A sound earlier line of the level does not load when a later one is broken.
        MalformedCase{"LaterDuplicateBroken", "9,20,False,1,10,0,0,5,5,0,0,0\r\n9,20,False,1,10,0,0,5,z,0,0,0",
                      "line 2, field 8 \"z\""}),
    [](const testing::TestParamInfo<MalformedCase>& i) { return i.param.name; });

// An unknown colour does not reject the line the way a malformed field does: the load completes
// and the log carries a message. The colour indices with a selection flag end at 4.
TEST(LevelTable, ColourWithoutALookIsLoadedAndReported) {
    Loader l("5,20,False,1,10,0,0,5,5,0,0,0,1,2,1,9,0");
    tav::LogCapture log;
    l.grid->LoadLevelProperties(5);
    EXPECT_EQ(l.lm->availableNormalPieces, (std::vector<int>{1, 9}));  // stored as read
    EXPECT_TRUE(log.Contains("plays colour 9, which no piece can show"));
}

// Matching is exact and case-sensitive. Any other name, the empty one included, gives Bubble, so a
// misspelt obstacle loads without an error.
TEST(LevelTable, ObstacleNamesMapToKinds) {
    EXPECT_EQ(MyGrid::InitializeObstacleMode("Stone"), PieceType::Stone);
    EXPECT_EQ(MyGrid::InitializeObstacleMode("GiftBox_Empty2"), PieceType::GiftBox_Empty2);
    EXPECT_EQ(MyGrid::InitializeObstacleMode("Doughnut"), PieceType::Doughnut);
    EXPECT_EQ(MyGrid::InitializeObstacleMode("Rock"), PieceType::Bubble);
    EXPECT_EQ(MyGrid::InitializeObstacleMode("stone"), PieceType::Bubble);
    EXPECT_EQ(MyGrid::InitializeObstacleMode(""), PieceType::Bubble);
}

// Stricter than the loader: each level from 1 to 140 must have exactly one line with the full
// tail, at least three colours and obstacles inside its own board, though the loader itself
// accepts duplicates and shorter lines.
TEST(LevelTable, ShippedTableLoadsEveryLevel) {
    const auto table = tav::ReadTextAsset("levels.csv");
    ASSERT_TRUE(table);
    for (int level = 1; level <= 140; ++level) {
        // A fresh capture for each level, so a logged message is blamed on the level that caused
        // it.
        tav::LogCapture log;
        const auto lines = ReadLevelLines(*table, "levels.csv", level);
        ASSERT_TRUE(lines) << "level " << level;
        ASSERT_EQ(lines->size(), 1u) << "level " << level;
        const LevelLine& L = lines->front();
        EXPECT_TRUE(L.hasPredefinedCount && L.hasColours) << "level " << level;
        EXPECT_GE(L.colours.size(), 3u) << "level " << level;
        for (const auto& o : L.obstacles) {
            EXPECT_TRUE(o.x >= 0 && o.y >= 0 && o.x < L.xDim && o.y < L.yDim) << "level " << level;
        }
        EXPECT_TRUE(log.lines().empty()) << "level " << level;
    }
}

// ---- Choosing the level ---------------------------------------------------------------------

namespace {

// Levels 3 to 6, each with level + 10 moves and a square board whose side is the level number, so
// either value tells which line was loaded.
const char* kThreeLevels =
    "3,13,False,1,10,0,0,3,3,0,0,0\n"
    "4,14,False,1,10,0,0,4,4,0,0,0\n"
    "5,15,False,1,10,0,0,5,5,0,0,0\n"
    "6,16,False,1,10,0,0,6,6,0,0,0\n";

// A board whose creation (Awake) chooses the level; the object is activated with
// the board disabled, so nothing is built.
struct Chooser {
    tav::HeadlessRuntime rt{tav::MakeMemoryStore()};
    tav::GameObject& object = rt.CreateObject("Board");
    LevelManager* lm = nullptr;
    AutoplayManager* ap = nullptr;
    MyGrid* grid = nullptr;
    Chooser() {
        // Kept inactive until Create, so a test can set its switches and stored keys before the
        // level is chosen.
        object.SetActive(false);
        lm = &object.AddComponent<LevelManager>();
        ap = &object.AddComponent<AutoplayManager>();
        grid = &object.AddComponent<MyGrid>();
        grid->SetEnabled(false);
        grid->textFile = "choose-levels.csv";
        tav::OverrideTextAsset("choose-levels.csv", kThreeLevels);
    }
    ~Chooser() { tav::ClearTextAssetOverrides(); }
    // Activation triggers the choice, so call this last. The level is read back from the moves: 14
    // moves mean level 4. With no line loaded, moveNumber stays 0 and the result is -10. A custom
    // move limit makes the result meaningless, so such tests look at xDim instead.
    int Create() {
        object.SetActive(true);
        return lm->moveNumber - 10;  // the level loaded (0: none)
    }
};

}  // namespace

TEST(LevelChoice, ProgressStoreLoadsFinalLevel) {
    Chooser c;
    c.lm->useProgressStore = true;
    SetInt(c.rt.store(), keys::FinalLevel, 5);
    EXPECT_EQ(c.Create(), 5);
    EXPECT_EQ(c.grid->LM.get(), c.lm);
}

// Both the component's switch and the stored one must be on; the level is then the last played
// plus one, 3 + 1 = 4.
TEST(LevelChoice, ContinueToNextLevelLoadsTheOneAfterTheLastPlayed) {
    Chooser c;
    c.lm->continueToNextLevel = true;
    SetInt(c.rt.store(), keys::ContinueToNextLevel, 1);
    SetInt(c.rt.store(), keys::LastPlayedLevel, 3);
    EXPECT_EQ(c.Create(), 4);
}

TEST(LevelChoice, WithoutASourceNothingIsLoaded) {
    Chooser c;
    c.lm->continueToNextLevel = true;  // but the stored switch is off
    EXPECT_EQ(c.Create(), 0 - 10);
}

// last and played are the stored values before the choice; repeats is how many plays each level of
// the run gets.
struct RangeCase {
    const char* name;
    int last, played, repeats;
    int level;         // loaded
    int playedAfter;   // "AutoPlayedTimes" afterwards
};

class LevelChoiceRange : public testing::TestWithParam<RangeCase> {};

// The run covers levels 3 to 6. With last at 4 and 3 repeats, a played count of 2 is below 3, so
// level 4 comes again and the count stays 2; a count of 3 moves on to level 5 and resets it to 0.
// With no last level the run starts at 3. The chosen level is also written to the store under
// LevelNumber.
TEST_P(LevelChoiceRange, PicksTheLevelOfTheRun) {
    const RangeCase& r = GetParam();
    Chooser c;
    c.lm->autoPlay = true;
    c.ap->autoplayRange = true;
    c.ap->autoplayFrom = 3;
    c.ap->autoplayTo = 6;
    c.ap->autoPlayRepeats = r.repeats;
    SetInt(c.rt.store(), keys::LastPlayedLevel, r.last);
    SetInt(c.rt.store(), keys::AutoPlayedTimes, r.played);
    EXPECT_EQ(c.Create(), r.level);
    EXPECT_EQ(GetInt(c.rt.store(), keys::LevelNumber), r.level);
    EXPECT_EQ(GetInt(c.rt.store(), keys::AutoPlayedTimes), r.playedAfter);
}

INSTANTIATE_TEST_SUITE_P(Runs, LevelChoiceRange,
                         testing::Values(RangeCase{"FirstPlay", 0, 0, 3, 3, 0},
                                         RangeCase{"RepeatWhileBelowRepeats", 4, 2, 3, 4, 2},
                                         RangeCase{"NextAfterRepeats", 4, 3, 3, 5, 0},
                                         RangeCase{"OnePlayEach", 4, 1, 1, 5, 0}),
                         [](const testing::TestParamInfo<RangeCase>& i) { return i.param.name; });

TEST(LevelChoice, RangeRunReplacesTheMoveLimit) {
    Chooser c;
    c.lm->autoPlay = true;
    c.ap->autoplayRange = true;
    c.ap->autoplayFrom = 4;
    c.ap->useCustomMoveLimit = true;
    c.ap->customMoveLimit = 7;
    c.Create();
    // The width shows that level 4's line was read; its own 14 moves were then replaced by 7.
    EXPECT_EQ(c.grid->xDim, 4);
    EXPECT_EQ(c.lm->moveNumber, 7);
}

// autoplayThisLevel takes precedence over the range, although both are set: no line is read and
// the width stays 0.
TEST(LevelChoice, AutoplayThisLevelReadsNoLine) {
    Chooser c;
    c.lm->autoPlay = true;
    c.ap->autoplayThisLevel = true;
    c.ap->autoplayRange = true;
    c.ap->autoplayFrom = 4;
    c.Create();
    EXPECT_EQ(c.grid->xDim, 0);
}
