// The end of a level: the win after the last move's cascade, the out-of-moves
// offer and its prices, buying moves, paying the win, leaving and quitting.
#include <gtest/gtest.h>

#include "level/reward_flight.h"
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "autoplay/autoplay_manager.h"
#include "autoplay/result_log.h"
#include "level/reward_flight.h"
#include "level_session_fixture.h"
#include "presentation/persian_digits.h"
#include "progress/number_counter.h"

using namespace tav;
using level_test::LevelScene;
using level_test::OneSwapFromTheWin;

namespace {

// This is the goal type the cases use, and the boards below write the same colour as "R". Clearing
// an R therefore counts towards goal 1.
constexpr int Red = 1;

// A level of one red goal; the setters change what a case needs.
struct Level {
    int moves = 10;
    int goal = 3;
    std::vector<int> prices = {300, 600, 900, 1200};
    bool extraMoves = false;
    std::vector<DifficultyLevels> difficulties;
    int difficulty = 0;

    // Each setter assigns and returns the same object, so a case can be written as one chain, such
    // as Level().Moves(1).Goal(2). The chain works on a temporary, which Configure copies before
    // it ends.
    Level& Moves(int v) { return moves = v, *this; }
    Level& Goal(int v) { return goal = v, *this; }
    Level& Prices(std::vector<int> v) { return prices = std::move(v), *this; }
    Level& ExtraMoves(bool v) { return extraMoves = v, *this; }
    Level& Difficulties(std::vector<DifficultyLevels> v, int index) {
        difficulties = std::move(v);
        difficulty = index;
        return *this;
    }
};

// The position in the list is what LevelManager::difficulty selects, so the order matters: index 1
// is "One Shot". Base coins run 20, 30, 40, 50 and base stars 1, 2, 3, 4, which lets a payment be
// traced back to its difficulty.
std::vector<DifficultyLevels> FourDifficulties() {
    std::vector<DifficultyLevels> d(4);
    const char* names[] = {"Normal", "One Shot", "Hard", "Super Hard"};
    for (size_t i = 0; i < 4; ++i) {
        d[i].name = names[i];
        d[i].baseCoins = 20 + 10 * static_cast<int>(i);
        d[i].baseStars = 1 + static_cast<int>(i);
    }
    return d;
}

auto Configure(const Level& l) {
    // The level is captured by value, because the returned function is called after the temporary
    // that described the level may be gone.
    return [l](LevelManager& lm) {
        lm.moveNumber = l.moves;
        lm.Goal1Type = Red;
        lm.Goal1Number = l.goal;
        lm.TwoGoals = false;
        lm.requiredCoinsList = l.prices;
        lm.extraMovesFromPurchases = l.extraMoves;
        lm.difficultyLevels = l.difficulties;
        // Difficulties are switched on by the list alone. An index given with an empty list leaves
        // them off, which the case "quit without a list" relies on.
        lm.enableDifficultyLevels = !l.difficulties.empty();
        lm.difficulty = l.difficulty;
        lm.LevelCompleteScoreMultiplier = 1;
        lm.movesLeftScoreMultiplier = 5;
    };
}

// Seeds the store and keeps the level number the store says is next.
auto Store(std::vector<std::pair<std::string, int>> values, int finalLevel = 12) {
    return [values, finalLevel](PlayerStore& s) {
        // FinalLevel is written first, so a value of the same name in the list would replace it.
        // The other values go straight into the store before the level reads them.
        s.SetInt("FinalLevel", finalLevel);
        for (const auto& [k, v] : values) s.SetInt(k, v);
    };
}

// The moves are spent without touching the board, so no piece is cleared and the goals stay as
// they were. With no moves left it does nothing, so it can be called again at any time.
void SpendAllMoves(LevelScene& s) {
    while (s.lm->CurrentMoveNumber > 0) s.lm->DecreaseMoveNumber();
}

// Runs until the out-of-moves window is up with its offer.
bool RunOutOfMoves(LevelScene& s) {
    // The wait ends when the canvas has played the out-of-moves animation, by which time the offer
    // and its price are set. It gives false after 5 s, so callers wrap it in ASSERT_TRUE.
    SpendAllMoves(s);
    return s.rt.RunUntil([&] { return s.CanvasPlayed(LevelManager::kOutOfMove); }, 5.0);
}

void WinByClearing(LevelScene& s) {
    // A row of eight reds is laid out and cleared from the left until the goals are complete. A
    // red goal of 3 takes the pieces at x = 0, 1 and 2; a goal above 8 could not be reached this
    // way.
    s.SetBoard({"RRRRRRRR"});
    for (int x = 0; !s.lm->AllGoalsComplete() && x < 8; ++x) s.ClearAt(x, 0);
}

}  // namespace

// ---- Win or out of moves ------------------------------------------------------------

