// The in-game booster bar (which buttons a level offers, their counts) and the
// window that sells boosters, on their own and in the level scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "board_play.h"
#include "level/booster_ui.h"
#include "level/level_manager.h"
#include "level_session_fixture.h"
#include "platform/services.h"
#include "progress/player_keys.h"
#include "board_pictures.h"
#include "test_level.h"
#include "presentation/persian_digits.h"

namespace {

// Every price differs, so a charge shows which booster was sold: booster 2 costs 200, booster 4
// costs 400. Two opening levels are equal on purpose of the bar cases: level 5 opens boosters 2
// and 3 together.
Match3Content Content() {
    Match3Content c;
    c.boosterPrices = {100, 200, 300, 400, 500};
    c.boostersOpeningLevel = {3, 5, 5, 9, 12};
    return c;
}

// The level is declared before the interface and so outlives it, since the interface is built from
// the level's canvas and grid. The counts and coins go into the store before the build, so
// whatever is read from there during the build finds them.
struct Ui {
    TestLevel level = TestLevel::FromRows(Plain(5, 5));
    BoosterInterface ui;

    explicit Ui(const std::vector<int>& owned = {0, 0, 0, 0, 0}, int coins = 0) {
        tav::PlayerStore& store = level.runtime().store();
        // The vector counts from 0 and the store keys from 1: owned[1] is the count of booster 2.
        for (size_t i = 0; i < owned.size(); ++i)
            SetInt(store, keys::InGameBoosterCount(static_cast<int>(i) + 1), owned[i]);
        SetInt(store, keys::Coins, coins);
        ui = BuildBoosterInterface(level.runtime().CreateObject("Canvas"), level.grid(), Content());
    }
    BoosterProperties& window() { return *ui.buyWindow; }
    bool WindowOpen() { return window().gameObject().activeSelf(); }
    // activeInHierarchy also needs the parents to be active, so a hidden panel tells something
    // about the panel itself only while the window is open. WindowOpen reads just the window's own
    // flag.
    bool OutOfCoinShown() { return window().OutOfCoin->activeInHierarchy(); }
    int Coins() { return GetInt(level.runtime().store(), keys::Coins); }
    int Owned(int booster) { return GetInt(level.runtime().store(), keys::InGameBoosterCount(booster)); }
};

}  // namespace

// Entry i of both lists belongs to booster i + 1.
struct BarCase {
    int level;
    std::vector<int> owned;
    std::vector<std::string> shown;  // per button: its label, or "" when hidden
};

// GoogleTest finds this overload through the parameter's type, so it has to stay in the namespace
// of BarCase. Without it a failing case is printed as raw bytes.
void PrintTo(const BarCase& c, std::ostream* os) { *os << "level " << c.level; }

class BoosterBar : public testing::TestWithParam<BarCase> {};

// The level number goes straight to the bar, so one small board serves all cases. An empty
// expected label means a hidden button; the label itself is compared only for buttons on offer.
TEST_P(BoosterBar, OffersTheBoostersOpenAtTheLevelWithTheirCounts) {
    const BarCase& c = GetParam();
    Ui u(c.owned);
    u.ui.bar->OpenBooster(c.level);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("button " + std::to_string(i + 1));
        tav::GameObject& button = *u.ui.bar->boosters[static_cast<size_t>(i)];
        const bool offered = !c.shown[static_cast<size_t>(i)].empty();
        EXPECT_EQ(button.activeSelf(), offered);
        // The badge's own flag is checked, not just its visibility through the button.
        EXPECT_EQ(button.Find("Badge")->activeSelf(), offered);
        if (offered) {
            EXPECT_EQ(u.ui.bar->CountLabel(i)->text, c.shown[static_cast<size_t>(i)]);
        }
    }
}

// Level 2 is below the first opening level, 3, so owning two of each shows nothing. Level 5 adds
// the second and third buttons. A count of 0 reads "+", and so does the -2 in the level 12 case,
// where all five are open.
INSTANTIATE_TEST_SUITE_P(Boosters, BoosterBar,
                         testing::Values(BarCase{2, {2, 2, 2, 2, 2}, {"", "", "", "", ""}},
                                         BarCase{3, {2, 2, 2, 2, 2}, {"۲", "", "", "", ""}},
                                         BarCase{5, {1, 0, 7, 2, 2}, {"۱", "+", "۷", "", ""}},
                                         BarCase{12, {0, 1, 3, -2, 5}, {"+", "۱", "۳", "+", "۵"}}));

