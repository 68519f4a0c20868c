// Obstacles hit by the matches next to them, and carpet spread by matches and by
// the swap of a special piece.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "effects_play.h"

namespace {

using fx::Plain;
using fx::Put;

// ---- Carpet and matches -------------------------------------------------------------

// Swapping (2,2) with (2,3) brings R up and makes R R R in row 2, cells (0..2, 2).
const std::vector<std::string> kRowOfThree = {
    "YPBGY",
    "BGYPB",
    "RRGBP",
    "PBRYG",
    "GYPBY",
};

struct MatchCarpetCase {
    const char* name;
    std::vector<std::pair<int, int>> carpet;
    bool goalComplete;
    std::string row1, row2;  // carpet of rows 1 and 2 right after the swap
    int goalLeft;
};

void PrintTo(const MatchCarpetCase& c, std::ostream* os) { *os << c.name; }

class MatchCarpet : public testing::TestWithParam<MatchCarpetCase> {};

TEST_P(MatchCarpet, SpreadsOnlyFromAMatchThatTouchesCarpet) {
    const MatchCarpetCase& c = GetParam();
    auto level = TestLevel::FromRows(kRowOfThree);
    fx::LayCarpet(level, c.carpet, 30);
    if (c.goalComplete) {
        level.lm().Goal1Number = 0;
        level.lm().IsGoal1Complete = true;
        ASSERT_TRUE(PlayFrames(level, 1));  // the board lets go of the finished goal
    }
    level.grid().SwapPieces(level.PieceAt(2, 2), level.PieceAt(2, 3));
    const auto carpet = fx::CarpetRows(level);
    EXPECT_EQ(carpet[1], c.row1);
    EXPECT_EQ(carpet[2], c.row2);
    EXPECT_EQ(level.lm().Goal1Number, c.goalLeft);
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MatchCarpet,
    testing::Values(
        // One carpeted cell of three: the other two are carpeted, two goal steps.
        MatchCarpetCase{"OneCellOnCarpet", {{0, 2}}, false, "-----", "___--", 28},
        // Carpet next to the match but under none of its cells: nothing is laid.
        MatchCarpetCase{"CarpetOnlyBesideTheMatch", {{0, 1}, {3, 2}}, false, "_----", "---_-", 30},
        // The carpet goal is complete: nothing lays carpet any more.
        MatchCarpetCase{"GoalComplete", {{0, 2}}, true, "-----", "_----", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Carpet and the swap of a special ---------------------------------------------------

struct SwapCarpetCase {
    const char* name;
    std::pair<int, int> carpet;
    std::vector<std::string> after;  // carpet once the column cleaner has run
};

void PrintTo(const SwapCarpetCase& c, std::ostream* os) { *os << c.name; }

class SpecialSwapCarpet : public testing::TestWithParam<SwapCarpetCase> {};

TEST_P(SpecialSwapCarpet, TheSpecialStandsOnCarpetWhenItFires) {
    const SwapCarpetCase& c = GetParam();
    // A column cleaner in (2,2) swapped with the normal piece on its right.
    auto level = TestLevel::FromRows(Put(Plain(6, 5), 2, 2, 'c'));
    fx::LayCarpet(level, {c.carpet}, 30);
    level.grid().SwapPieces(level.PieceAt(2, 2), level.PieceAt(3, 2));
    EXPECT_TRUE(level.grid().IsCarpeted(3, 2)) << "the cleaner's new cell is carpeted before it fires";
    ASSERT_TRUE(PlayFor(level, 0.2));
    EXPECT_EQ(fx::CarpetRows(level), c.after);
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpecialSwapCarpet,
    testing::Values(
        // From a carpeted cell onto a bare one: the carpet goes with the special,
        // and its column is carpeted.
        SwapCarpetCase{"FromCarpetOntoBare", {2, 2}, {"---_--", "---_--", "--__--", "---_--", "---_--"}},
        // The normal piece that goes onto the special's bare cell gets no carpet.
        SwapCarpetCase{"FromBareOntoCarpet", {3, 2}, {"---_--", "---_--", "---_--", "---_--", "---_--"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Obstacles next to a match ------------------------------------------------------------

// Swapping (0,2) with (0,3) brings R into the corner: an L of five with the
// stone in (1,1) in its inner corner, next to two of its cells.
const std::vector<std::string> kLWithStoneInside = {
    "RYBGP",
    "RSPYB",
    "GRRBY",
    "RBYPG",
    "YPGBR",
};

// Swapping (2,2) with (2,3) makes R R R in row 2; the stone in (1,1) stands next
// to one of its cells.
const std::vector<std::string> kRowWithStoneAbove = {
    "YBGPY",
    "PSYBG",
    "RRGYB",
    "BYRGP",
    "GPBYR",
};

struct ObstacleCase {
    const char* name;
    std::vector<std::string> rows;
    std::pair<int, int> swapA, swapB;
    bool clearByMatch;
    int stepAfter;  // -1: the stone is gone
};

void PrintTo(const ObstacleCase& c, std::ostream* os) { *os << c.name; }

class ObstacleBesideMatch : public testing::TestWithParam<ObstacleCase> {};

TEST_P(ObstacleBesideMatch, IsHitOncePerMatchedCellNextToIt) {
    const ObstacleCase& c = GetParam();
    auto level = TestLevel::FromRows(c.rows);
    tav::Ref<MyGamePiece> stone(level.PieceAt(1, 1));
    ASSERT_TRUE(stone);
    ASSERT_EQ(stone->type, PieceType::Stone);
    ASSERT_EQ(stone->currentStep, 1) << "a stone has two layers";
    stone->clearByMatch = c.clearByMatch;

    const int moves = level.lm().CurrentMoveNumber;
    level.grid().SwapPieces(level.PieceAt(c.swapA.first, c.swapA.second),
                            level.PieceAt(c.swapB.first, c.swapB.second));
    ASSERT_EQ(level.lm().CurrentMoveNumber, moves - 1) << "the swap made no match";
    ASSERT_TRUE(PlayFor(level, 0.3));  // the match is cleared; the refill has not begun to fall
    if (c.stepAfter < 0) {
        EXPECT_NE(level.TypeAt(1, 1), PieceType::Stone);
    } else {
        ASSERT_TRUE(stone);
        EXPECT_EQ(level.PieceAt(1, 1), stone.get());
        EXPECT_EQ(stone->currentStep, c.stepAfter);
    }
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ObstacleBesideMatch,
    testing::Values(ObstacleCase{"InnerCornerOfAnL", kLWithStoneInside, {0, 2}, {0, 3}, true, -1},
                    ObstacleCase{"BesideAStraightThree", kRowWithStoneAbove, {2, 2}, {2, 3}, true, 0},
                    ObstacleCase{"NotHitByMatches", kLWithStoneInside, {0, 2}, {0, 3}, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObstacleBesideMatch, APlanesOriginHitsItsNeighboursWhenTheNextRefillStarts) {
    // The plane's target is never in its own column, so the stone below it is
    // hit only as a neighbour of the cell the plane left.
    auto level = TestLevel::FromRows(Put(Put(Plain(6, 6), 2, 2, 'p'), 2, 3, 'S'));
    tav::Ref<MyGamePiece> stone(level.PieceAt(2, 3));
    ASSERT_TRUE(stone);
    ASSERT_EQ(stone->currentStep, 1);
    ASSERT_TRUE(fx::Fire(level, 2, 2));  // launches after 0.5 s, refills 0.2 s later
    ASSERT_TRUE(PlayFor(level, 0.6));
    EXPECT_EQ(level.TypeAt(2, 2), PieceType::Empty) << "the plane has left its cell";
    EXPECT_EQ(stone->currentStep, 1) << "hit before the refill started";
    ASSERT_TRUE(PlayFor(level, 0.15));
    ASSERT_TRUE(stone);
    EXPECT_EQ(stone->currentStep, 0);
    EXPECT_TRUE(level.grid().completeList.empty());
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

}  // namespace