TEST(LevelEnd, LastMovesCascadeWinsOnceTheBoardIsIdle) {
    LevelScene s(Configure(Level().Moves(1).Goal(2)), Store({}));
    s.SetBoard({"RRB"});
    // The flag is set by hand to stand for a running cascade, so the test decides when the board
    // comes to rest. The level has to hold back both the win and the loss for as long as it is
    // set, even with no moves left.
    s.grid->boardIsBusy = true;  // the last swap's cascade is running
    s.lm->DecreaseMoveNumber();
    EXPECT_EQ(s.lm->CurrentMoveNumber, 0);
    s.rt.RunFor(1.0);
    s.ClearAt(0, 0);
    s.rt.RunFor(0.3);
    s.ClearAt(1, 0);  // the cascade reaches the goal
    // The goal of 2 is already met here, so only the busy flag can be keeping the win back during
    // these 3 s.
    s.rt.RunFor(3.0);
    EXPECT_FALSE(s.CanvasPlayed(LevelManager::kCompleteLevel)) << "shown while the board was still busy";
    EXPECT_FALSE(s.Showing("Canvas/Award"));

    s.grid->boardIsBusy = false;
    s.rt.RunFor(1.0);
    EXPECT_TRUE(s.CanvasPlayed(LevelManager::kCompleteLevel));
    EXPECT_FALSE(s.CanvasPlayed(LevelManager::kOutOfMove));
    EXPECT_TRUE(s.Showing("Canvas/Award"));
    EXPECT_FALSE(s.Showing("Canvas/Out Of Move"));
    EXPECT_FALSE(s.lm->lose);
    // The second argument is the value for a missing key. Either a missing key or a stored 0
    // passes, and a win must leave no loss counted.
    EXPECT_EQ(s.StoreInt("PlayedTimes", 0), 0);
}

TEST(LevelEnd, OutOfMovesWaitsForTheBoardAndShowsTheOffer) {
    LevelScene s(Configure(Level().Moves(2).Goal(3)), Store({{"Coins", 50}, {"Stars", 4}}));
    s.grid->boardIsBusy = true;
    SpendAllMoves(s);
    // Three seconds without a loss show that the level waits for the board and does not just count
    // down a fixed delay.
    s.rt.RunFor(3.0);
    EXPECT_FALSE(s.lm->lose);
    EXPECT_FALSE(s.Showing("Canvas/Out Of Move"));
    s.grid->boardIsBusy = false;
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Out Of Move"); }, 3.0));
    EXPECT_TRUE(s.lm->lose);
    EXPECT_FALSE(s.grid->GamePlayEnable);
    EXPECT_FALSE(s.Showing("Canvas/Quick Buttons"));
    EXPECT_EQ(s.lm->CoinsTotal->text, ToPersianDigits("50"));
    EXPECT_EQ(s.lm->StarTotal->text, ToPersianDigits("4"));
    // The loss is counted when the offer appears and not when the player leaves, so the count goes
    // from missing to 1 here.
    EXPECT_EQ(s.StoreInt("PlayedTimes"), 1);
    s.rt.RunFor(1.0);
    EXPECT_EQ(s.rt.Find("Level")->GetComponent<AudioSource>()->played.back(), "lose");
    // The goal icon of the unfinished goal stays; a level with one goal has no second.
    EXPECT_TRUE(s.rt.Find("Canvas/Out Of Move/Goal 1") != nullptr);
    EXPECT_TRUE(s.rt.Find("Canvas/Out Of Move/Goal 2") == nullptr);
}

TEST(LevelEnd, OfferGrowsWithTheTimesThePlayerRanOut) {
    struct Case {
        int playedTimes;
        int withGrowth;
    };
    // With growth on, the first three times give 5 moves; after that each time adds 5, so the 4th
    // gives 10 and the 9th gives 35, where it stops: the 10th gives 35 as well. With growth off
    // the offer stays at 5.
    const Case cases[] = {{1, 5}, {2, 5}, {3, 5}, {4, 10}, {5, 15}, {6, 20}, {7, 25}, {8, 30}, {9, 35}, {10, 35}};
    for (const Case& c : cases)
        for (bool growth : {false, true}) {
            SCOPED_TRACE(testing::Message() << "PlayedTimes " << c.playedTimes << " growth " << growth);
            // The store gets one less than the case says, because running out adds one before the
            // offer is worked out. For the 4th time it starts at 3, becomes 4 and offers 10.
            LevelScene s(Configure(Level().Moves(1).ExtraMoves(growth)), Store({{"PlayedTimes", c.playedTimes - 1}}));
            ASSERT_TRUE(RunOutOfMoves(s));
            const int expected = growth ? c.withGrowth : 5;
            EXPECT_EQ(s.StoreInt("PlayedTimes"), c.playedTimes);
            // By now moveNumber holds the moves on offer and no longer the single move the level
            // started with.
            EXPECT_EQ(s.lm->moveNumber, expected);
            EXPECT_EQ(s.lm->AdditonalMoves->text, PersianNumber(expected));
        }
}

TEST(LevelEnd, PriceFollowsThePurchasesMadeOnTheLevel) {
    struct Case {
        std::vector<int> prices;
        int purchases;
        int price;
    };
    // The number of purchases picks the price by position, held within the list: one purchase
    // gives 600, nine give the last price of 1200, and -3 gives the first. An empty list falls
    // back to 900 however many purchases were made.
    const std::vector<Case> cases = {
        {{300, 600, 900, 1200}, 0, 300},  {{300, 600, 900, 1200}, 1, 600}, {{300, 600, 900, 1200}, 3, 1200},
        {{300, 600, 900, 1200}, 4, 1200}, {{300, 600, 900, 1200}, 9, 1200}, {{}, 0, 900},
        {{}, 5, 900},                     {{250}, 2, 250},                  {{300, 600}, -3, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "purchases " << c.purchases << " list size " << c.prices.size());
        LevelScene s(Configure(Level().Moves(1).Prices(c.prices)), Store({{"CoinConvertTimes", c.purchases}}));
        ASSERT_TRUE(RunOutOfMoves(s));
        EXPECT_EQ(s.lm->requiredCoins, c.price);
        EXPECT_EQ(s.lm->RequiredCoinsForThisPurchase->text, PersianNumber(c.price));
    }
}

