// Boosters on the board: the pre-game boosters 3 s after the start, arming and
// applying the in-game boosters from the bar, and that none of them takes a move.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "board_play.h"
#include "level/booster_ui.h"
#include "level/paper_plane.h"
#include "platform/services.h"
#include "progress/player_keys.h"
#include "board_pictures.h"
#include "test_level.h"
#include "presentation/persian_digits.h"

namespace {

// The rows come in by value, so the caller's board is untouched and calls can be nested to plant
// several pieces. The row index y comes first in the lookup, and neither index is checked: both
// must lie on the board.
std::vector<std::string> Put(std::vector<std::string> rows, int x, int y, char ch) {
    rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = ch;
    return rows;
}

tav::PlayerStore& StoreOf(TestLevel& level) { return level.runtime().store(); }

int Owned(TestLevel& level, int booster) {
    return GetInt(StoreOf(level), keys::InGameBoosterCount(booster));
}

// The level with its booster interface under a canvas, the bar opened for
// `levelNumber`, and `owned` boosters of each in-game kind.
struct BoosterLevel {
    // The level has to be declared before the interface, which is built from its canvas and grid
    // and must not outlive them.
    TestLevel level;
    BoosterInterface ui;

    BoosterLevel(const std::vector<std::string>& rows, int owned, int levelNumber = 50,
                 const TestLevel::Options& options = {})
        : level(TestLevel::FromRows(rows, options)) {
        // The counts are written before OpenBooster, which turns them into labels. A test that
        // changes a count in the store afterwards has to open the bar again, as the one with the
        // last hammer does.
        for (int n = 1; n <= 5; ++n) SetInt(StoreOf(level), keys::InGameBoosterCount(n), owned);
        tav::GameObject& canvas = level.runtime().CreateObject("Canvas");
        ui = BuildBoosterInterface(canvas, level.grid(), Match3ContentFromAssets());
        ui.bar->OpenBooster(levelNumber);
    }

    // Boosters are numbered from 1 in these helpers and in the store, while the bar's labels and
    // buttons count from 0.
    std::string Label(int booster) { return ui.bar->CountLabel(booster - 1)->text; }
    void TapButton(int booster) { ui.bar->boosters[static_cast<size_t>(booster - 1)]->GetComponent<tav::Button>()->Click(); }
    // A tap on the piece in (x, y), as the player's finger makes it.
    testing::AssertionResult TapPiece(int x, int y) {
        MyGamePiece* piece = level.PieceAt(x, y);
        // A cell without a piece object fails the test here instead of passing a null pointer on.
        // A cell of type Empty still holds an object and can be tapped.
        if (!piece) return testing::AssertionFailure() << "no piece in " << x << "," << y;
        level.runtime().Tap(piece->gameObject());
        return testing::AssertionSuccess();
    }
};

}  // namespace

// ---- Pre-game boosters ----------------------------------------------------------------

TEST(PreGameBoosters, RocketAndBombWithRainbowGiveABombARowCleanerAndALightingPiece) {
    auto level = TestLevel::FromRows(Plain(7, 7));
    tav::PlayerStore& store = StoreOf(level);
    // PreGameBooster holds how many are owned and UsePreGameBooster whether the player chose it
    // for this level. Both are needed for an effect. Owning 1 and 2 lets the end of the test see
    // one of each being spent: 0 and 1 remain.
    SetInt(store, keys::PreGameBooster(1), 1);
    SetInt(store, keys::PreGameBooster(2), 2);
    SetInt(store, keys::UsePreGameBooster(1), 1);
    SetInt(store, keys::UsePreGameBooster(2), 1);
    ASSERT_EQ(CountOf(level, PieceType::Normal), 49);

    // The clock is already running when FromRows returns, so a wait of at most 2 s is enough to
    // reach 2.95 s. The 0.1 s played afterwards crosses the 3 s mark.
    ASSERT_TRUE(PlayUntil(level, [&] { return level.runtime().time().time >= 2.95; }, 2));
    EXPECT_EQ(CountOf(level, PieceType::Normal), 49) << "nothing happens before 3 s";
    ASSERT_TRUE(PlayFor(level, 0.1));

    EXPECT_EQ(CountOf(level, PieceType::Bomb), 1);
    EXPECT_EQ(CountOf(level, PieceType::Clear_Row), 1);
    EXPECT_EQ(CountOf(level, PieceType::Lighting), 1);
    EXPECT_EQ(CountOf(level, PieceType::Clear_Column), 0) << "the rocket is always a row cleaner";
    // 49 pieces less 46 is three. Had two of the new specials been put on the same cell, 47 would
    // be left.
    EXPECT_EQ(CountOf(level, PieceType::Normal), 46) << "three different normal pieces were replaced";
    EXPECT_EQ(GetInt(store, keys::PreGameBooster(1)), 0);
    EXPECT_EQ(GetInt(store, keys::PreGameBooster(2)), 1);
    EXPECT_EQ(level.lm().CurrentMoveNumber, 20);
    EXPECT_TRUE(level.IsConsistent());
}

