// Which move the automatic player picks: the candidates it sees on a board and
// the three-stage choice among them.
#include <gtest/gtest.h>

#include "autoplay/autoplay_manager.h"
#include "board/my_game_piece.h"
#include "test_level.h"

namespace {

MoveScore Score(int target, int around, int pattern, int special, int normal) {
    return {target, around, pattern, special, normal};
}

// A candidate with only what the choice reads.
MoveCandidate Candidate(MoveScore s, int priority = 5, int row = 0) {
    MoveCandidate c;
    c.score = s;
    c.pairPriority = priority;
    c.largerRow = row;
    return c;
}

const MoveCandidate* Find(const std::vector<MoveCandidate>& list, int x, int y, Cell d) {
    for (const MoveCandidate& c : list)
        if (c.pieceA && c.pieceA->x == x && c.pieceA->y == y && c.direction == d) return &c;
    return nullptr;
}

TestLevel::Options Goal(int type) {
    TestLevel::Options o;
    o.goal1Type = type;
    o.goal1Number = 10;
    return o;
}

constexpr Cell kInPlace{0, 0}, kLeft{-1, 0}, kRight{1, 0}, kUp{0, -1}, kDown{0, 1};

}  // namespace

TEST(AutoplayChoice, ThreeStagesInOrder) {
    struct Case {
        const char* name;
        std::vector<MoveCandidate> candidates;
        size_t chosen;
    };
    const Case cases[] = {
        {"a goal move beats any shape",
         {Candidate(Score(0, 0, 25, 0, 5), 5, 8), Candidate(Score(1, 0, 3, 0, 2)), Candidate(Score(0, 0, 50, 0, 6))},
         1},
        {"goal moves by the five numbers in order",
         {Candidate(Score(2, 0, 25, 3, 9)), Candidate(Score(2, 1, 3, 0, 0)), Candidate(Score(1, 9, 25, 9, 9))}, 1},
        {"equal goal moves: the lower one on the board", {Candidate(Score(2, 0, 3, 0, 1), 5, 3),
                                                           Candidate(Score(2, 0, 3, 0, 1), 5, 6)}, 1},
        {"all equal: the first found", {Candidate(Score(2, 0, 3, 0, 1), 5, 3), Candidate(Score(2, 0, 3, 0, 1), 5, 3)},
         0},
        {"a double shape when all is quiet",
         {Candidate(Score(0, 1, 25, 0, 5), 5, 7), Candidate(Score(0, 0, 50, 0, 10), 5, 2),
          Candidate(Score(0, 0, 50, 0, 10), 5, 4)},
         2},
        {"obstacles around call for a combination instead",
         {Candidate(Score(0, 0, 50, 0, 10), 5, 2), Candidate(Score(0, 2, 0, 0, 8), 25, 1)}, 1},
        {"a strong combination waiting does too",
         {Candidate(Score(0, 0, 50, 0, 10), 5, 2), Candidate(Score(0, 0, 0, 0, 8), 30, 1)}, 1},
        {"combinations by priority, then the lower one",
         {Candidate(Score(0, 0, 0, 0, 9), 25, 5), Candidate(Score(0, 0, 0, 0, 1), 27, 0),
          Candidate(Score(0, 0, 0, 0, 1), 27, 3)},
         2},
        {"no combination: a shape worth more than 9",
         {Candidate(Score(0, 0, 3, 0, 9), 5, 8), Candidate(Score(0, 0, 15, 0, 4), 5, 1),
          Candidate(Score(0, 0, 10, 0, 4), 5, 6)},
         1},
        {"small shapes only: the five numbers decide",
         {Candidate(Score(0, 0, 3, 0, 9), 5, 8), Candidate(Score(0, 1, 3, 0, 3), 5, 1)}, 1},
    };
    TestLevel level = TestLevel::FromRows({"RG", "GR"});
    auto& player = level.board().AddComponent<AutoplayManager>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(player.ChooseAmong(c.candidates), c.chosen);
    }
    EXPECT_EQ(player.ChooseAmong({}), std::nullopt);
}