TEST(LevelEnd, BuyingWithTooFewCoinsChangesNothing) {
    // One coin short of the first price of 300, so the refusal is tested right at its limit.
    LevelScene s(Configure(Level().Moves(1)), Store({{"Coins", 299}}));
    ASSERT_TRUE(RunOutOfMoves(s));
    s.lm->ConvertCoinToMove();
    EXPECT_EQ(s.StoreInt("Coins"), 299);
    EXPECT_EQ(s.lm->CurrentMoveNumber, 0);
    EXPECT_EQ(s.lm->coinConvertTimes, 0);
    // The key must still be missing, not written as 0: a refused purchase does not touch the
    // purchase count in the store.
    EXPECT_FALSE(s.rt.store().HasKey("CoinConvertTimes"));
    EXPECT_EQ(s.lm->requiredCoins, 300);
    EXPECT_TRUE(s.lm->lose);
    EXPECT_TRUE(s.Showing("Canvas/Out Of Move/Out Of Coin"));
    EXPECT_TRUE(s.CanvasPlayed(LevelManager::kOutOfCoin));
    EXPECT_FALSE(s.grid->GamePlayEnable);
}

TEST(LevelEnd, ThreePurchasesCostTheFirstThreePricesAndAWinStartsAgain) {
    LevelScene s(Configure(Level().Moves(1).Goal(2).Prices({100, 200, 400, 800})), Store({{"Coins", 1000}}));
    s.SetBoard({"RRB"});
    for (int price : {100, 200, 400}) {
        const int before = s.StoreInt("Coins");
        // The condition does work as well as test: while the level is not lost it spends whatever
        // moves are left and yields false, so the run goes on. The first round has one move to
        // spend, the later ones the five just bought.
        ASSERT_TRUE(s.rt.RunUntil([&] { return s.lm->lose || (SpendAllMoves(s), false); }, 5.0));
        ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Out Of Move"); }, 3.0));
        EXPECT_EQ(s.lm->requiredCoins, price);
        s.lm->ConvertCoinToMove();
        EXPECT_EQ(s.StoreInt("Coins"), before - price);
        EXPECT_EQ(s.lm->CurrentMoveNumber, 5);
        EXPECT_FALSE(s.lm->lose);
        EXPECT_TRUE(s.grid->GamePlayEnable);
        EXPECT_FALSE(s.Showing("Canvas/Out Of Move"));
        EXPECT_TRUE(s.Showing("Canvas/Quick Buttons"));
        // What the canvas played so far is dropped, so the closing animation found below has to
        // come from this purchase and not from an earlier round.
        s.canvas->played.clear();
        s.rt.RunFor(1.0);
        EXPECT_TRUE(s.CanvasPlayed(LevelManager::kOutOfMoveBack));
    }
    EXPECT_EQ(s.StoreInt("CoinConvertTimes"), 3);
    // 100 + 200 + 400 = 700 of the 1000 coins are spent. The fourth price of 800 is never charged,
    // because the level is won next.
    EXPECT_EQ(s.StoreInt("Coins"), 300);

    s.ClearAt(0, 0);
    s.ClearAt(1, 0);
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Award"); }, 5.0));
    // Paying the win sets both counts back to 0, so the next level starts again with the first
    // price and the smallest offer.
    s.lm->WinBackToMainScene();
    EXPECT_EQ(s.StoreInt("CoinConvertTimes"), 0);
    EXPECT_EQ(s.StoreInt("PlayedTimes"), 0);
}

// ---- Paying the win -----------------------------------------------------------------