TEST(PreGameBoosters, ThePiecesTheyReplaceCountTowardTheGoals) {
    // Only red pieces could be replaced here besides the stones; red is the goal.
    TestLevel::Options options;
    // The single red piece is the only Normal one, so the random choice of a cell has one possible
    // result: the Lighting piece lands on (1, 1) and the goal goes from 10 to 9.
    options.goal1Type = PieceColor::Red;
    options.goal1Number = 10;
    auto level = TestLevel::FromRows({"SSS", "SRS", "SSS"}, options);
    SetInt(StoreOf(level), keys::PreGameBooster(2), 1);
    SetInt(StoreOf(level), keys::UsePreGameBooster(2), 1);
    ASSERT_TRUE(PlayFor(level, 1.5));
    EXPECT_EQ(level.TypeAt(1, 1), PieceType::Lighting);
    EXPECT_EQ(level.lm().Goal1Number, 9);
}

TEST(PreGameBoosters, OnABoardWithoutNormalPiecesNothingIsCreated) {
    // Neither S nor O is a Normal piece, so there is no cell to choose. The search for one has to
    // end without a result, and the unchanged letters show that no obstacle was replaced.
    auto level = TestLevel::FromRows({"SSS", "SOS"});
    SetInt(StoreOf(level), keys::PreGameBooster(1), 1);
    SetInt(StoreOf(level), keys::UsePreGameBooster(1), 1);
    ASSERT_TRUE(PlayFor(level, 1.5));
    EXPECT_EQ(level.Rows(), (std::vector<std::string>{"SSS", "SOS"}));
}

TEST(PreGameBoosters, AChoiceOfABoosterNoLongerOwnedGivesNothing) {
    auto level = TestLevel::FromRows(Plain(5, 5));
    // The choices are set but no counts are written, so both boosters read as 0 owned. Booster 1
    // would have changed pieces and booster 3 would have set doublePlane; neither may happen, and
    // the count must not drop below 0.
    SetInt(StoreOf(level), keys::UsePreGameBooster(1), 1);
    SetInt(StoreOf(level), keys::UsePreGameBooster(3), 1);
    tav::LogCapture log;
    ASSERT_TRUE(PlayFor(level, 1.5));
    EXPECT_EQ(CountOf(level, PieceType::Normal), 25);
    EXPECT_FALSE(level.grid().doublePlane);
    EXPECT_EQ(GetInt(StoreOf(level), keys::PreGameBooster(1)), 0);
    EXPECT_TRUE(log.Contains("Pre-game booster 1 was chosen but none is owned"));
}

class MultiplePlanes : public testing::Test {
protected:
    // The level with the multiple-plane booster chosen; play runs past 3 s.
    TestLevel Start(const std::vector<std::string>& rows) {
        // Start returns a level, so it has to use EXPECT: the ASSERT macros return without a value
        // and compile only in void functions. A failed check here therefore does not stop the test
        // that called it.
        auto level = TestLevel::FromRows(rows);
        SetInt(StoreOf(level), keys::PreGameBooster(3), 1);
        SetInt(StoreOf(level), keys::UsePreGameBooster(3), 1);
        EXPECT_TRUE(PlayFor(level, 1.2));
        EXPECT_TRUE(level.grid().doublePlane);
        EXPECT_EQ(GetInt(StoreOf(level), keys::PreGameBooster(3)), 0);
        return level;
    }
    // This counts the flights that exist at the moment of the call, so the tests ask 0.6 s after
    // the launch and not once the board has settled.
    static size_t Flights(TestLevel& level) { return level.runtime().FindComponents<PaperPlane>().size(); }
};

TEST_F(MultiplePlanes, ADoubleTapOnAPlaneLaunchesTwoPlanes) {
    auto level = Start(Put(Plain(7, 7), 3, 3, 'p'));
    // Both taps go to the same object with no frame between them, which is the quickest double tap
    // possible.
    tav::GameObject& plane = level.PieceAt(3, 3)->gameObject();
    level.runtime().Tap(plane);
    level.runtime().Tap(plane);
    ASSERT_TRUE(PlayFor(level, 0.6));
    EXPECT_EQ(Flights(level), 2u);
}

