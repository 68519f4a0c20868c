// Gravity and refill as board pictures: falls, jumps over blocking cells, pieces
// created in place and entering from above, cascades and the hand-back of play.

#include <set>

#include <gtest/gtest.h>

#include "board_play.h"

namespace {

// The picture after one gravity step, with 'n' for a piece created by the step
// (a Normal piece of any colour that was not on the board before).
struct OneStep {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
    bool createdInPlace;  // the new pieces stand in their cells at once (no fall)
};

class GravityStep : public testing::TestWithParam<OneStep> {};

}  // namespace

TEST_P(GravityStep, GivesThePicture) {
    const OneStep& c = GetParam();
    TestLevel::Options options;
    options.legend['K'] = PieceType::CakeYazdi;  // an item that falls
    auto level = TestLevel::FromRows(c.before, options);
    std::set<const MyGamePiece*> old;
    for (int x = 0; x < level.grid().xDim; ++x)
        for (int y = 0; y < level.grid().yDim; ++y) old.insert(level.PieceAt(x, y));

    ASSERT_TRUE(level.grid().FillStep());
    ASSERT_TRUE(level.IsConsistent()) << level.ConsistencyFaults().front();
    std::vector<std::string> rows = level.Rows();
    for (int y = 0; y < level.grid().yDim; ++y)
        for (int x = 0; x < level.grid().xDim; ++x) {
            MyGamePiece* p = level.PieceAt(x, y);
            if (p && !old.count(p) && p->type == PieceType::Normal) {
                rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = 'n';
                const tav::Vec2 drawn = p->gameObject().position().xy();
                if (c.createdInPlace) {
                    EXPECT_EQ(drawn, level.grid().GetWorldPosition(x, y)) << x << "," << y;
                }
            }
        }
    EXPECT_EQ(rows, c.after) << PrintRows(rows);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GravityStep,
    testing::Values(
        // Everything above a hole moves down one row; the top row gets a new piece
        // that enters from row -1.
        OneStep{"ColumnShiftsDownAndTopEnters", {"RGB", "GYR", "B.G"}, {"RnB", "GGR", "BYG"}, false},
        // An item that falls jumps over the stone into the hole below it.
        OneStep{"ItemJumpsOverStone", {"RKG", "GSB", "B.Y"}, {"RnG", "GSB", "BKY"}, false},
        // Nothing above the stone can fall: a piece is created in the hole.
        OneStep{"HoleUnderStoneGetsPieceInPlace", {"RGB", "GSB", "B.Y"}, {"RGB", "GSB", "BnY"}, true},
        // An obstacle in the top row over a hole: created in row 1.
        OneStep{"HoleUnderTopRowStone", {"RSB", "G.B", "BYY"}, {"RSB", "GnB", "BYY"}, true},
        // Cells cut out of the shape block too; the piece above them stays.
        OneStep{"HoleUnderDeletedCell", {"RGB", "G#B", "B.Y"}, {"RGB", "G#B", "BnY"}, true},
        // A placeholder blocks like a stone: stacked holes get pieces in place
        // under it, and only the top one is entered from above.
        OneStep{"StackedHoles", {"R.G", "Y.B", "G.R", "BYG"}, {"RnG", "YnB", "GnR", "BYG"}, false}),
    [](const testing::TestParamInfo<OneStep>& info) { return std::string(info.param.name); });

TEST(Gravity, ColumnsEmptiedByAMatchRefillFromAboveTheBoard) {
    auto level = TestLevel::FromRows({
        "GBYG",
        "BYGB",
        "RRRY",
        "YGBY",
    });
    MyGrid& grid = level.grid();
    const MyGamePiece* above[3][2];
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) above[x][y] = level.PieceAt(x, y);
    ASSERT_TRUE(grid.ClearAllValidMatches(false));  // the red line ripples away
    grid.Fill();
    // Up to the first gravity step, 0.6 s later.
    ASSERT_TRUE(PlayUntil(level, [&] { return level.TypeAt(0, 2) != PieceType::Empty; }, 2));
    const float aboveTheBoard = grid.GetWorldPosition(0, -1).y;
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(level.PieceAt(x, 2), above[x][1]) << "column " << x;
        EXPECT_EQ(level.PieceAt(x, 1), above[x][0]) << "column " << x;
        MyGamePiece* top = level.PieceAt(x, 0);
        EXPECT_EQ(top->gameObject().position().y, aboveTheBoard) << "column " << x;
    }
    EXPECT_EQ(level.PieceAt(3, 0)->gameObject().position().y, grid.GetWorldPosition(3, 0).y);
    ASSERT_TRUE(PlayUntilSettled(level));
    ASSERT_TRUE(PlayFor(level, 0.2));  // the last falls end
    EXPECT_EQ(CountOf(level, PieceType::Empty), 0);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(level.PieceAt(x, y)->gameObject().position().xy(), grid.GetWorldPosition(x, y));
}