TEST(LevelEnd, SaveProgressPaysByDifficulty) {
    struct Case {
        const char* name;
        bool withList;
        int difficulty;
        int coins, stars;
    };
    // The win: goal 3 + 4 moves left x 5 = 23 coins before the base.
    const Case cases[] = {
        {"no difficulty list", false, 0, 1000 + 23, 7 + 1},
        {"Normal", true, 0, 1000 + 23 + 20, 7 + 1},
        {"Hard", true, 2, 1000 + 23 + 40, 7 + 3},
        {"Super Hard", true, 3, 1000 + 23 + 50, 7 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Level l = Level().Moves(5).Goal(3).Difficulties(
            c.withList ? FourDifficulties() : std::vector<DifficultyLevels>{}, c.difficulty);
        // The store starts with non-zero counts of losses and purchases, so the zeros expected
        // after the win show a real reset.
        LevelScene s(Configure(l),
                     Store({{"Coins", 1000}, {"Stars", 7}, {"PlayedTimes", 3}, {"CoinConvertTimes", 2}}));
        // One of the five moves is spent before the win, which leaves the four that the sum above
        // counts at 5 coins each.
        s.lm->DecreaseMoveNumber();
        WinByClearing(s);
        ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Award"); }, 5.0));
        s.lm->WinBackToMainScene();
        EXPECT_EQ(s.StoreInt("Coins"), c.coins);
        EXPECT_EQ(s.StoreInt("Stars"), c.stars);
        EXPECT_EQ(s.StoreInt("FinalLevel"), 13);
        EXPECT_EQ(s.StoreInt("PlayedTimes"), 0);
        EXPECT_EQ(s.StoreInt("CoinConvertTimes"), 0);
        EXPECT_EQ(s.StoreInt("ContinueToNextLevel"), 0);
        EXPECT_EQ(s.StoreInt("LastPlayedLevel"), 0);
        // The total shown is what was credited, the level's base coins included; no counting left.
        EXPECT_EQ(s.lm->Counter3->number, c.coins - 1000);
        EXPECT_EQ(s.lm->Counter3->label->text, PersianNumber(c.coins - 1000));
        EXPECT_FALSE(s.Showing("Canvas/Award/Submit"));
        EXPECT_EQ(s.rt.Find("Canvas/Award")->GetComponent<AudioSource>()->played.back(), "award");
        // The main page follows after 1.5 s and the curtain's 2 s; no life is lost.
        s.rt.RunFor(3.4);
        // The scene is due to change at 3.5 s. At 3.4 s the level must still be there and at 3.6 s
        // the main page, so the two checks hold the change to a narrow window.
        EXPECT_EQ(s.rt.sceneName(), "Match3");
        s.rt.RunFor(0.2);
        EXPECT_EQ(s.rt.sceneName(), "MainPage");
        // The page's lives manager writes the full count it starts from.
        EXPECT_EQ(s.rt.store().GetInt("currentLives", -1), 5);
        EXPECT_EQ(s.rt.Find("Canvas/Generals/Top Bar/Level/Level Number")->GetComponent<Text>()->text, "۱۳");
    }
}

// After the confirm the window does not stand still: coins fly from the total to the
// coin balance and a star to the star balance, which count up to what was credited
// before the curtain closes.
TEST(LevelEnd, AfterTheConfirmTheCoinsAndStarsFlyToTheirBalances) {
    LevelScene s(Configure(Level().Moves(5).Goal(3)), Store({{"Coins", 1000}, {"Stars", 7}}));
    WinByClearing(s);
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Award"); }, 5.0));
    auto label = [&](const char* chip) {
        return s.rt.Find(std::string("Canvas/Award/") + chip + "/Label")->GetComponent<Text>()->text;
    };
    EXPECT_EQ(label("Coins Balance"), PersianNumber(1000));
    EXPECT_EQ(label("Stars Balance"), PersianNumber(7));

    s.lm->WinBackToMainScene();
    // The store already holds the new balances right after the confirm. The flight only changes
    // what is shown, so a player who leaves during it loses nothing.
    const int coins = s.StoreInt("Coins"), stars = s.StoreInt("Stars");
    ASSERT_GT(coins, 1000);
    ASSERT_GT(stars, 7);
    const Vec3 chip = s.rt.Find("Canvas/Award/Coins Balance")->transform.position;
    s.rt.RunFor(0.3);
    // Several coins fly at once under the same name, so the children are walked instead of asking
    // Find for one.
    std::vector<Vec3> flying;
    for (const auto& child : s.rt.Find("Canvas/Award")->children())
        if (child->name == "Flying ui/coin") flying.push_back(child->transform.position);
    ASSERT_FALSE(flying.empty()) << "coins are on their way";
    const Vec3 from = s.lm->Counter3->gameObject().transform.position;
    // At 0.3 s the coins are in mid-air. Each must be above the total it left, and its distance to
    // the balance, taken as the sum of the x and y differences, may exceed the whole way by less
    // than 240 units, which leaves room for a curved path.
    for (const Vec3& at : flying) {
        EXPECT_GT(at.y, from.y) << "between the total and the balance";
        EXPECT_LT(std::abs(at.x - chip.x) + std::abs(at.y - chip.y), std::abs(from.x - chip.x) + std::abs(from.y - chip.y) + 240);
    }
    // 0.3 + 1.1 = 1.4 s after the confirm, just before the curtain. By now the coins must have
    // landed and both labels must have counted up to the stored balances.
    s.rt.RunFor(1.1);  // within the 1.5 s before the curtain
    EXPECT_FALSE(s.lm->rewardFlight->flying());
    EXPECT_EQ(label("Coins Balance"), PersianNumber(coins));
    EXPECT_EQ(label("Stars Balance"), PersianNumber(stars));
    EXPECT_EQ(s.rt.Find("Canvas/Award/Flying ui/coin"), nullptr) << "the coins that landed are gone";
    EXPECT_EQ(s.rt.sceneName(), "Match3");
}

TEST(LevelEnd, OneShotWinShowsThreeStars) {
    // The same win is played as "Normal" and as "One Shot". The second and third big star belong
    // to "One Shot" alone, although its base stars in this list are 2.
    for (int difficulty : {0, 1}) {
        LevelScene s(Configure(Level().Moves(5).Goal(1).Difficulties(FourDifficulties(), difficulty)),
                     Store({}));
        WinByClearing(s);
        ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Award"); }, 5.0));
        EXPECT_EQ(s.Showing("Canvas/Award/Big Star 2"), difficulty == 1);
        EXPECT_EQ(s.Showing("Canvas/Award/Big Star 3"), difficulty == 1);
    }
}

TEST(LevelEnd, ContinueToNextLevelReloadsTheLevelScene) {
    LevelScene s(
        [](LevelManager& lm) {
            // Configure returns a function, which is called here at once on the same manager. The
            // lines after it then override single fields; with the progress store off, the level
            // number comes from the field and not from FinalLevel.
            Configure(Level().Moves(5).Goal(1))(lm);
            lm.useProgressStore = false;
            lm.continueToNextLevel = true;
            lm.levelNumber = 4;
        },
        Store({}));
    WinByClearing(s);
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Award"); }, 5.0));
    // The level scene is replaced by a scene of the same name, so the name cannot show that it was
    // reloaded. The load count can.
    const uint64_t loads = s.rt.sceneLoads();
    s.lm->WinBackToMainScene();
    s.rt.Step();
    EXPECT_EQ(s.rt.sceneLoads(), loads + 1);
    EXPECT_EQ(s.rt.sceneName(), "Match3");
    EXPECT_EQ(s.StoreInt("ContinueToNextLevel"), 1);
    EXPECT_EQ(s.StoreInt("LastPlayedLevel"), 4);
    EXPECT_EQ(s.StoreInt("FinalLevel"), 12);  // progress is not touched
    // The reload made new objects, so the fixture's pointers have to be fetched again before lm is
    // used. The new manager continues from LastPlayedLevel: 4 + 1 = 5.
    s.Bind();
    EXPECT_EQ(s.lm->levelNumber, 5);  // the next scene plays the next level
}

// ---- Leaving and quitting ----------------------------------------------------------------

TEST(LevelEnd, LeavingAfterRunningOutCostsOneLifeAndStartsOneReturn) {
    LevelScene s(Configure(Level().Moves(1)), Store({{"currentLives", 3}}));
    ASSERT_TRUE(RunOutOfMoves(s));
    s.lm->ShowAdvButtonRandomy();  // first press: the video offer
    EXPECT_TRUE(s.Showing("Canvas/Out Of Move/Additional Move By Adv"));
    EXPECT_FALSE(s.settings->loadingMainPage);
    s.rt.Step();
    EXPECT_TRUE(s.rt.Find("Canvas/Out Of Move/Out Of Coin") == nullptr);
    // The life is taken on this press and not when the page changes: 3 becomes 2 below before any
    // time has run. The third press and the panel's own Exit() come while the return is under way
    // and must not take another.
    s.lm->ShowAdvButtonRandomy();  // second press leaves
    s.lm->ShowAdvButtonRandomy();  // and a third starts nothing more
    s.rt.FindComponent<OutOfMove>()->Exit();
    EXPECT_EQ(s.StoreInt("currentLives"), 2);
    EXPECT_EQ(s.StoreInt("ShowFullCurtain"), 1);
    EXPECT_TRUE(s.Showing("Settings/Curtain"));
    EXPECT_EQ(s.rt.Find("Settings/Curtain")->GetComponent<Animator>()->currentState(), Settings::kCloseCurtain);
    s.rt.RunFor(2.1);
    EXPECT_EQ(s.rt.sceneName(), "MainPage");
    // The default of 5 differs from the expected 2, so a lost key cannot pass for the right count.
    EXPECT_EQ(s.rt.store().GetInt("currentLives", 5), 2);
    EXPECT_EQ(s.rt.store().GetInt("FinalLevel", 1), 12);  // not a "One Shot" level
}

// Too few coins for the moves brings up the not-enough-coins panel; either leave
// button then shows the video offer in its place, so the press is seen to do
// something, and only the second press leaves.
TEST(LevelEnd, TheVideoOfferReplacesTheNotEnoughCoinsPanel) {
    // Both buttons go through the same steps with a fresh level each. With 10 coins against a
    // price of 300 the purchase is refused, which is what brings the panel up.
    for (const char* button : {"Canvas/Out Of Move/Close", "Canvas/Out Of Move/Leave"}) {
        SCOPED_TRACE(button);
        LevelScene s(Configure(Level().Moves(1)), Store({{"Coins", 10}}));
        ASSERT_TRUE(RunOutOfMoves(s));
        s.rt.RunFor(1.0);
        s.rt.Tap(*s.rt.Find("Canvas/Out Of Move/Buy"));
        s.rt.Step();
        ASSERT_TRUE(s.Showing("Canvas/Out Of Move/Out Of Coin"));
        s.rt.Tap(*s.rt.Find(button));
        s.rt.Step();
        EXPECT_TRUE(s.Showing("Canvas/Out Of Move/Additional Move By Adv"));
        EXPECT_FALSE(s.Showing("Canvas/Out Of Move/Out Of Coin"));
        EXPECT_FALSE(s.settings->loadingMainPage);
        s.rt.Tap(*s.rt.Find(button));
        s.rt.Step();
        EXPECT_TRUE(s.settings->loadingMainPage);
    }
}

// The out-of-moves window shows what is still missing of each open goal; a
// one-goal level shows its goal alone in the middle of a one-slot plate.
TEST(LevelEnd, TheOutOfMovesWindowCountsWhatEachGoalStillMisses) {
    struct Case {
        const char* name;
        bool twoGoals;
        int goal2Number;
        float goal1X;
        const char* window;
    };
    const Case cases[] = {
        {"one goal", false, 0, 0, "ui/out_of_moves_window_single"},
        {"two goals", true, 4, 110, "ui/out_of_moves_window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelScene s(
            [&](LevelManager& lm) {
                // No piece is cleared before the moves run out, so the badges must show the full
                // goals of 7 and 4.
                Configure(Level().Moves(1).Goal(7))(lm);
                lm.TwoGoals = c.twoGoals;
                lm.Goal2Type = 3;
                lm.Goal2Number = c.goal2Number;
            },
            Store({}));
        ASSERT_TRUE(RunOutOfMoves(s));
        s.rt.Step();
        GameObject* goal1 = s.rt.Find("Canvas/Out Of Move/Goal 1");
        ASSERT_TRUE(goal1);
        EXPECT_FLOAT_EQ(goal1->transform.position.x, c.goal1X);
        EXPECT_EQ(goal1->Find("Badge/Counter")->GetComponent<Text>()->text, PersianNumber(7));
        EXPECT_EQ(s.lm->OutOfMoveWindow->sprite.name, c.window);
        GameObject* goal2 = s.rt.Find("Canvas/Out Of Move/Goal 2");
        // The second goal's object must exist exactly when the level has two goals. The check
        // stops the test on a mismatch, and the null test below keeps the one-goal case from
        // reading a missing object.
        ASSERT_EQ(goal2 != nullptr, c.twoGoals);
        if (goal2) {
            EXPECT_EQ(goal2->Find("Badge/Counter")->GetComponent<Text>()->text, PersianNumber(4));
        }
    }
}

TEST(LevelEnd, PanelLeaveButtonShowsTheOfferThenLeaves) {
    LevelScene s(Configure(Level().Moves(1)), Store({}));
    ASSERT_TRUE(RunOutOfMoves(s));
    auto* panel = s.rt.FindComponent<OutOfMove>();
    // The panel's own Exit() follows the same two steps as the manager's leave button: the first
    // call only shows the video offer, the second starts the return and takes the life.
    panel->Exit();
    EXPECT_TRUE(s.Showing("Canvas/Out Of Move/Additional Move By Adv"));
    EXPECT_FALSE(s.settings->loadingMainPage);
    panel->Exit();
    EXPECT_TRUE(s.settings->loadingMainPage);
    EXPECT_EQ(s.StoreInt("currentLives"), 4);  // from the absent 5
}

TEST(LevelEnd, PendingWinReturnIgnoresALeavePress) {
    LevelScene s(Configure(Level().Moves(5).Goal(1)), Store({{"currentLives", 5}}));
    WinByClearing(s);
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Award"); }, 5.0));
    s.lm->WinBackToMainScene();
    // Both ways of leaving are tried while the win's return is still pending. A leave costs a
    // life, so the 5 lives left at the end show that neither took effect.
    s.settings->LoadMainPageWithoutDelay(true);
    s.settings->LoadMainPage();
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.rt.sceneName() == "MainPage"; }, 5.0));
    EXPECT_EQ(s.StoreInt("currentLives"), 5);
}

