// Line clearers, the bomb, and chains of specials that their effects hit.

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "effects_play.h"
#include "level/board_effects.h"

namespace {

using fx::Plain;
using fx::Put;

// The clock is read between frames, so an event can be seen up to one frame after its due time.
// The timing checks allow for that.
constexpr double kFrame = 1.0 / 60.0;

// Every cell of `after` equals `before`, except the cells listed, which hold an
// Empty placeholder.
testing::AssertionResult OnlyCleared(const std::vector<std::string>& before, const std::vector<std::string>& after,
                                     const std::set<std::pair<int, int>>& cleared) {
    // `before` sets the size, and both pictures are indexed row first, so a cell x,y is read as
    // [y][x]. The first wrong cell ends the comparison.
    for (size_t y = 0; y < before.size(); ++y)
        for (size_t x = 0; x < before[y].size(); ++x) {
            const bool gone = cleared.count({static_cast<int>(x), static_cast<int>(y)}) > 0;
            const char want = gone ? '.' : before[y][x];
            if (after[y][x] != want)
                return testing::AssertionFailure() << "cell " << x << "," << y << " is '" << after[y][x]
                                                   << "', expected '" << want << "'\n"
                                                   << PrintRows(after);
        }
    return testing::AssertionSuccess();
}

// The origin lies on a 7 x 6 board; the cases cover both ends and an inner cell for each kind.
struct LineCase {
    const char* name;
    char kind;  // 'r' or 'c'
    int x, y;
};

class LineClear : public testing::TestWithParam<LineCase> {};

TEST_P(LineClear, ClearsItsWholeLineFromAnyOrigin) {
    const LineCase& c = GetParam();
    auto level = TestLevel::FromRows(Put(Plain(7, 6), c.x, c.y, c.kind));
    const auto before = level.Rows();
    ASSERT_TRUE(fx::Fire(level, c.x, c.y));
    ASSERT_TRUE(PlayFor(level, 0.2));
    std::set<std::pair<int, int>> line;
    // The kind is part of the loop condition, so only one of these two loops adds cells. A row
    // from (0,2) gives (0,2) to (6,2), a column from (4,0) gives (4,0) to (4,5); the cleaner's own
    // cell is included.
    for (int i = 0; i < 7 && c.kind == 'r'; ++i) line.insert({i, c.y});
    for (int j = 0; j < 6 && c.kind == 'c'; ++j) line.insert({c.x, j});
    EXPECT_TRUE(OnlyCleared(before, level.Rows(), line));
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
    EXPECT_TRUE(level.grid().GamePlayEnable);
}

INSTANTIATE_TEST_SUITE_P(Edges, LineClear,
                         testing::Values(LineCase{"RowFromLeftEdge", 'r', 0, 2}, LineCase{"RowFromRightEdge", 'r', 6, 3},
                                         LineCase{"RowFromMiddle", 'r', 3, 0}, LineCase{"ColumnFromTop", 'c', 4, 0},
                                         LineCase{"ColumnFromBottom", 'c', 1, 5},
                                         LineCase{"ColumnFromMiddle", 'c', 6, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineClear, PassesOverCellsCutOutOfTheShapeAndGoesOn) {
    auto rows = Plain(7, 5);
    // The cleaner starts at (0,2) with cut-out cells at x = 1 and x = 4. Stopping at a gap would
    // leave Y and R, or P and B, standing.
    rows[2] = "r#YR#PB";
    auto level = TestLevel::FromRows(rows);
    ASSERT_TRUE(fx::Fire(level, 0, 2));
    ASSERT_TRUE(PlayFor(level, 0.2));
    EXPECT_EQ(level.Rows()[2], ".#..#..");
}

TEST(LineClear, ThreeLayerObstacleLosesALayerToEachOfTwoClearsAndGoesWithTheThird) {
    TestLevel::Options options;
    // The level reader needs a letter for this obstacle, so the test adds one of its own.
    options.legend['3'] = PieceType::GiftBox3;
    auto level = TestLevel::FromRows(Put(Plain(7, 5), 4, 2, '3'), options);
    tav::Ref<MyGamePiece> box(level.PieceAt(4, 2));
    ASSERT_TRUE(box);
    // Layers are counted down from 2 to 0, so step 0 is still a standing box and only the hit
    // after it removes the piece.
    ASSERT_EQ(box->currentStep, 2);
    for (int expectedStep : {1, 0}) {
        // The clear is started on the grid directly, so no special piece has to be put on the
        // board for each round.
        level.grid().StartSequence(level.grid().ClearRow(0, 2, false));
        ASSERT_TRUE(PlayFor(level, 0.2));
        ASSERT_TRUE(box) << "the box went with a clear before its last layer";
        EXPECT_EQ(box->currentStep, expectedStep);
        EXPECT_EQ(level.PieceAt(4, 2), box.get()) << "an obstacle losing a layer stays in its cell";
        // The refill has to be over before the next clear starts, so that each round hits the box
        // on a settled board.
        ASSERT_TRUE(fx::PlayUntilAllSettled(level));
    }
    level.grid().StartSequence(level.grid().ClearRow(0, 2, false));
    ASSERT_TRUE(PlayFor(level, 0.2));
    EXPECT_EQ(level.TypeAt(4, 2), PieceType::Empty);
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

struct BombCase {
    const char* name;
    int x, y;
    // How many of the 13 diamond cells lie on the 7 x 6 board, worked out by hand for each place.
    size_t cells;
};

class BombBlast : public testing::TestWithParam<BombCase> {};

TEST_P(BombBlast, ClearsTheDiamondCellsOnTheBoard) {
    const BombCase& c = GetParam();
    auto level = TestLevel::FromRows(Put(Plain(7, 6), c.x, c.y, 'b'));
    const auto before = level.Rows();
    ASSERT_TRUE(fx::Fire(level, c.x, c.y));
    ASSERT_TRUE(PlayFor(level, 0.2));
    std::set<std::pair<int, int>> diamond;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            if (std::abs(x - c.x) + std::abs(y - c.y) <= 2) diamond.insert({x, y});
    // Checks the set built above against the count in the case. For (1,1) one cell falls off the
    // left edge and one off the top, which leaves 11; for a corner only 6 remain.
    EXPECT_EQ(diamond.size(), c.cells);
    EXPECT_TRUE(OnlyCleared(before, level.Rows(), diamond));
}

INSTANTIATE_TEST_SUITE_P(Places, BombBlast,
                         testing::Values(BombCase{"TopLeftCorner", 0, 0, 6}, BombCase{"BottomRightCorner", 6, 5, 6},
                                         BombCase{"Middle", 3, 2, 13}, BombCase{"LeftEdge", 0, 3, 9},
                                         BombCase{"NextToCorner", 1, 1, 11}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BombBlast, PassesOverCutOutCellsAndHitsObstaclesOnce) {
    TestLevel::Options options;
    options.legend['3'] = PieceType::GiftBox3;
    auto rows = Plain(7, 6);
    // Of this row the blast covers x = 2 to 4: the gap, the box and the green piece next to it.
    rows[2] = "YR#3GYR";  // the bomb at (3,3) reaches (2,2) (cut out) and the box at (3,2)
    auto level = TestLevel::FromRows(Put(rows, 3, 3, 'b'), options);
    tav::Ref<MyGamePiece> box(level.PieceAt(3, 2));
    ASSERT_TRUE(fx::Fire(level, 3, 3));
    ASSERT_TRUE(PlayFor(level, 0.2));
    ASSERT_TRUE(box);
    // A single layer is lost, from step 2 to step 1, so the blast hits the box once.
    EXPECT_EQ(box->currentStep, 1);
    // The gap stays as it was, the box still stands and is printed as '?', and the green piece at
    // (4,2) is gone.
    EXPECT_EQ(level.Rows()[2], "YR#?.YR");
}

// The moment each piece left the board (fired specials go at once).
struct FiringClock {
    // Handles, because a piece that has been destroyed must read as gone and not as a dangling
    // pointer. `fired` runs parallel to this list, with -1 for a piece that has not fired yet.
    std::vector<tav::Ref<MyGamePiece>> pieces;
    std::vector<double> fired;
    // Has to be called after each frame, since a time is taken from the clock when the change is
    // noticed. Once set, an entry is not overwritten.
    void Watch(TestLevel& level) {
        for (size_t i = 0; i < pieces.size(); ++i)
            if (fired[i] < 0) {
                // A piece counts as fired when its handle is empty or when it is a special that is
                // operating. The second test catches one that has fired but has not left the board
                // yet. The cast of an empty handle's pointer gives null, so the order of the two
                // tests is harmless.
                auto* special = dynamic_cast<MySpecialPiece*>(pieces[i].get());
                if (!pieces[i] || (special && special->isOperating)) fired[i] = level.runtime().time().time;
            }
    }
};

struct ChainCase {
    const char* name;
    char first;          // the special met first in the blast
    double secondDelay;  // after the first fires
};

class Chain : public testing::TestWithParam<ChainCase> {};

TEST_P(Chain, BombBlastFiresTheSpecialsItMeetsOneAfterAnother) {
    const ChainCase& c = GetParam();
    // The bomb at (3,2) meets (2,1) before (4,3) in its visiting order.
    auto rows = Put(Put(Put(Plain(7, 6), 3, 2, 'b'), 2, 1, c.first), 4, 3, 'r');
    auto level = TestLevel::FromRows(rows);
    // The order is bomb, first special, second special; the results are read back by these
    // indexes.
    FiringClock clock{{level.PieceAt(3, 2), level.PieceAt(2, 1), level.PieceAt(4, 3)}, {-1, -1, -1}};
    ASSERT_TRUE(fx::Fire(level, 3, 2));
    // One look before a frame is played gives the bomb its starting time, which the loop below
    // uses as its limit.
    clock.Watch(level);
    while (level.runtime().time().time < clock.fired[0] + 1.0) {
        ASSERT_TRUE(PlayFrames(level, 1));
        clock.Watch(level);
    }
    const double bomb = clock.fired[0], first = clock.fired[1], second = clock.fired[2];
    // A special that did not fire within the second still holds -1 and stops the test here, before
    // the differences are taken.
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // The blast 0.05 s after the bomb; the first special at once; the second after
    // its wait, on the first frame at or after it.
    EXPECT_NEAR(first - bomb, 0.05, 1e-6);
    // The wait may end between two frames, so the result lies within one frame after it. After a
    // plane, 0.075 s is 4.5 frames, and the second special is seen to fire on the fifth, at about
    // 0.083 s.
    EXPECT_GE(second - first, c.secondDelay - 1e-6);
    EXPECT_LT(second - first, c.secondDelay + kFrame);
}

INSTANTIATE_TEST_SUITE_P(Timing, Chain,
                         testing::Values(ChainCase{"AfterALineCleaner", 'c', 0.1}, ChainCase{"AfterABomb", 'b', 0.1},
                                         ChainCase{"AfterAPlane", 'p', 0.075}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Chain, APlaneInTheChainLaunchesAtOnceAndTakesOffAQuarterSecondLater) {
    auto rows = Put(Put(Plain(7, 6), 3, 2, 'b'), 2, 1, 'p');
    auto level = TestLevel::FromRows(rows);
    ASSERT_TRUE(fx::Fire(level, 3, 2));
    // The blast comes 0.05 s after the bomb, so a limit of 0.2 s is enough only if the plane
    // launches without its usual half-second wait.
    ASSERT_TRUE(PlayUntil(level, [&] { return !fx::Flights(level).empty(); }, 0.2));
    const double launched = level.runtime().time().time;
    EXPECT_EQ(level.TypeAt(2, 1), PieceType::Empty) << "the plane leaves its cell when it launches";
    PaperPlane* flight = fx::Flights(level).front();
    EXPECT_FLOAT_EQ(flight->waitTillTakeOff, 0.25f);
    tav::Ref<PaperPlane> plane(flight);
    // tParam stays at 0 while the plane waits and grows once it moves, so the first positive value
    // marks the take-off.
    ASSERT_TRUE(PlayUntil(level, [&] { return plane && plane->tParam > 0; }, 1.0));
    const double tookOff = level.runtime().time().time - launched;
    EXPECT_GE(tookOff, 0.25 - 1e-6);
    // Both the launch and the take-off are seen at frame ends, so the margin is two frames.
    EXPECT_LE(tookOff, 0.25 + 2 * kFrame);
}

TEST(Chain, ASpecialReachedByTwoEffectsFiresOnce) {
    // A plane tapped twice waits half a second in its cell before it launches; a
    // row cleaner passing over it meanwhile does not fire it again.
    auto rows = Put(Put(Plain(7, 6), 4, 2, 'p'), 0, 2, 'r');
    auto level = TestLevel::FromRows(rows);
    ASSERT_TRUE(fx::Fire(level, 4, 2));
    ASSERT_TRUE(fx::Fire(level, 0, 2));
    // The launch comes at 0.5 s and the take-off 0.25 s later, so at 0.8 s the one expected plane
    // is still in flight and can be counted.
    ASSERT_TRUE(PlayFor(level, 0.8));
    EXPECT_EQ(fx::Flights(level).size(), 1u);
    EXPECT_EQ(fx::TimesPlayed(level, "special_paperplane"), 1);
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
    EXPECT_TRUE(level.grid().GamePlayEnable);
}

// The row from (0,3) and the column from (3,0) cross at the bomb in (3,3). The board would look
// the same after a second blast, so the sound is counted.
TEST(Chain, TwoLinesThroughOneBombFireItOnce) {
    auto rows = Put(Put(Put(Plain(7, 6), 3, 3, 'b'), 0, 3, 'r'), 3, 0, 'c');
    auto level = TestLevel::FromRows(rows);
    ASSERT_TRUE(fx::Fire(level, 0, 3));
    ASSERT_TRUE(fx::Fire(level, 3, 0));
    ASSERT_TRUE(PlayFor(level, 0.5));
    EXPECT_EQ(fx::TimesPlayed(level, "special_bomb"), 1);
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

TEST(LineCarpet, FromACarpetedOriginCarpetsEveryClearedCell) {
    auto level = TestLevel::FromRows(Put(Plain(7, 5), 2, 2, 'r'));
    fx::LayCarpet(level, {{2, 2}}, 30);
    ASSERT_TRUE(fx::Fire(level, 2, 2));
    ASSERT_TRUE(PlayFor(level, 0.2));
    EXPECT_EQ(fx::CarpetRows(level)[2], "_______");
    // The row has 7 cells and the origin was carpeted already, so 6 new ones bring the goal from
    // 30 to 24.
    EXPECT_EQ(level.lm().Goal1Number, 24) << "one goal step per new carpet cell";
}

TEST(LineCarpet, FromABareOriginCarpetsOnlyBeyondTheFirstCarpetedCellInEachDirection) {
    auto level = TestLevel::FromRows(Put(Plain(8, 5), 2, 2, 'r'));
    // The carpet at (5,2) lies in the cleared row, to the right of the origin; the one at (0,1) is
    // in the row above and must have no influence.
    fx::LayCarpet(level, {{5, 2}, {0, 1}}, 30);
    ASSERT_TRUE(fx::Fire(level, 2, 2));
    ASSERT_TRUE(PlayFor(level, 0.2));
    const auto carpet = fx::CarpetRows(level);
    // To the right, x = 3 and 4 stay bare, 5 was carpeted, and 6 and 7 are new. To the left no
    // carpet is met, so nothing is laid. Two new cells take the goal from 30 to 28.
    EXPECT_EQ(carpet[2], "-----___");
    EXPECT_EQ(carpet[1], "_-------");
    EXPECT_EQ(level.lm().Goal1Number, 28);
}

TEST(LineCarpet, NoCarpetOnceTheCarpetGoalIsComplete) {
    auto level = TestLevel::FromRows(Put(Plain(7, 5), 2, 2, 'r'));
    // The goal of 2 is smaller than the 6 cells the row could add, so it is completed in the
    // middle of this one clear and must stop at 0.
    fx::LayCarpet(level, {{2, 2}}, 2);
    ASSERT_TRUE(fx::Fire(level, 2, 2));
    ASSERT_TRUE(PlayFor(level, 0.2));
    EXPECT_EQ(level.lm().Goal1Number, 0);
    EXPECT_TRUE(level.lm().IsGoal1Complete);
    ASSERT_TRUE(PlayFor(level, 0.1));  // the board prunes the finished goal
    const size_t carpeted = level.grid().carpetPieces.size();
    // This column runs through (2,2), which has been carpeted since the start, so with an open
    // goal there would be carpet to spread from.
    level.grid().StartSequence(level.grid().ClearColumn(2, 0, true));
    ASSERT_TRUE(PlayFor(level, 0.2));
    EXPECT_EQ(level.grid().carpetPieces.size(), carpeted);
}

TEST(SpecialPiece, ANewSpecialIsLockedForItsFirstSecond) {
    auto level = TestLevel::FromRows(Plain(5, 5));
    // Made during play and not read from the rows, because the lock applies to a special that has
    // just been created.
    tav::Ref<MyGamePiece> bomb(effects::ReplaceWithNewPiece(level.grid(), 2, 2, PieceType::Bomb, nullptr));
    ASSERT_TRUE(PlayFrames(level, 1));
    ASSERT_TRUE(bomb);
    EXPECT_TRUE(bomb->locked);
    const int moves = level.lm().CurrentMoveNumber;
    // Swipe reports success although nothing is exchanged, so the refusal is shown by the bomb's
    // cell and the unchanged move count.
    ASSERT_TRUE(Swipe(level, 2, 2, 3, 2));
    EXPECT_EQ(level.PieceAt(2, 2), bomb.get()) << "a locked special cannot be swapped";
    EXPECT_EQ(level.lm().CurrentMoveNumber, moves);
    ASSERT_TRUE(PlayFor(level, 1.0));
    EXPECT_FALSE(bomb->locked);
}

TEST(SpecialPiece, AFiredPlaneWaitingForItsLaunchStaysLockedPastItsFirstSecond) {
    auto level = TestLevel::FromRows(Plain(5, 5));
    tav::Ref<MyGamePiece> plane(effects::ReplaceWithNewPiece(level.grid(), 2, 2, PieceType::PaperPlane, nullptr));
    ASSERT_TRUE(PlayFor(level, 0.6));
    ASSERT_TRUE(fx::Fire(level, 2, 2));  // launches half a second later
    // The plane is now 1.05 s old, past the lock of its first second, while its launch is due at
    // 0.6 + 0.5 = 1.1 s. This short gap is what the test looks at.
    ASSERT_TRUE(PlayFor(level, 0.45));
    ASSERT_EQ(level.PieceAt(2, 2), plane.get());
    EXPECT_TRUE(plane->locked) << "a fired plane could be swapped and fire again";
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

TEST(SpecialPiece, FiringShowsItsExplosionAtTheCellCentreForAWhile) {
    auto level = TestLevel::FromRows(Put(Plain(7, 8), 0, 0, 'b'));
    MySpecialPiece* bomb = fx::SpecialAt(level, 0, 0);
    // An empty template with a name of its own stands in for the explosion, so the test can find
    // the object by that name on the board.
    bomb->Explosion = tav::Template("Boom", [](tav::GameObject&) {});
    ASSERT_TRUE(fx::Fire(level, 0, 0));
    // Looked up without playing a frame, so firing itself has to create the explosion.
    tav::Ref<tav::GameObject> boom(level.board().Find("Boom"));
    ASSERT_TRUE(boom);
    // The board stands at the origin: cell (0,0) of a 7 x 8 board is centred at (-3, 3.5).
    EXPECT_FLOAT_EQ(boom->position().x, -3.0f);
    EXPECT_FLOAT_EQ(boom->position().y, 3.5f);
    // The opposite corner shows that y is flipped: on this board a cell's centre is (x - 3, 3.5 -
    // y), so (6,7) gives (3, -3.5).
    EXPECT_EQ(level.grid().GetWorldPositionForParticels(6, 7).x, 3.0f);
    EXPECT_EQ(level.grid().GetWorldPositionForParticels(6, 7).y, -3.5f);
    EXPECT_EQ(fx::TimesPlayed(level, "special_bomb"), 1);
    ASSERT_TRUE(PlayFor(level, 2.5));
    EXPECT_FALSE(boom) << "the explosion stays for good";
}

}  // namespace