// doublePlane is set here as well, but the plane goes off through a swap with a row cleaner and
// the pair sends out a single flight.
TEST_F(MultiplePlanes, APlaneWithALineCleanerPartnerStillLaunchesOne) {
    auto level = Start(Put(Put(Plain(7, 7), 3, 3, 'p'), 4, 3, 'r'));
    ASSERT_TRUE(Swipe(level, 3, 3, 4, 3));
    ASSERT_TRUE(PlayFor(level, 0.6));
    EXPECT_EQ(Flights(level), 1u);
}

// ---- In-game boosters ------------------------------------------------------------------

TEST(InGameBoosters, TheLastHammerLeavesZeroAndTheNextTapOpensTheBuyWindow) {
    BoosterLevel b(Plain(6, 6), 0);
    // The constructor has already opened the bar with a count of 0, so the bar is opened again to
    // pick up the one hammer.
    SetInt(StoreOf(b.level), keys::InGameBoosterCount(1), 1);
    b.ui.bar->OpenBooster(50);
    ASSERT_EQ(b.Label(1), ToPersianDigits("1"));
    // The handle turns false once its piece is destroyed. A plain pointer could not tell that, and
    // the refilled cell holds a different piece.
    tav::Ref<MyGamePiece> hit(b.level.PieceAt(2, 2));

    // Arming spends nothing; the hammer is used up when a piece is tapped.
    b.TapButton(1);
    EXPECT_EQ(b.level.grid().InGameBoosterType, 1);
    EXPECT_TRUE(b.ui.blackPage->activeSelf());
    ASSERT_TRUE(b.TapPiece(2, 2));

    EXPECT_EQ(Owned(b.level, 1), 0);
    EXPECT_EQ(b.Label(1), ToPersianDigits("0"));
    EXPECT_EQ(b.level.grid().InGameBoosterType, 0);
    EXPECT_FALSE(b.ui.blackPage->activeSelf());
    EXPECT_TRUE(b.level.grid().PlayerPlayed);
    ASSERT_TRUE(PlayUntilSettled(b.level));
    EXPECT_FALSE(hit) << "the hammer cleared the piece";
    EXPECT_EQ(b.level.TypeAt(2, 2), PieceType::Normal) << "and the board refilled";

    // The same button now finds a count of 0 and opens the window on type 0, the hammer, instead
    // of arming it.
    b.TapButton(1);
    EXPECT_TRUE(b.ui.buyWindow->gameObject().activeSelf());
    EXPECT_EQ(b.ui.buyWindow->type, 0);
    EXPECT_EQ(b.ui.buyWindow->boosterPrice->text, PersianNumber(b.ui.buyWindow->boosterPrices[0]));
    EXPECT_EQ(b.level.grid().canvas->played.back(), "BuyBooster");
    EXPECT_EQ(b.level.grid().InGameBoosterType, 0) << "nothing is armed";

    // At the next level start the bar shows that none is left.
    b.ui.bar->OpenBooster(51);
    EXPECT_EQ(b.Label(1), "+");
}

// A refused glove disarms itself and takes the page away, unlike the hammer on an empty cell,
// which stays armed for another tap.
TEST(InGameBoosters, TheGloveOnAStoneUsesNothing) {
    BoosterLevel b(Put(Plain(6, 6), 2, 2, 'S'), 2);
    b.TapButton(5);
    ASSERT_TRUE(b.TapPiece(2, 2));
    EXPECT_EQ(Owned(b.level, 5), 2);
    EXPECT_EQ(b.Label(5), ToPersianDigits("2"));
    EXPECT_FALSE(b.level.grid().glove);
    EXPECT_EQ(b.level.grid().InGameBoosterType, 0);
    EXPECT_FALSE(b.ui.blackPage->activeSelf());
}

TEST(InGameBoosters, TheGloveSwapsTwoPiecesThatMakeNoMatchAndTheyStay) {
    BoosterLevel b(Plain(6, 6), 2);
    tav::Ref<MyGamePiece> a(b.level.PieceAt(1, 1)), c(b.level.PieceAt(2, 1));
    b.TapButton(5);
    ASSERT_TRUE(b.TapPiece(1, 1));
    EXPECT_TRUE(b.level.grid().glove);
    // The glove is paid for by the tap that picks the piece, so the count drops from 2 to 1 before
    // any swap is made.
    EXPECT_EQ(Owned(b.level, 5), 1);
    EXPECT_TRUE(b.ui.blackPage->activeSelf()) << "the page stays up until the swap";

    ASSERT_TRUE(Swipe(b.level, 1, 1, 2, 1));
    // An ordinary swap without a match bounces back after 0.2 s. A full second of play shows that
    // this one stays.
    ASSERT_TRUE(PlayFor(b.level, 1));
    EXPECT_EQ(b.level.PieceAt(2, 1), a.get());
    EXPECT_EQ(b.level.PieceAt(1, 1), c.get());
    EXPECT_FALSE(b.level.grid().glove);
    EXPECT_FALSE(b.ui.blackPage->activeSelf());
    EXPECT_EQ(b.level.lm().CurrentMoveNumber, 20);
}