TEST(LevelEnd, LeavingOrQuittingAOneShotLevelPassesIt) {
    enum class Way { OutOfMoves, ExitWindow, Quit };
    struct Case {
        const char* name;
        int difficulty;
        bool withList;
        Way way;
        int finalLevel;
    };
    // A level is passed by leaving it only if the difficulty list is in use and the index is 1,
    // "One Shot"; FinalLevel then goes from 12 to 13. The last case has index 1 but no list and so
    // stays at 12.
    const Case cases[] = {
        {"leave One Shot", 1, true, Way::OutOfMoves, 13},
        {"leave One Shot through the exit window", 1, true, Way::ExitWindow, 13},
        {"quit One Shot", 1, true, Way::Quit, 13},
        {"leave Normal", 0, true, Way::OutOfMoves, 12},
        {"leave Hard through the exit window", 2, true, Way::ExitWindow, 12},
        {"quit Hard", 2, true, Way::Quit, 12},
        {"quit without a list", 1, false, Way::Quit, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Level l = Level().Moves(1).Difficulties(
            c.withList ? FourDifficulties() : std::vector<DifficultyLevels>{}, c.difficulty);
        // Each key starts with a non-zero value, so a key that is reset can be told from one that
        // is left alone.
        LevelScene s(Configure(l), Store({{"PlayedTimes", 2}, {"CoinConvertTimes", 1}, {"ContinueToNextLevel", 1},
                                          {"LastPlayedLevel", 11}, {"AutoPlayedTimes", 3}}));
        const bool passes = c.finalLevel == 13;
        // The expected count of losses stays at the stored 2 unless the moves run out, which adds
        // one. Quitting or using the exit window in mid-play counts no loss.
        int playedTimes = 2;
        switch (c.way) {
            case Way::Quit:
                s.rt.RunFor(1.0);  // quitting in the middle of play
                s.rt.Quit();
                // Quitting always ends a chain of levels and an automatic run, whatever the
                // difficulty, so that the next start does not resume them.
                EXPECT_EQ(s.StoreInt("ContinueToNextLevel"), 0);
                EXPECT_EQ(s.StoreInt("LastPlayedLevel"), 0);
                EXPECT_EQ(s.StoreInt("AutoPlayedTimes"), 0);
                EXPECT_FALSE(s.rt.store().HasKey("currentLives"));  // quitting costs no life
                break;
            case Way::OutOfMoves:
                ASSERT_TRUE(RunOutOfMoves(s));
                playedTimes = 3;
                s.lm->ShowAdvButtonRandomy();
                s.lm->ShowAdvButtonRandomy();
                EXPECT_EQ(s.StoreInt("currentLives"), 4);
                break;
            case Way::ExitWindow:
                s.rt.RunFor(1.0);
                s.settings->LoadMainPage();  // the exit window's leave button
                ASSERT_TRUE(s.rt.RunUntil([&] { return s.rt.sceneName() == "MainPage"; }, 5.0));
                EXPECT_EQ(s.StoreInt("currentLives"), 4) << "leaving through the exit window costs a life";
                break;
        }
        EXPECT_EQ(s.StoreInt("FinalLevel"), c.finalLevel);
        // Passing the level clears both counts, as a win does. If it is not passed they are kept,
        // so the offer and the price on the next try follow on from this one.
        EXPECT_EQ(s.StoreInt("PlayedTimes"), passes ? 0 : playedTimes);
        EXPECT_EQ(s.StoreInt("CoinConvertTimes"), passes ? 0 : 1);
    }
}

TEST(LevelEnd, LeavingWithTheDelayTakesTheLifeWhenTheCurtainCloses) {
    LevelScene s(Configure(Level().Moves(1)), Store({}));
    s.settings->LoadMainPageWithDelay(true);
    // The delay is 1.5 s: at 1.4 s nothing has happened, at 1.6 s the life is gone and the curtain
    // is closing. The page follows 2 s after that, between the checks at 3.4 s and 3.7 s.
    s.rt.RunFor(1.4);
    EXPECT_FALSE(s.rt.store().HasKey("currentLives"));
    EXPECT_FALSE(s.Showing("Settings/Curtain"));
    s.rt.RunFor(0.2);
    EXPECT_EQ(s.StoreInt("currentLives"), 4);
    EXPECT_TRUE(s.Showing("Settings/Curtain"));
    s.rt.RunFor(1.8);
    EXPECT_EQ(s.rt.sceneName(), "Match3");
    s.rt.RunFor(0.3);
    EXPECT_EQ(s.rt.sceneName(), "MainPage");
}

// ---- The automatic player's bookkeeping ---------------------------------------------------

TEST(LevelEnd, AutomaticPlayerRecordsEachAttemptAndMovesThroughItsRange) {
    // The process id keeps test runs side by side out of each other's directory. Whatever an
    // earlier run left there is removed first, because an old history would add plays to the ones
    // compared below.
    const std::string dir = testing::TempDir() + "level_end_autoplay" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The data directory is shared by the whole process, so the previous one is kept and put back
    // at the end.
    const std::string previousDataDirectory = DataDirectory();
    SetDataDirectory(dir);

    // A range of 4 to 5, three plays each; plays alternate between a win after one
    // move and running out of all three.
    LevelScene s(
        [](LevelManager& lm) {
            Configure(Level().Moves(3).Goal(1))(lm);
            lm.autoPlay = true;
            auto* player = lm.GetComponent<AutoplayManager>();
            player->autoplayRange = true;
            player->autoplayFrom = 4;
            player->autoplayTo = 5;
            player->autoPlayRepeats = 3;
            player->logResult = true;
            player->timeScale = 1;
        },
        Store({}));
    std::vector<int> played;
    // Two levels with three plays each make six plays. The loop allows ten, so a run that fails to
    // stop shows up as extra entries in the list; a finished run loads no further scene within 3 s
    // and leaves the loop.
    for (int play = 0; play < 10; ++play) {
        s.Bind();
        played.push_back(s.lm->levelNumber);
        // One move is used in every play before its outcome is decided. A win is therefore
        // recorded with 1 move and a loss, which spends the rest, with all 3.
        s.lm->DecreaseMoveNumber();
        if (play % 2 == 0)
            WinByClearing(s);
        else
            SpendAllMoves(s);
        // The count is taken before any frame runs, so the reload that follows this play cannot be
        // missed.
        const uint64_t loads = s.rt.sceneLoads();
        if (!s.rt.RunUntil([&] { return s.rt.sceneLoads() > loads; }, 3.0)) break;
    }
    EXPECT_EQ(played, (std::vector<int>{4, 4, 4, 5, 5, 5}));
    EXPECT_EQ(s.StoreInt("LastPlayedLevel"), 0);
    EXPECT_EQ(s.StoreInt("AutoPlayedTimes"), 0);
    EXPECT_EQ(s.rt.sceneName(), "Match3");  // the run ends on its end window

    auto history = LoadAutoplayHistory(AutoplayResultPath());
    ASSERT_TRUE(history) << history.Describe();
    ASSERT_NE(history->Find(4), nullptr);
    ASSERT_NE(history->Find(5), nullptr);
    // Plays 0 to 2 fall on level 4 and plays 3 to 5 on level 5. Even plays win, so level 4 reads
    // win, loss, win and level 5 reads loss, win, loss; each entry holds the moves used and
    // whether it was won.
    EXPECT_EQ(*history->Find(4), (std::vector<AutoplayPlay>{{1, true}, {3, false}, {1, true}}));
    EXPECT_EQ(*history->Find(5), (std::vector<AutoplayPlay>{{3, false}, {1, true}, {3, false}}));
    SetDataDirectory(previousDataDirectory);
}

// ---- With the real board -------------------------------------------------------------------

TEST(LevelEndOnTheBoard, AfterTheWinTheRefillGivesNoPlayBack) {
    LevelScene s(OneSwapFromTheWin());
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.grid->GamePlayEnable; }, 3.0));
    s.grid->SwapPieces(s.At(3, 1), s.At(2, 1));
    EXPECT_EQ(s.lm->CurrentMoveNumber, 9);
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.lm->AllGoalsComplete(); }, 3.0));
    // The reward is read as soon as the goal is met, while the board is still refilling. The coins
    // credited and the total shown at the end must equal it, so matches made by the refill pay
    // nothing more.
    const int rewardCounted = s.lm->Counter3->num;
    s.rt.RunUntil([&] { return !s.grid->isFilling; }, 10.0);
    // A finished refill normally hands play back to the player. After a win it must not, or
    // another move could be made before the award window is up.
    EXPECT_FALSE(s.grid->GamePlayEnable);
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Award"); }, 5.0));
    s.lm->WinBackToMainScene();
    EXPECT_EQ(s.lm->CurrentMoveNumber, 9);
    EXPECT_EQ(s.StoreInt("Coins"), rewardCounted);  // the total shown, the base coins in it
    EXPECT_EQ(s.lm->Counter3->number, rewardCounted);
}