TEST(BuyBooster, TooFewCoinsShowsTheOutOfCoinsPanelForFourSecondsAndSpendsNothing) {
    Ui u({0, 0, 0, 0, 0}, 150);
    // With none owned, the call that would arm booster 2 opens its buy window instead.
    u.level.grid().UseInGameBooster(2);  // price 200
    ASSERT_TRUE(u.WindowOpen());
    EXPECT_EQ(u.window().boosterPrice->text, ToPersianDigits("200"));
    EXPECT_FALSE(u.OutOfCoinShown());

    tav::LogCapture log;
    u.window().BuyBooster();
    // The balance is logged even when the purchase is refused.
    EXPECT_TRUE(log.Contains("Coins = 150"));
    EXPECT_TRUE(u.OutOfCoinShown());
    EXPECT_EQ(u.Coins(), 150);
    EXPECT_EQ(u.Owned(2), 0);

    // 3.9 s and then 0.2 s more put the two checks on either side of the 4 s at which the panel
    // goes.
    u.level.runtime().RunFor(3.9);
    EXPECT_TRUE(u.OutOfCoinShown());
    EXPECT_TRUE(u.WindowOpen()) << "the window stays open";
    u.level.runtime().RunFor(0.2);
    EXPECT_FALSE(u.OutOfCoinShown());
    EXPECT_EQ(u.Coins(), 150);
    // A completed purchase logs "buy" and the booster's number, as in "buy 4", so the bare prefix
    // rules out any booster.
    EXPECT_FALSE(log.Contains("buy "));
}

// The buy window says what the booster on sale does, each its own words.
TEST(BuyBooster, TheWindowSaysWhatTheBoosterDoes) {
    Ui u;
    std::vector<std::string> said;
    for (int booster = 1; booster <= 5; ++booster) {
        // The window is not closed between rounds, so each call after the first has to replace the
        // words in a window that is already open.
        u.level.grid().UseInGameBooster(booster);
        ASSERT_TRUE(u.WindowOpen()) << booster;
        ASSERT_TRUE(u.window().boosterDescription) << booster;
        // This refers to the live label, which the next round rewrites. push_back stores a copy,
        // so the earlier words stay available for comparison.
        const std::string& words = u.window().boosterDescription->text;
        EXPECT_FALSE(words.empty()) << booster;
        EXPECT_EQ(std::count(said.begin(), said.end(), words), 0) << booster;
        said.push_back(words);
    }
}

TEST(BuyBooster, EnoughCoinsBuyThreeAndTheWindowCloses) {
    Ui u({0, 2, 0, 0, 0}, 500);
    // Level 20 is past the last opening level, 12, so all five labels are in use and the later
    // check of booster 2 has a count to read.
    u.ui.bar->OpenBooster(20);
    u.level.grid().UseInGameBooster(4);  // price 400
    ASSERT_TRUE(u.WindowOpen());
    // The window's type counts from 0: booster 4 is type 3, and the same index picks its icon,
    // text picture and name.
    EXPECT_EQ(u.window().type, 3);
    EXPECT_EQ(u.window().boosterIcon->sprite, u.window().boosterIcons[3]);
    EXPECT_EQ(u.window().boosterText->sprite, u.window().boosterTexts[3]);
    EXPECT_EQ(u.window().boosterName->text, u.window().boosterNames[3]);

    tav::LogCapture log;
    u.window().BuyBooster();
    // 500 coins less the price of 400 leave 100, and one purchase adds three boosters to the 0
    // owned.
    EXPECT_EQ(u.Coins(), 100);
    EXPECT_EQ(u.window().coinsNumber->text, ToPersianDigits("100"));
    EXPECT_EQ(u.Owned(4), 3);
    EXPECT_EQ(u.ui.bar->CountLabel(3)->text, ToPersianDigits("3"));
    EXPECT_EQ(u.ui.bar->CountLabel(1)->text, ToPersianDigits("2")) << "other counts stay";
    EXPECT_TRUE(log.Contains("Coins = 500"));
    EXPECT_TRUE(log.Contains("buy 4"));
    EXPECT_FALSE(u.OutOfCoinShown());

    // Closing: the parent's animation and the window's sound, then it goes.
    auto* closing = u.window().gameObject().parent()->GetComponent<tav::Animator>();
    EXPECT_EQ(closing->currentState(), "CloseBuyBooster");
    auto* sound = u.window().GetComponent<tav::AudioSource>();
    ASSERT_FALSE(sound->played.empty());
    EXPECT_EQ(sound->played.back(), u.window().panelOut.name);
    // The window is still up after 1.1 s and gone by 1.3 s, which leaves the closing animation
    // time to play before the object is switched off.
    u.level.runtime().RunFor(1.1);
    EXPECT_TRUE(u.WindowOpen());
    u.level.runtime().RunFor(0.2);
    EXPECT_FALSE(u.WindowOpen());

    // Now that three are owned the button arms the booster.
    u.level.grid().UseInGameBooster(4);
    EXPECT_EQ(u.level.grid().InGameBoosterType, 4);
    EXPECT_FALSE(u.WindowOpen());
}