TEST(AutoplayChoice, ColourClearingBesideAGoalColourGoesFirst) {
    // The red at (1,2) moved left makes five in column 0; the colour-clearing
    // piece at the bottom sits next to a yellow, the goal colour.
    TestLevel level = TestLevel::FromRows(
        {
            "RBGPY",
            "RGYBG",
            "BRGPY",
            "RPYBG",
            "RYGPY",
            "GRPBG",
            "RPBGY",
            "PGYlY",
        },
        Goal(0));
    auto& player = level.board().AddComponent<AutoplayManager>();
    ASSERT_EQ(player.GetMoveScore(1, 2, PieceType::Normal, kLeft).PatternValue, 25);
    const AutoplayDecision d = player.ChooseMove();
    ASSERT_EQ(d.kind, AutoplayDecision::Kind::ImmediateSwap);
    // Found from the yellow left of it, the first in the scan.
    EXPECT_EQ(d.move.pieceA.get(), level.PieceAt(2, 7));
    EXPECT_EQ(d.move.pieceB.get(), level.PieceAt(3, 7));
}

TEST(AutoplayChoice, EqualMovesGoByColumnThenRowThenDirection) {
    {
        // R up at (2,1) and G up at (5,1) both make a three; found first from the
        // yellow above the red, moving down.
        TestLevel level = TestLevel::FromRows({"RRYGGP", "PYRPBG"});
        auto& player = level.board().AddComponent<AutoplayManager>();
        const AutoplayDecision d = player.ChooseMove();
        ASSERT_EQ(d.kind, AutoplayDecision::Kind::Candidate);
        EXPECT_EQ(d.move.pieceA.get(), level.PieceAt(2, 0));
        EXPECT_EQ(d.move.direction, kDown);
    }
    {
        // The row cleaner set off in place or swapped right: the same pair, the same row.
        TestLevel level = TestLevel::FromRows({"rRGB"});
        auto& player = level.board().AddComponent<AutoplayManager>();
        const AutoplayDecision d = player.ChooseMove();
        ASSERT_EQ(d.kind, AutoplayDecision::Kind::Candidate);
        EXPECT_EQ(d.move.pieceA.get(), level.PieceAt(0, 0));
        EXPECT_EQ(d.move.direction, kInPlace);
    }
}

TEST(AutoplayChoice, CandidatesByKindsOfThePair) {
    TestLevel level = TestLevel::FromRows({
        "rcRGBY",  // row cleaner + column cleaner
        "GYbrPB",  // bomb + row cleaner
        "pRpGbb",  // plane + red; two planes around the red; two bombs
        "BGYlcP",  // colour clearing + column cleaner
        "YPGBRG",
    });
    auto& player = level.board().AddComponent<AutoplayManager>();
    const std::vector<MoveCandidate> all = player.CollectCandidates();

    // Two line cleaners: a row and a column through the first one's cell.
    const MoveCandidate* lines = Find(all, 0, 0, kRight);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->score, player.GetMoveScore(0, 0, PieceType::Clear_Row, kInPlace) +
                                player.GetMoveScore(0, 0, PieceType::Clear_Column, kInPlace));
    EXPECT_EQ(lines->pairPriority, 0);

    // A bomb with a row cleaner: three rows and three columns around the bomb.
    const MoveCandidate* cross = Find(all, 2, 1, kRight);
    ASSERT_TRUE(cross);
    MoveScore wide;
    for (int row = 0; row <= 2; ++row) wide += player.GetMoveScore(2, row, PieceType::Clear_Row, kInPlace);
    for (int col = 1; col <= 3; ++col) wide += player.GetMoveScore(col, 1, PieceType::Clear_Column, kInPlace);
    EXPECT_EQ(cross->score, wide);

    // A paper plane and a red that makes no match: kept although it is worth nothing.
    const MoveCandidate* plane = Find(all, 0, 2, kRight);
    ASSERT_TRUE(plane);
    EXPECT_EQ(plane->score, Score(0, 0, 0, 0, 0));
    EXPECT_EQ(plane->pairPriority, 27);

    // A special set off in place pairs with Normal.
    const MoveCandidate* alone = Find(all, 0, 2, kInPlace);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->pairPriority, 27);

    // Colour clearing with another special, neither serving a goal: 500.
    const MoveCandidate* colour = Find(all, 3, 3, kRight);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->score, Score(500, 0, 0, 0, 0));
    EXPECT_EQ(colour->pairPriority, 60);  // looked up the other way round too

    // Two bombs give no candidate; two normal pieces that make nothing neither.
    EXPECT_FALSE(Find(all, 4, 2, kRight));
    EXPECT_FALSE(Find(all, 1, 4, kRight));
    // Every candidate's larger row is that of its lower piece.
    for (const MoveCandidate& c : all) EXPECT_EQ(c.largerRow, std::max(c.pieceA->y, c.pieceB->y));
}