TEST(LevelEndOnTheBoard, BoughtMovesPlayOnAfterAPressWithNoMovesLeft) {
    level_test::TableLevel t = OneSwapFromTheWin();
    t.moves = 1;
    // The goal is set to 6 so that the single move does not win the level and the offer comes up
    // instead.
    t.goal1Number = 6;
    LevelScene s(t, {}, [](PlayerStore& store) { store.SetInt("Coins", 5000); });
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.grid->GamePlayEnable; }, 3.0));
    s.grid->SwapPieces(s.At(3, 1), s.At(2, 1));
    EXPECT_EQ(s.lm->CurrentMoveNumber, 0);
    s.grid->PressPiece(s.At(0, 0));  // pressing with no moves left turns play off for good
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Out Of Move"); }, 10.0));
    s.lm->ConvertCoinToMove();
    EXPECT_EQ(s.lm->CurrentMoveNumber, 5);
    EXPECT_TRUE(s.grid->GamePlayEnable);
    // Enabling play at once is not enough. This flag decides whether play returns after a refill,
    // so the purchase has to set it again too, or the first bought move would be the last one
    // possible.
    EXPECT_TRUE(s.grid->canEnableGamePlayAfterFill);
}

TEST(LevelEnd, AMoveTakenWhileTheLastOneSettlesCountsOneLoss) {
    LevelScene s(Configure(Level().Moves(1)), Store({}));
    s.grid->boardIsBusy = true;
    s.lm->DecreaseMoveNumber();
    // The first move has started the wait for the board, and this second call arrives while it is
    // still waiting. It must not start a second wait, which would count the loss and show the
    // window twice.
    s.rt.RunFor(0.7);
    s.lm->DecreaseMoveNumber();  // e.g. the automatic player's move on a board that gave play back
    s.grid->boardIsBusy = false;
    ASSERT_TRUE(RunOutOfMoves(s));
    s.rt.RunFor(2.0);
    s.lm->DecreaseMoveNumber();  // and once the window is up
    s.rt.RunFor(2.0);
    EXPECT_EQ(s.StoreInt("PlayedTimes"), 1);
    // The animation is counted and not just looked for, since a second window would play it again.
    EXPECT_EQ(std::count(s.canvas->played.begin(), s.canvas->played.end(), LevelManager::kOutOfMove), 1);
}