TEST(InGameBoosters, AButtonWithNoneLeftOpensTheBuyWindowForThatBooster) {
    BoosterLevel b(Plain(6, 6), 0);
    b.TapButton(2);
    EXPECT_EQ(b.level.grid().InGameBoosterType, 0);
    EXPECT_FALSE(b.ui.blackPage->activeSelf());
    EXPECT_TRUE(b.ui.buyWindow->gameObject().activeSelf());
    EXPECT_EQ(b.ui.buyWindow->type, 1);
}

// Arming alone must cost nothing. The second of play after the tap gives a hammer that was still
// armed time to clear the piece, and the handle would then be false.
TEST(InGameBoosters, DisarmingLeavesTheCountAndTheNextTapIsAnOrdinaryTap) {
    BoosterLevel b(Plain(6, 6), 1);
    tav::Ref<MyGamePiece> piece(b.level.PieceAt(2, 2));
    b.TapButton(1);
    b.level.grid().DeactiveInGameBooster();
    EXPECT_FALSE(b.ui.blackPage->activeSelf());
    ASSERT_TRUE(b.TapPiece(2, 2));
    ASSERT_TRUE(PlayFor(b.level, 1));
    EXPECT_TRUE(piece);
    EXPECT_EQ(Owned(b.level, 1), 1);
}

TEST(InGameBoosters, TheHammerOnAnEmptyCellUsesNothingAndStaysArmed) {
    BoosterLevel b(Put(Plain(6, 6), 2, 2, '.'), 1);
    b.TapButton(1);
    // The tap does reach an object, since TapPiece fails when there is none: an empty cell is a
    // piece of type Empty. The second tap goes without pressing the button again, so it works only
    // if the hammer is still armed.
    ASSERT_TRUE(b.TapPiece(2, 2));
    EXPECT_EQ(Owned(b.level, 1), 1);
    EXPECT_EQ(b.level.grid().InGameBoosterType, 1);
    ASSERT_TRUE(b.TapPiece(3, 3));
    EXPECT_EQ(Owned(b.level, 1), 0);
}

// Each in-game booster applied to one tapped piece: what it does, that it uses
// one booster and that it takes no move.
struct BoosterCase {
    const char* name;
    int booster;
    // A 0 counts as false and leaves the plain piece in the cell.
    char planted;  // the letter put at the tapped cell (3, 2), or 0
    // The second argument holds the handles taken before the tap, indexed [x][y]. An ASSERT that
    // fails in here leaves just this function, and the rest of the test goes on.
    std::function<void(TestLevel&, const std::vector<PieceList>&)> check;
};

// GoogleTest uses this to name a failing case; it must stay in the namespace of BoosterCase to be
// found.
void PrintTo(const BoosterCase& c, std::ostream* os) { *os << c.name; }

class InGameBoosterEffect : public testing::TestWithParam<BoosterCase> {};

// The parts that all boosters share are checked here, one of three used and the 20 moves kept,
// while the case's own check looks at the board in between.
TEST_P(InGameBoosterEffect, ActsUsesOneAndTakesNoMove) {
    const BoosterCase& c = GetParam();
    TestLevel::Options options;
    options.goal1Type = PieceColor::Red;
    options.goal1Number = 30;
    auto rows = Plain(7, 6);
    if (c.planted) rows = Put(rows, 3, 2, c.planted);
    BoosterLevel b(rows, 3, 50, options);
    // Handles to the pieces, column by column.
    std::vector<PieceList> before(7);
    // The handles are taken before the tap, because afterwards the cells may already hold other
    // pieces.
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 6; ++y) before[static_cast<size_t>(x)].emplace_back(b.level.PieceAt(x, y));

    b.TapButton(c.booster);
    ASSERT_TRUE(b.TapPiece(3, 2));
    EXPECT_EQ(Owned(b.level, c.booster), 2);
    EXPECT_EQ(b.Label(c.booster), ToPersianDigits("2"));
    EXPECT_TRUE(b.level.grid().PlayerPlayed);
    // The check has to run before the board settles: the refill would fill the empty cell that the
    // hammer's case looks for.
    c.check(b.level, before);
    ASSERT_TRUE(PlayUntilSettled(b.level));
    EXPECT_EQ(b.level.lm().CurrentMoveNumber, 20);
    EXPECT_TRUE(b.level.grid().GamePlayEnable);
}

