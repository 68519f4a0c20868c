// The automatic player making its move on the board, and the board's idle
// timer that calls it in automatic play.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "autoplay/autoplay_manager.h"
#include "board/my_game_piece.h"
#include "platform/services.h"
#include "test_level.h"

namespace {

AutoplayManager& AddPlayer(TestLevel& level) {
    auto& player = level.board().AddComponent<AutoplayManager>();
    level.grid().autoplayManager = player;
    return player;
}

bool Settle(TestLevel& level) {
    return level.runtime().RunUntil([&] { return !level.grid().isFilling && !level.grid().boardIsBusy; }, 30.0);
}

// The pieces on the board now, held by handles: a piece made later at the address
// of one that has gone is not taken for it.
struct PiecesNow {
    std::vector<tav::Ref<MyGamePiece>> pieces;
    size_t count(const MyGamePiece* piece) const {
        return static_cast<size_t>(std::count_if(pieces.begin(), pieces.end(),
                                                 [piece](const tav::Ref<MyGamePiece>& p) { return p && p.get() == piece; }));
    }
};

PiecesNow Pieces(const TestLevel& level, int w, int h) {
    PiecesNow out;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) out.pieces.emplace_back(level.PieceAt(x, y));
    return out;
}

}  // namespace

TEST(AutoplayMove, SwapsTheChosenPiecesForAMove) {
    TestLevel level = TestLevel::FromRows({"RRBRG", "GYPGY", "BPYBP"});
    auto& player = AddPlayer(level);
    MyGamePiece* moving = level.PieceAt(3, 0);
    player.Autoplay();
    // The red moved left into the line; it is cleared with it.
    EXPECT_EQ(level.lm().CurrentMoveNumber, 19);
    EXPECT_TRUE(moving->matched);
    ASSERT_TRUE(Settle(level));
    EXPECT_TRUE(level.IsConsistent()) << PrintRows(level.Rows());
}

TEST(AutoplayMove, SetsASpecialOffInPlaceForAMoveAsADoubleTapWould) {
    TestLevel level = TestLevel::FromRows({"rRGB"});
    auto& player = AddPlayer(level);
    ASSERT_EQ(player.ChooseMove().move.direction, (Cell{0, 0}));
    const auto before = Pieces(level, 4, 1);
    player.Autoplay();
    EXPECT_EQ(level.lm().CurrentMoveNumber, 19);
    EXPECT_TRUE(level.grid().PlayerPlayed);
    ASSERT_TRUE(Settle(level));
    // The whole row went and came back new.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(before.count(level.PieceAt(x, 0)), 0u) << x;
    EXPECT_TRUE(level.IsConsistent()) << PrintRows(level.Rows());
}

TEST(AutoplayMove, NoMoveAtAllClearsTheBoardForFree) {
    TestLevel level = TestLevel::FromRows({"RGB", "GBR", "PYP"});
    auto& player = AddPlayer(level);
    ASSERT_EQ(player.ChooseMove().kind, AutoplayDecision::Kind::None);
    const auto before = Pieces(level, 3, 3);
    tav::LogCapture log;
    player.Autoplay();
    EXPECT_TRUE(log.Contains("No moves available!"));
    EXPECT_TRUE(level.grid().isClearedByDeadLock);
    ASSERT_TRUE(Settle(level));
    EXPECT_FALSE(level.grid().isClearedByDeadLock);
    EXPECT_EQ(level.lm().CurrentMoveNumber, 20);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_EQ(before.count(level.PieceAt(x, y)), 0u) << x << "," << y;
    EXPECT_TRUE(level.IsConsistent()) << PrintRows(level.Rows());
}

TEST(AutoplayMove, BentGroupsOfFourThatASwapRefusesAreNoMove) {
    // The red at (2,0) moved down would join a Z of four reds: the match finder
    // sees a group, the swap sees no line or square and bounces it back.
    TestLevel::Options unrestricted;
    unrestricted.restrictFourPieceMatches = false;
    TestLevel level = TestLevel::FromRows({"GYRBP", "BPGRY", "YRRBG"}, unrestricted);
    auto& player = AddPlayer(level);
    ASSERT_GT(player.GetMoveScore(2, 0, PieceType::Normal, {0, 1}).PatternValue, 0);
    for (const MoveCandidate& c : player.CollectCandidates())
        EXPECT_FALSE(c.pieceA.get() == level.PieceAt(2, 0) && c.direction == (Cell{0, 1}));
}

TEST(AutoplayMove, TheIdleBoardMovesByItselfAtTheAutomaticPlayersSpeed) {
    TestLevel level = TestLevel::FromRows({"RRBRG", "GYPGY", "BPYBP"});
    auto& player = AddPlayer(level);
    player.timeScale = 3;
    level.lm().autoPlay = true;
    level.lm().timeBetweenMoves = 1;
    level.grid().freeTime = 0;
    auto& rt = level.runtime();
    rt.Step();
    EXPECT_EQ(rt.time().timeScale, 3);
    rt.RunFor(0.8);  // game seconds
    EXPECT_EQ(level.lm().CurrentMoveNumber, 20);
    rt.RunFor(0.3);
    EXPECT_EQ(level.lm().CurrentMoveNumber, 19);
    // While the board resolves the timer waits.
    ASSERT_TRUE(level.grid().boardIsBusy || level.grid().isFilling);
    EXPECT_LT(level.grid().freeTime, 1);
}