TEST(LevelEndOnTheBoard, TheLastMovesCascadeWinsOnceTheBoardIsIdle) {
    // The only move: R from (2,4) to (3,4) makes B B B in row 4; the row above
    // falls into it and the cascade R R R in (1..3, 4) reaches the goal.
    level_test::TableLevel t;
    t.moves = 1;
    t.goal1Type = Red;
    t.goal1Number = 3;
    t.colours = {0, 2, 3, 4};  // refills bring no red
    // Columns count from the left and rows from the top, so row 4 is the bottom one. The swap
    // turns "BBRB" into "BBBR"; the three B vanish and "YRR" drops in beside the moved R, giving
    // "YRRR". Those three reds are exactly the goal of 3.
    t.rows = {
        "PYBY",
        "YPYB",
        "BYPY",
        "YRRP",
        "BBRB",
    };
    LevelScene s(t);
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.grid->GamePlayEnable; }, 3.0));
    s.grid->SwapPieces(s.At(2, 4), s.At(3, 4));
    ASSERT_EQ(s.lm->CurrentMoveNumber, 0);
    EXPECT_FALSE(s.lm->AllGoalsComplete()) << "the swap's own match holds no red";

    bool shownWhileBusy = false;
    // The handle is tested before each use, so the loop and the final check also cope with a
    // window that is missing.
    Ref<GameObject> award(s.rt.Find("Canvas/Award"));
    for (int frame = 0; frame < 1800 && !(award && award->activeInHierarchy()); ++frame) {
        // The frames are stepped one at a time so that the animation and the busy flag are
        // compared in each of them. An overlap of a single frame is enough to fail the test.
        s.rt.Step();
        if (s.CanvasPlayed(LevelManager::kCompleteLevel) && s.grid->boardIsBusy) shownWhileBusy = true;
    }
    EXPECT_TRUE(s.lm->IsGoal1Complete);
    ASSERT_TRUE(award && award->activeInHierarchy());
    EXPECT_FALSE(shownWhileBusy) << "the win showed while the cascade was still running";
    // The moves are at 0 although the level is won, so another 3 s run to show that the
    // out-of-moves offer does not come up after the award.
    s.rt.RunFor(3.0);
    EXPECT_FALSE(s.CanvasPlayed(LevelManager::kOutOfMove));
    EXPECT_FALSE(s.Showing("Canvas/Out Of Move"));
    EXPECT_FALSE(s.lm->lose);
    EXPECT_EQ(s.StoreInt("PlayedTimes", 0), 0);
}