namespace {

// True when the piece that stood here before the booster has been destroyed, even if the refill
// has put a new one in its cell.
bool Gone(const std::vector<PieceList>& before, int x, int y) {
    return !before[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Boosters, InGameBoosterEffect,
    testing::Values(
        BoosterCase{"HammerClearsThePiece", 1, 0,
                    [](TestLevel& level, const std::vector<PieceList>& before) {
                        // One frame is enough for the hit to leave an empty cell and too short for
                        // the refill to fill it. The neighbour at (2, 2) shows that a single piece
                        // was hit.
                        level.runtime().Step();
                        EXPECT_EQ(level.TypeAt(3, 2), PieceType::Empty);
                        EXPECT_FALSE(Gone(before, 2, 2));
                    }},
        BoosterCase{"HammerTakesALayerOffAStone", 1, 'S',
                    [](TestLevel& level, const std::vector<PieceList>&) {
                        // The stone survives the blow, so the cell keeps its type and the lost
                        // layer shows in currentStep.
                        ASSERT_EQ(level.TypeAt(3, 2), PieceType::Stone);
                        EXPECT_EQ(level.PieceAt(3, 2)->currentStep, 0);
                    }},
        BoosterCase{"HammerFiresASpecialPiece", 1, 'c',
                    [](TestLevel& level, const std::vector<PieceList>& before) {
                        // The planted column cleaner goes off instead of just vanishing, so all
                        // six pieces of column 3 are gone.
                        EXPECT_TRUE(PlayFor(level, 0.5));
                        for (int y = 0; y < 6; ++y) EXPECT_TRUE(Gone(before, 3, y)) << "column cleared at " << y;
                    }},
        BoosterCase{"BroomClearsTheRow", 2, 0,
                    [](TestLevel& level, const std::vector<PieceList>& before) {
                        EXPECT_TRUE(PlayFor(level, 0.5));
                        for (int x = 0; x < 7; ++x) EXPECT_TRUE(Gone(before, x, 2)) << "row cleared at " << x;
                        // The piece at (3, 0) is in the tapped column but not in the tapped row,
                        // so it tells the broom from a column cleaner.
                        EXPECT_FALSE(Gone(before, 3, 0));
                        EXPECT_LT(level.lm().Goal1Number, 30) << "its red pieces count";
                    }},
        BoosterCase{"KettleBellClearsTheColumn", 3, 0,
                    [](TestLevel& level, const std::vector<PieceList>& before) {
                        EXPECT_TRUE(PlayFor(level, 0.5));
                        for (int y = 0; y < 6; ++y) EXPECT_TRUE(Gone(before, 3, y)) << "column cleared at " << y;
                        // The piece at (0, 2) is in the tapped row and has to survive, the
                        // opposite of the broom's case.
                        EXPECT_FALSE(Gone(before, 0, 2));
                    }},
        BoosterCase{"FanReshufflesTheBoardWithoutCountingGoals", 4, 0,
                    [](TestLevel& level, const std::vector<PieceList>& before) {
                        // The flag marks this clearing as a reshuffle. All 42 pieces go, yet the
                        // red goal stays at 30, where the broom's single row lowers it.
                        EXPECT_TRUE(level.grid().isClearedByDeadLock);
                        EXPECT_TRUE(PlayFor(level, 0.5));
                        for (int x = 0; x < 7; ++x)
                            for (int y = 0; y < 6; ++y) EXPECT_TRUE(Gone(before, x, y));
                        EXPECT_EQ(level.lm().Goal1Number, 30);
                    }},
        BoosterCase{"GloveMakesTheNextSwapFree", 5, 0,
                    [](TestLevel& level, const std::vector<PieceList>&) {
                        EXPECT_TRUE(level.grid().glove);
                        // The tap that applies the glove also leaves the piece pressed. The swap
                        // down to (3, 3) then uses the glove, and the shared check afterwards
                        // still finds 20 moves.
                        EXPECT_EQ(level.grid().pressedPiece.get(), level.PieceAt(3, 2));
                        EXPECT_TRUE(Swipe(level, 3, 2, 3, 3));
                    }}),
    [](const testing::TestParamInfo<BoosterCase>& info) { return std::string(info.param.name); });
