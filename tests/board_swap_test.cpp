// Swaps made by swipes: refused and accepted swaps, moves taken, the special
// pieces that a swap's pattern earns, swaps during a refill, and the end of moves.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board_play.h"
#include "platform/input.h"

namespace {

// Eight columns without any line, square or ready move of one colour, except
// what each test draws in.
TestLevel::Options Moves(int moves) {
    TestLevel::Options o;
    o.moves = moves;
    return o;
}

}  // namespace

TEST(BoardSwap, DiagonalSwipeDoesNothing) {
    auto level = TestLevel::FromRows({
        "RGB",
        "GRY",
        "BYR",
    });
    MyGamePiece* a = level.PieceAt(0, 0);
    MyGamePiece* b = level.PieceAt(1, 1);
    ASSERT_TRUE(Swipe(level, 0, 0, 1, 1));
    ASSERT_TRUE(PlayFor(level, 1.0));
    EXPECT_EQ(level.PieceAt(0, 0), a);
    EXPECT_EQ(level.PieceAt(1, 1), b);
    EXPECT_EQ(level.lm().CurrentMoveNumber, 20);
    EXPECT_FALSE(level.grid().isFilling);
}

// What the pointer does before the last tap, and whether that tap on (1, 0) then
// swaps it with (0, 0). Only a tap right after a tap on (0, 0) does: a gesture that
// ended without reaching a neighbour leaves nothing for a later tap to swap with.
TEST(BoardSwap, ATapSwapsOnlyWithThePieceTappedJustBefore) {
    struct Case {
        const char* name;
        std::function<testing::AssertionResult(TestLevel&)> before;
        bool swaps;
    };
    auto tap = [](TestLevel& level, int x, int y) {
        level.runtime().Tap(level.PieceAt(x, y)->gameObject());
        return PlayFrames(level, 1);
    };
    const Case cases[] = {
        {"a tap on (0, 0)", [&](TestLevel& l) { return tap(l, 0, 0); }, true},
        {"a diagonal swipe from (1, 1) to (0, 0)", [](TestLevel& l) { return Swipe(l, 1, 1, 0, 0); }, false},
        {"a tap on (0, 0), then one on (2, 2)",
         [&](TestLevel& l) {
             auto r = tap(l, 0, 0);
             return r ? tap(l, 2, 2) : r;
         },
         false},
        {"a slide from (0, 0) across to (2, 0)",
         [](TestLevel& l) {
             l.runtime().Press(l.PieceAt(0, 0)->gameObject());
             l.runtime().Step();
             l.runtime().Enter(l.PieceAt(2, 0)->gameObject());
             l.runtime().Step();
             l.runtime().Release();
             return PlayFrames(l, 1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto level = TestLevel::FromRows({
            "RGBY",
            "GBYR",
            "BYRG",
        });
        MyGamePiece* a = level.PieceAt(0, 0);
        MyGamePiece* b = level.PieceAt(1, 0);
        ASSERT_TRUE(c.before(level));
        ASSERT_EQ(level.PieceAt(0, 0), a);
        ASSERT_TRUE(tap(level, 1, 0));
        // A swap here is refused (no line), so it shows as the tapped piece moved away
        // until it bounces back; only the swap with (0, 0) is wanted.
        EXPECT_EQ(level.PieceAt(1, 0) != b, c.swaps);
        if (c.swaps) {
            EXPECT_EQ(level.PieceAt(1, 0), a);
        }
        EXPECT_EQ(level.lm().CurrentMoveNumber, 20);
    }
}

TEST(BoardSwap, RefusedSwapCostsNoMoveAndBouncesBackAfterAFifthOfASecond) {
    auto level = TestLevel::FromRows({
        "RGBY",
        "GBYR",
        "BYRG",
    });
    MyGamePiece* a = level.PieceAt(0, 0);
    MyGamePiece* b = level.PieceAt(1, 0);
    level.runtime().Press(a->gameObject());
    ASSERT_TRUE(PlayFrames(level, 1));
    level.runtime().Enter(b->gameObject());
    ASSERT_TRUE(PlayFrames(level, 1));
    // Exchanged at once, unlocked, and the refusal heard.
    EXPECT_EQ(level.PieceAt(1, 0), a);
    EXPECT_EQ(level.PieceAt(0, 0), b);
    EXPECT_FALSE(a->locked);
    EXPECT_FALSE(b->locked);
    const double swappedAt = level.runtime().time().time;
    ASSERT_TRUE(PlayUntil(level, [&] { return level.PieceAt(0, 0) == a; }, 1.0));
    EXPECT_GE(level.runtime().time().time - swappedAt, 0.2 - 1e-6);
    EXPECT_LT(level.runtime().time().time - swappedAt, 0.2 + tav::HeadlessRuntime::kFrame + 1e-6);
    EXPECT_EQ(level.PieceAt(1, 0), b);
    ASSERT_TRUE(PlayFor(level, 0.5));
    EXPECT_EQ(a->gameObject().position().xy(), level.grid().GetWorldPosition(0, 0));
    EXPECT_EQ(level.lm().CurrentMoveNumber, 20);
    EXPECT_FALSE(level.grid().isFilling);
}

TEST(BoardSwap, ValidSwapTakesOneMoveClearsTheLineAndRefills) {
    auto level = TestLevel::FromRows({
        "GBYG",
        "RRBR",
        "BYGB",
        "YGBY",
    }, Moves(7));
    MyGamePiece* moved = level.PieceAt(3, 1);
    ASSERT_TRUE(Swipe(level, 3, 1, 2, 1));  // the red piece slides left: R R R
    EXPECT_EQ(level.lm().CurrentMoveNumber, 6);
    EXPECT_TRUE(level.grid().PlayerPlayed);
    EXPECT_TRUE(moved->matched);
    EXPECT_TRUE(level.grid().isFilling);
    ASSERT_TRUE(PlayUntilSettled(level));
    EXPECT_EQ(CountOf(level, PieceType::Empty), 0);
    EXPECT_TRUE(level.grid().GamePlayEnable);
    EXPECT_EQ(level.lm().CurrentMoveNumber, 6);
}

// The swap's pattern earns a special in the cell of one of the swapped pieces.
struct SpecialFromSwap {
    const char* name;
    std::vector<std::string> rows;
    int fromX, fromY, toX, toY;
    PieceType made;
};

class BoardSwapSpecial : public testing::TestWithParam<SpecialFromSwap> {};

TEST_P(BoardSwapSpecial, IsCreatedInTheMovedPiecesNewCell) {
    const SpecialFromSwap& c = GetParam();
    auto level = TestLevel::FromRows(c.rows);
    ASSERT_TRUE(Swipe(level, c.fromX, c.fromY, c.toX, c.toY));
    EXPECT_EQ(level.TypeAt(c.toX, c.toY), c.made) << PrintRows(level.Rows());
    EXPECT_EQ(CountOf(level, c.made), 1);
    ASSERT_TRUE(PlayUntilSettled(level));
    EXPECT_EQ(CountOf(level, PieceType::Empty), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, BoardSwapSpecial,
    testing::Values(
        // The red piece slides left and closes a 2 x 2 square: a paper plane.
        SpecialFromSwap{"Square", {"YGBY", "RRBG", "RGRY", "BYGB"}, 2, 2, 1, 2, PieceType::PaperPlane},
        // A line of four across the board clears a column.
        SpecialFromSwap{"FourAcross", {"YBGY", "RRGR", "BYRB", "GBYG"}, 2, 2, 2, 1, PieceType::Clear_Column},
        // A line of four down the board clears a row.
        SpecialFromSwap{"FourDown", {"YRBG", "BRYB", "GGRY", "YRBG"}, 2, 2, 1, 2, PieceType::Clear_Row}),
    [](const testing::TestParamInfo<SpecialFromSwap>& info) { return std::string(info.param.name); });

TEST(BoardSwap, SecondSwapDuringARefillIsResolvedByTheRunningCycle) {
    auto level = TestLevel::FromRows({
        "GBYGY",
        "RRBRG",  // the red (3,1) slides left: R R R
        "BYGBY",
        "YPYGB",  // the pink (1,3) slides down: P P P in the bottom row
        "PGPYR",
    }, Moves(10));
    ASSERT_TRUE(Swipe(level, 3, 1, 2, 1));
    const double firstSwap = level.runtime().time().time;
    ASSERT_TRUE(PlayFor(level, 0.2));
    ASSERT_TRUE(level.grid().isFilling);
    ASSERT_TRUE(Swipe(level, 1, 3, 1, 4));
    EXPECT_EQ(level.lm().CurrentMoveNumber, 8);
    // The running cycle's first gravity step, 0.6 s after the first swap, already
    // fills the holes of the second.
    ASSERT_TRUE(PlayUntil(level, [&] { return level.runtime().time().time >= firstSwap + 0.6 + 0.04; }, 2));
    for (int x = 0; x < 3; ++x) EXPECT_NE(level.TypeAt(x, 4), PieceType::Empty) << x;
    ASSERT_TRUE(PlayUntilSettled(level));
    EXPECT_EQ(CountOf(level, PieceType::Empty), 0);
    EXPECT_TRUE(level.grid().GamePlayEnable);
}

TEST(BoardSwap, WithNoMovesLeftAPressTurnsPlayOffForGood) {
    auto level = TestLevel::FromRows({
        "GBYG",
        "RRBR",
        "BYGB",
        "YGBY",
    }, Moves(1));
    ASSERT_TRUE(Swipe(level, 3, 1, 2, 1));
    EXPECT_EQ(level.lm().CurrentMoveNumber, 0);
    ASSERT_TRUE(level.grid().isFilling);
    EXPECT_TRUE(level.grid().GamePlayEnable);  // a swap does not turn play off
    level.runtime().Tap(level.PieceAt(0, 3)->gameObject());
    EXPECT_FALSE(level.grid().GamePlayEnable);
    EXPECT_FALSE(level.grid().canEnableGamePlayAfterFill);
    ASSERT_TRUE(PlayUntilSettled(level));
    EXPECT_FALSE(level.grid().GamePlayEnable);  // the refill does not give it back
    MyGamePiece* a = level.PieceAt(0, 0);
    ASSERT_TRUE(Swipe(level, 0, 0, 1, 0));
    EXPECT_EQ(level.PieceAt(0, 0), a);
}

TEST(BoardSwap, BothPiecesMakingALineClearBothForOneMove) {
    // The red (2,1) slides right and makes R R R; the yellow it passes slides left
    // and makes Y Y Y. The pressed piece's line goes through the swap's own match,
    // the other's through the sweep after it.
    auto level = TestLevel::FromRows({
        "GBPGBP",
        "YYRYRR",
        "BGPBGB",
    }, Moves(9));
    MyGamePiece* red = level.PieceAt(2, 1);
    MyGamePiece* yellow = level.PieceAt(3, 1);
    ASSERT_TRUE(Swipe(level, 2, 1, 3, 1));
    EXPECT_EQ(level.lm().CurrentMoveNumber, 8);
    EXPECT_TRUE(red->matched);
    EXPECT_TRUE(yellow->matched);
    ASSERT_TRUE(PlayUntilSettled(level));
    EXPECT_EQ(level.lm().CurrentMoveNumber, 8);
    EXPECT_EQ(CountOf(level, PieceType::Empty), 0);
}

namespace {

// The idle timer reads the player's hands from the level's input state.
class BoardIdle : public testing::TestWithParam<const char*> {
protected:
    static void Hold(TestLevel& level, bool down) {
        if (std::string(GetParam()) == "key")
            level.runtime().input().keyHeld = down;
        else
            level.runtime().input().pointerHeld = down;
    }
};

}  // namespace

TEST_P(BoardIdle, AHeldKeyOrPointerKeepsTheHintAway) {
    auto level = TestLevel::FromRows({
        "GBYG",
        "RRBR",  // a move: the red (3,1) slides left
        "BYGB",
        "YGBY",
    });
    MyGrid& grid = level.grid();
    const double idle = level.lm().timeBetweenMoves;
    Hold(level, true);  // held over empty space: no piece is pressed
    ASSERT_TRUE(PlayFor(level, idle + 0.5));
    EXPECT_EQ(grid.freeTime, 0);
    EXPECT_FALSE(grid.isHelpShowing);
    Hold(level, false);
    ASSERT_TRUE(PlayFor(level, idle + 0.1));
    EXPECT_TRUE(grid.isHelpShowing);
    // Held again while the hint shows: every hint animation is told to stop.
    Hold(level, true);
    ASSERT_TRUE(PlayFrames(level, 1));
    EXPECT_TRUE(level.PieceAt(3, 1)->StopAfterEnd);
}

INSTANTIATE_TEST_SUITE_P(Hands, BoardIdle, testing::Values("key", "pointer"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// A special swapped onto a piece it cannot combine with (an obstacle) consumes
// nothing: no move is taken and both pieces stay usable, so the special can still
// be double-tapped (before, it stayed locked for good and the level could only be left).
TEST(BoardSwap, ASwapThatConsumesNothingLeavesBothPiecesUsable) {
    for (char obstacle : {'S', 'O'}) {
        SCOPED_TRACE(obstacle);
        std::vector<std::string> rows = {
            "RGBYR",
            "GcSRG",
            "BYRGB",
        };
        rows[1][2] = obstacle;
        auto level = TestLevel::FromRows(rows);
        ASSERT_TRUE(PlayFor(level, 1.5));  // a special is locked for its first second
        tav::Ref<MyGamePiece> special(level.PieceAt(1, 1)), other(level.PieceAt(2, 1));
        ASSERT_TRUE(Swipe(level, 1, 1, 2, 1));
        ASSERT_TRUE(PlayFor(level, 0.5));
        EXPECT_EQ(level.lm().CurrentMoveNumber, 20);
        ASSERT_TRUE(special && other);
        EXPECT_FALSE(special->locked);
        EXPECT_FALSE(other->locked);
        EXPECT_EQ(level.PieceAt(1, 1), special.get());
        EXPECT_TRUE(MyGrid::CanBeFired(*special));
        for (int tap = 0; tap < 2; ++tap) {
            level.runtime().Tap(special->gameObject());
            ASSERT_TRUE(PlayFor(level, 0.15));
        }
        EXPECT_EQ(level.lm().CurrentMoveNumber, 19) << "the double tap did not fire the special";
    }
}

// A double tap on a special fires it whatever was tapped before and whether the
// taps are 0.1 s or half a second apart (before, a tap on a normal piece
// elsewhere swallowed the first tap of the double tap).
TEST(BoardSwap, ADoubleTapOnASpecialFiresItWhateverWasTappedBefore) {
    struct Case {
        const char* before;
        int x, y;  // the piece tapped first; -1: none
    };
    const Case befores[] = {{"nothing", -1, -1}, {"a normal piece", 4, 2}, {"another special", 4, 0}};
    for (const Case& c : befores)
        for (double gap : {0.1, 0.15, 0.5}) {
            SCOPED_TRACE(testing::Message() << c.before << ", taps " << gap << " s apart");
            auto level = TestLevel::FromRows({
                "RGBYb",
                "GcYRG",
                "BYRGB",
            });
            ASSERT_TRUE(PlayFor(level, 1.5));
            if (c.x >= 0) {
                level.runtime().Tap(level.PieceAt(c.x, c.y)->gameObject());
                ASSERT_TRUE(PlayFor(level, 0.3));
            }
            tav::Ref<MyGamePiece> special(level.PieceAt(1, 1));
            for (int tap = 0; tap < 2; ++tap) {
                level.runtime().Tap(special->gameObject());
                ASSERT_TRUE(PlayFor(level, gap));
            }
            EXPECT_EQ(level.lm().CurrentMoveNumber, 19) << "the special was not fired";
            EXPECT_TRUE(!special || static_cast<MySpecialPiece*>(special.get())->isOperating);
        }
}

// A piece given a new movement while an older one still runs (swapped while it
// falls) ends where the new movement takes it, not where the longer one ends.
TEST(BoardSwap, ANewMovementOfAPieceReplacesTheRunningOne) {
    auto level = TestLevel::FromRows({
        "RGB",
        "GBY",
        "BYR",
    });
    MyGamePiece* piece = level.PieceAt(0, 0);
    piece->Move(0, 1, 1.0f);  // a slow fall ...
    level.runtime().Frames(3);
    piece->Move(0, 0, 0.1f);  // ... cut short by a quick swap back
    level.runtime().RunFor(1.5);
    const tav::Vec2 cell = level.grid().GetWorldPosition(0, 0);
    EXPECT_NEAR(piece->gameObject().position().x, cell.x, 1e-4);
    EXPECT_NEAR(piece->gameObject().position().y, cell.y, 1e-4);
}