TEST(BuyBooster, ReopeningTheWindowHidesTheOutOfCoinsPanel) {
    Ui u({0, 0, 0, 0, 0}, 0);
    u.level.grid().UseInGameBooster(1);
    u.window().BuyBooster();
    ASSERT_TRUE(u.OutOfCoinShown());
    u.window().CloseWindow();
    // 1.3 s is enough for the window to close but well short of the panel's 4 s, so the panel's
    // own time has not run out when the window opens again.
    u.level.runtime().RunFor(1.3);
    ASSERT_FALSE(u.WindowOpen());
    u.level.grid().UseInGameBooster(1);
    EXPECT_TRUE(u.WindowOpen());
    EXPECT_FALSE(u.OutOfCoinShown());
}

// ---- In the level scene -----------------------------------------------------------------

namespace {

level_test::TableLevel BoosterTable(int levelNumber) {
    level_test::TableLevel t;
    t.level = levelNumber;
    t.rows = Plain(6, 6);
    return t;
}

// The path is looked up on every call, so the helper also works after the scene has been loaded
// again. It must find inactive buttons too, because a test reads activeSelf of a hidden one.
tav::GameObject* BarButton(level_test::LevelScene& s, const char* name) {
    return s.rt.Find(std::string("Canvas/Booster Bar/") + name);
}

std::string BarLabel(level_test::LevelScene& s, const char* name) {
    return BarButton(s, name)->Find("Badge/Count")->GetComponent<tav::Text>()->text;
}

}  // namespace

TEST(BoosterScene, ABoosterIsOfferedFromItsOpeningLevel) {
    const Match3Content content = Match3ContentFromAssets();
    ASSERT_EQ(content.boostersOpeningLevel.size(), 5u);
    // The hammer is the first booster, index 0. Its level is read from the assets, so the test
    // follows a change of the game's content.
    const int hammerOpens = content.boostersOpeningLevel[0];
    {
        // The inner block ends this scene before the next one is built.
        level_test::LevelScene before(BoosterTable(hammerOpens - 1));
        EXPECT_FALSE(BarButton(before, "Hammer")->activeSelf());
    }
    level_test::LevelScene at(BoosterTable(hammerOpens));
    EXPECT_TRUE(BarButton(at, "Hammer")->activeSelf());
    EXPECT_EQ(BarLabel(at, "Hammer"), "+");
}

TEST(BoosterScene, TheLastHammerShowsZeroOpensTheBuyWindowNextAndThePlusAtTheNextStart) {
    // The level after the hammer's first: the first one teaches it with a tutorial.
    const int level = Match3ContentFromAssets().boostersOpeningLevel.at(0) + 1;
    // The hammer is put in the store before the scene starts, because the bar's label is already
    // expected to show it in the next line.
    level_test::LevelScene s(BoosterTable(level), {},
                             [](tav::PlayerStore& store) { store.SetInt("InGameBoosterCount1", 1); });
    ASSERT_EQ(BarLabel(s, "Hammer"), ToPersianDigits("1"));
    // The button and the tap come only after play has been switched on; the wait gives up after 3
    // s.
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.grid->GamePlayEnable; }, 3));
    const int moves = s.lm->CurrentMoveNumber;

    BarButton(s, "Hammer")->GetComponent<tav::Button>()->Click();
    EXPECT_TRUE(s.Showing("Canvas/Black Page For Boosters"));
    s.rt.Tap(s.At(2, 2)->gameObject());
    // Using the last hammer leaves the digit 0, not "+". The sign for none left appears when the
    // bar is opened for a level.
    EXPECT_EQ(BarLabel(s, "Hammer"), ToPersianDigits("0"));
    EXPECT_FALSE(s.Showing("Canvas/Black Page For Boosters"));
    EXPECT_EQ(s.lm->CurrentMoveNumber, moves);

    BarButton(s, "Hammer")->GetComponent<tav::Button>()->Click();
    EXPECT_TRUE(s.Showing("Canvas/Buy Booster/Window"));
    EXPECT_TRUE(s.CanvasPlayed("BuyBooster"));

    // The next level start (the scene again) shows that none is left.
    s.rt.LoadScene("Match3");
    s.rt.Step();
    s.Bind();
    // The stored count of 0 outlives the scene, and the bar built from it shows "+" where the
    // running level showed 0.
    EXPECT_EQ(BarLabel(s, "Hammer"), "+");
}
