// The lucky spin and the store on the main page: their buttons, their windows,
// and a prize or a pack reaching the player's balances, pressed as a player would.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "presentation/keyframe_player.h"
#include "presentation/persian_digits.h"
#include "progress/lucky_spin.h"
#include "progress/main_page_settings.h"
#include "scenes/main_page_windows.h"
#include "scenes/scenes.h"

using namespace tav;

namespace {

// Drives the loaded MainPage scene through taps and simulated time, then compares the stored
// values with what the windows show. The page tests set the store first, load the scene, tap
// objects found by their path and run frames until a window or the wheel has settled. The clock is
// set to this moment so that the end of the wheel's cool down can be checked as an exact text. Two
// further tests leave the page out: one checks the text on pack cards, the other poses the
// companion in a window built on a bare canvas.
constexpr int64_t kStoreNow = 1798160523;  // 2026-12-25 01:02:03

// Each test gets a new fixture, and with it a new runtime and store. The clock and the remembered
// balances are shared by the whole program, so they are set or cleared here.
class MainPageSpinStore : public testing::Test {
protected:
    void SetUp() override {
        SetLocalNow(kStoreNow);
        MainPageSettings::ForgetShownBalances();
    }
    void TearDown() override { UseRealClock(); }

    // The store is written first because the page takes its level and balances from it when it
    // starts. A failed ASSERT here ends only Load, not the calling test, which would carry on.
    void Load(int finalLevel, int coins = 0) {
        rt.store().SetInt("FinalLevel", finalLevel);
        rt.store().SetInt("NextCutsceneNumber", 2);  // the story's opening cutscenes seen: none is due
        rt.store().SetInt("Coins", coins);
        RegisterGameScenes(rt);
        ASSERT_TRUE(rt.LoadSceneNow("MainPage"));
        rt.Step();
    }
    GameObject& At(const char* path) {
        GameObject* o = rt.Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    bool Shown(const char* path) {
        GameObject* o = rt.Find(path);
        return o && o->activeInHierarchy();
    }
    Text& TextAt(const char* path) { return *At(path).GetComponent<Text>(); }

    HeadlessRuntime rt;
};

}  // namespace

TEST_F(MainPageSpinStore, TheWheelsButtonComesAtLevelSixteen) {
    const struct {
        int level;
        bool shown;
    } cases[] = {{1, false}, {15, false}, {16, true}, {40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        HeadlessRuntime fresh;
        fresh.store().SetInt("FinalLevel", c.level);
        fresh.store().SetInt("NextCutsceneNumber", 2);
        RegisterGameScenes(fresh);
        ASSERT_TRUE(fresh.LoadSceneNow("MainPage"));
        // Find returns inactive objects too, so the hidden button at levels 1 and 15 can be asked
        // for its own state.
        GameObject* button = fresh.Find("Canvas/Generals/Features/Lucky Spin");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->activeSelf(), c.shown);
    }
}

TEST_F(MainPageSpinStore, AFreeSpinFromThePagePaysItsSegmentAndStartsTheCoolDown) {
    Load(16, 100);
    EXPECT_FALSE(Shown("Canvas/Shop/Lucky Spin"));
    rt.Tap(At("Canvas/Generals/Features/Lucky Spin"));
    ASSERT_TRUE(Shown("Canvas/Shop/Lucky Spin"));
    auto* spin = At("Canvas/Shop/Lucky Spin").GetComponent<LuckySpin>();
    int awardedType = -1, awardedCount = -1;
    // A recorder takes the place of the page's own handling of a prize. It writes to this test's
    // locals by reference, so it must not be called after the test returns.
    spin->presentAward = [&](int type, int count) {
        awardedType = type;
        awardedCount = count;
    };
    EXPECT_EQ(TextAt("Canvas/Shop/Lucky Spin/Coins/Number").text, PersianNumber(100));
    // The wheel shows the free tier's counts.
    EXPECT_EQ(TextAt("Canvas/Shop/Lucky Spin/Wheel/Count 0").text, PersianNumber(50));
    EXPECT_EQ(TextAt("Canvas/Shop/Lucky Spin/Wheel/Count 3").text, "");
    rt.Tap(At("Canvas/Shop/Lucky Spin/Spin Button"));
    // One button both starts and stops the wheel: the first tap sets isSpinning, and the second, 3
    // s later, has it come to rest within the 10 s allowed.
    EXPECT_TRUE(spin->isSpinning);
    rt.RunFor(3);
    rt.Tap(At("Canvas/Shop/Lucky Spin/Spin Button"));
    ASSERT_TRUE(rt.RunUntil([&] { return !spin->isSpinning; }, 10));
    rt.Step();
    // The prize is read from where the wheel came to rest, so the check does not depend on which
    // segment that is.
    const auto& prize = spin->levelDetails[0].rewards[static_cast<size_t>(spin->SegmentAt(spin->WheelAngle()))];
    if (prize.type != 0) {
        EXPECT_EQ(awardedType, prize.type);
        EXPECT_EQ(awardedCount, prize.count);
    }
    // Three hours after the time the clock was set to: 01:02:03 becomes 04:02:03.
    EXPECT_EQ(rt.store().GetString("LuckySpinEndTime"), "2026-12-25 04:02:03");
    // The window's balance follows whatever changed the coins.
    rt.store().SetInt("Coins", 700);
    rt.Step();
    EXPECT_EQ(TextAt("Canvas/Shop/Lucky Spin/Coins/Number").text, PersianNumber(700));
    // The window closes only once the wheel stands.
    rt.Tap(At("Canvas/Shop/Lucky Spin/Close"));
    EXPECT_FALSE(Shown("Canvas/Shop/Lucky Spin"));
}

TEST_F(MainPageSpinStore, ThePlusesOpenTheStoreOnTheirPanelsAndACardCreditsItsPack) {
    Load(3, 70);
    EXPECT_EQ(TextAt("Canvas/Generals/Top Bar/Coins/Label").text, PersianNumber(70));
    rt.Tap(At("Canvas/Generals/Top Bar/Coins/Plus"));
    ASSERT_TRUE(Shown("Canvas/Shop/Store"));
    EXPECT_TRUE(Shown("Canvas/Shop/Store/Coins Complete"));
    EXPECT_FALSE(Shown("Canvas/Shop/Store/General"));
    EXPECT_FALSE(Shown("Canvas/Generals"));
    EXPECT_EQ(TextAt("Canvas/Shop/Store/Coins/Number").text, PersianNumber(70));
    // Each tap buys a pack at once, so two taps give 70 + 2 × 1000 = 2070.
    rt.Tap(At("Canvas/Shop/Store/Coins Complete/Pack coins_small"));
    rt.Tap(At("Canvas/Shop/Store/Coins Complete/Pack coins_small"));
    EXPECT_EQ(rt.store().GetInt("Coins"), 2070);
    EXPECT_EQ(TextAt("Canvas/Shop/Store/Coins/Number").text, PersianNumber(2070));
    EXPECT_EQ(TextAt("Canvas/Generals/Top Bar/Coins/Label").text, PersianNumber(2070));
    rt.Tap(At("Canvas/Shop/Store/Close"));
    rt.RunFor(1.3);
    EXPECT_FALSE(Shown("Canvas/Shop/Store"));
    EXPECT_TRUE(Shown("Canvas/Generals"));

    rt.Tap(At("Canvas/Generals/Top Bar/Paper Money/Plus"));
    EXPECT_TRUE(Shown("Canvas/Shop/Store/Paper Money Complete"));
    rt.Tap(At("Canvas/Shop/Store/Paper Money Complete/Pack paper_small"));
    EXPECT_EQ(rt.store().GetInt("PaperMoney"), 300);
    EXPECT_EQ(TextAt("Canvas/Generals/Top Bar/Paper Money/Label").text, PersianNumber(300));
}

TEST_F(MainPageSpinStore, APrizeOpensTheAwardWindowWhoseConfirmRaisesTheTier) {
    Load(16, 100);
    rt.Tap(At("Canvas/Generals/Features/Lucky Spin"));
    auto* spin = At("Canvas/Shop/Lucky Spin").GetComponent<LuckySpin>();
    // Start where a press and a stop 3 s later bring segment 0 (50 coins) under the pointer.
    spin->wheel->transform.rotation = 22.5f + 247.583f;
    rt.Tap(At("Canvas/Shop/Lucky Spin/Spin Button"));
    // Two frames short of 3 s, which leaves them for the taps. The start angle fits this timing
    // only, and another stop could land on another segment.
    rt.RunFor(3 - 2 * HeadlessRuntime::kFrame);
    rt.Tap(At("Canvas/Shop/Lucky Spin/Spin Button"));
    ASSERT_TRUE(rt.RunUntil([&] { return !spin->isSpinning; }, 10));
    rt.Step();
    ASSERT_EQ(spin->SegmentAt(spin->WheelAngle()), 0);
    GameObject* award = rt.Find("Canvas/Shop/Spin Award");
    ASSERT_NE(award, nullptr);
    EXPECT_TRUE(award->activeInHierarchy());
    // The coins are paid while the award window is still open, 100 + 50 = 150, so they do not wait
    // for Confirm.
    EXPECT_EQ(rt.store().GetInt("Coins"), 150);
    EXPECT_EQ(award->Find("Message")->GetComponent<Text>()->text, "×" + PersianNumber(50));
    EXPECT_EQ(award->Find("Gift")->GetComponent<Image>()->sprite.name, "ui/coin");
    // The tier is still 0 here; it goes to 1 only after Confirm is tapped.
    EXPECT_EQ(rt.store().GetInt("LevelOfAward"), 0);
    rt.Tap(*award->Find("Confirm"));
    rt.RunFor(0.6);
    EXPECT_FALSE(award->activeInHierarchy());
    EXPECT_EQ(rt.store().GetInt("LevelOfAward"), 1);
    EXPECT_EQ(spin->buttonMode, 1);  // the video spin is offered next
}

// Amounts of zero are left out of the text. One kind of help is named with its count, as in pack
// c, while several kinds are added up under one word: 1 + 1 + 1 + 3 + 3 + 3 + 3 + 3 = 18 in pack
// d. The line of helps begins with a plus sign; the line of paper money does not.
TEST(PackCards, ListWhatAPackHolds) {
    const struct {
        Store::Products pack;
        std::string text;
    } cases[] = {
        {{"a", 1000}, PersianNumber(1000) + " سکه"},
        {{"b", 0, 300}, PersianNumber(300) + " اسکناس"},
        {{"c", 2500, 0, 0, 0, 0, 2}, PersianNumber(2500) + " سکه<br>+ " + PersianNumber(2) + " چکش"},
        {{"d", 6000, 0, 1, 1, 1, 3, 3, 3, 3, 3}, PersianNumber(6000) + " سکه<br>+ " + PersianNumber(18) + " کمک"},
        {{"e", 1000, 900}, PersianNumber(1000) + " سکه<br>" + PersianNumber(900) + " اسکناس"},
    };
    for (const auto& c : cases) EXPECT_EQ(PackAmountsText(c.pack), c.text) << c.pack.id;
}

// The companion beside the wheel is a figure of parts that its two animations move:
// losing drops her arm, sinks her head, shuts her eyes, turns her smile and brings a
// tear; pointing again puts her face back and waves the arm at the wheel.
TEST(LuckySpinCompanion, HerPartsFollowTheTwoAnimations) {
    HeadlessRuntime rt;
    GameObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    LuckySpin& spin = BuildLuckySpinWindow(canvas, SpinStoreContentFromAssets());
    rt.CreateObject("Animation").AddComponent<KeyframePlayer>();
    spin.gameObject().SetActive(true);
    rt.Step();
    GameObject* figure = rt.Find("Canvas/Lucky Spin/Character");
    ASSERT_NE(figure, nullptr);
    auto part = [&](const char* path) -> GameObject& {
        GameObject* o = figure->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    };
    auto alpha = [&](const char* path) { return part(path).GetComponent<Image>()->color.a; };
    // Read before an animation starts, since the arm's turn and the head's drop are measured from
    // this pose.
    const float armAtRest = part("Arm").transform.rotation;
    const Vec3 headAtRest = part("Head").transform.position;
    EXPECT_FLOAT_EQ(alpha("Head/Eyes"), 1);
    EXPECT_FLOAT_EQ(alpha("Head/Tear"), 0);

    struct Pose {
        const char* animation;
        double seconds;  // after it starts
        float armTurn, eyes, shut, smile, frown, tear;
        bool headLower;
    };
    // The order matters: the pointing poses come after the sad one, so they also prove that the
    // face is put back and the arm returns from -100 degrees.
    const Pose poses[] = {
        {"Lose_Sad", 1.3, -100, 0, 1, 0, 1, 1, true},
        {"Pointing To Side", 0.4, 10, 1, 0, 1, 0, 0, false},
        {"Pointing To Side", 0.8, 0, 1, 0, 1, 0, 0, false},
    };
    const char* started = "";
    for (const Pose& p : poses) {
        SCOPED_TRACE(std::string(p.animation) + " at " + std::to_string(p.seconds));
        if (std::string(started) != p.animation) {
            spin.character->SetAnimation(0, p.animation, std::string(p.animation) == "Pointing To Side");
            started = p.animation;
            rt.Step();  // the figure takes up the animation
            // The step above has already used one frame of the pose's time.
            rt.RunFor(p.seconds - HeadlessRuntime::kFrame);
        } else {
            // Runs only the difference from the second pose, 0.8 - 0.4 = 0.4 s. Another pose added
            // to the same animation would need the time of the pose just before it.
            rt.RunFor(p.seconds - poses[1].seconds);
        }
        EXPECT_NEAR(part("Arm").transform.rotation - armAtRest, p.armTurn, 2.5f);
        EXPECT_NEAR(alpha("Head/Eyes"), p.eyes, 0.05f);
        EXPECT_NEAR(alpha("Head/Eyes Shut"), p.shut, 0.05f);
        EXPECT_NEAR(alpha("Head/Smile"), p.smile, 0.05f);
        EXPECT_NEAR(alpha("Head/Frown"), p.frown, 0.05f);
        EXPECT_NEAR(alpha("Head/Tear"), p.tear, 0.05f);
        // The head counts as lowered only when it is more than 5 units under its resting height.
        EXPECT_EQ(part("Head").transform.position.y < headAtRest.y - 5, p.headLower);
    }
}