TEST(Gravity, FillWhileACycleRunsChangesNothing) {
    auto level = TestLevel::FromRows({
        "RGB",
        "G.R",
        "BYG",
    });
    MyGrid& grid = level.grid();
    grid.Fill();
    const double started = level.runtime().time().time;
    ASSERT_TRUE(PlayFor(level, 0.3));
    grid.Fill();  // absorbed: the first gravity step stays due at 0.6 s
    ASSERT_TRUE(PlayUntil(level, [&] { return level.TypeAt(1, 1) != PieceType::Empty; }, 2));
    EXPECT_NEAR(level.runtime().time().time - started, 0.6, tav::HeadlessRuntime::kFrame + 1e-6);
}

TEST(Gravity, CascadeWaitsSixFillTimesBeforeTheNextStep) {
    // The red piece falls into the bottom row and completes R R R.
    auto level = TestLevel::FromRows({
        "GBY",
        "YRB",
        "R.R",
    });
    MyGrid& grid = level.grid();
    grid.Fill();
    double cleared = -1, refilled = -1;
    ASSERT_TRUE(PlayUntil(level, [&] {
        const double now = level.runtime().time().time;
        if (cleared < 0 && level.TypeAt(0, 2) == PieceType::Empty) cleared = now;
        if (cleared >= 0 && refilled < 0 && level.TypeAt(0, 2) != PieceType::Empty) refilled = now;
        return !grid.isFilling;
    }, 10));
    ASSERT_GE(cleared, 0);
    ASSERT_GE(refilled, 0);
    EXPECT_NEAR(refilled - cleared, 0.6, tav::HeadlessRuntime::kFrame + 1e-6);
}

struct HandBack {
    const char* name;
    bool canEnableGamePlayAfterFill;
    bool lose;
    bool playAfter;
};

class GravityHandBack : public testing::TestWithParam<HandBack> {};

TEST_P(GravityHandBack, AfterTheRefillSettles) {
    const HandBack& c = GetParam();
    auto level = TestLevel::FromRows({
        "RGB",
        "G.R",
        "BYG",
    });
    MyGrid& grid = level.grid();
    grid.GamePlayEnable = grid.enableHelp = false;
    grid.canEnableGamePlayAfterFill = c.canEnableGamePlayAfterFill;
    level.lm().lose = c.lose;
    grid.isClearedByDeadLock = true;
    grid.Fill();
    EXPECT_TRUE(grid.boardIsBusy);
    ASSERT_TRUE(PlayUntilSettled(level));
    EXPECT_EQ(grid.GamePlayEnable, c.playAfter);
    EXPECT_EQ(grid.enableHelp, c.playAfter);
    EXPECT_FALSE(grid.boardIsBusy);
    EXPECT_FALSE(grid.isClearedByDeadLock);
    EXPECT_EQ(CountOf(level, PieceType::Empty), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GravityHandBack,
                         testing::Values(HandBack{"PlayGivenBack", true, false, true},
                                         HandBack{"BoosterKeepsPlayOff", false, false, false},
                                         HandBack{"LostLevelStaysOff", true, true, false}),
                         [](const testing::TestParamInfo<HandBack>& info) { return std::string(info.param.name); });

TEST(Gravity, NewPieceThatWouldOfferAMoveTakesAnotherColour) {
    // Yellow and red are in play. A red piece entering at (1,0) could slide right
    // and make R R R in column 2; a yellow one offers nothing. Whatever is drawn,
    // the new piece ends yellow.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        TestLevel::Options options;
        options.colours = {PieceColor::Yellow, PieceColor::Red};
        options.seed = seed;
        auto level = TestLevel::FromRows({
            "B.B",
            "PGR",
            "GPR",
        }, options);
        ASSERT_TRUE(level.grid().FillStep());
        EXPECT_EQ(level.ColorAt(1, 0), PieceColor::Yellow) << "seed " << seed;
    }
}
