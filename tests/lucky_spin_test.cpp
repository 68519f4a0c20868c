// The lucky-spin wheel: its motion, the segment under the pointer, the button's
// states through the three tiers, the free spin's cool-down, ticks and lamps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/lucky_spin.h"

using namespace tav;

namespace {

constexpr int64_t kNow = 1798160523;  // 2026-12-25 01:02:03
constexpr int kCoin = 1, kStar = 2, kHammer = 6;

// What the presentAward callback received. The defaulted comparison lets a test compare the whole
// list of awards at once.
struct Prize {
    int type, count;
    bool operator==(const Prize&) const = default;
};

// The spin window, built inactive as the main page holds it. Tier t's segment s holds
// a prize whose count is 100 t + s + 1, so a prize names its tier and segment; tier 0's
// segment 3 holds nothing.
struct SpinWindow {
    // Objects and components belong to the runtime passed to Build; this struct only points at
    // them. The lists further down are filled by the callbacks that Build installs.
    GameObject* window;
    LuckySpin* spin;
    GameObject *wheel, *pointer, *button, *caption, *accessory, *timerBackground;
    CountDownTimer* timer;
    AudioSource *tick, *accel, *decel, *click, *sfx;
    SkeletonAnimation* character;
    std::vector<GameObject*> lamps;
    std::vector<Prize> awarded;
    std::vector<std::string> messages;
    std::vector<int> adsAsked;
    Component* camera;
};

// Has no behaviour: tests look only at its enabled flag, which closing the spin window must turn
// back on.
class CameraStandIn : public Component {};

// Wires the whole window while it is inactive, so LuckySpin wakes only when a test activates it
// with the store and clock already prepared. The callbacks keep a reference to `w`, which must
// therefore stay at the same address as long as they can be called.
void Build(HeadlessRuntime& rt, SpinWindow& w) {
    GameObject& o = rt.CreateObject("Lucky Spin");
    o.SetActive(false);
    w.window = &o;
    w.wheel = &o.CreateChild("Wheel");
    w.wheel->AddComponent<Image>();
    w.pointer = &o.CreateChild("Pointer");
    for (int i = 0; i < 4; ++i) {
        w.lamps.push_back(&o.CreateChild("Lamp " + std::to_string(i)));
        w.lamps.back()->SetActive(false);
    }
    w.button = &o.CreateChild("Button");
    w.button->AddComponent<Image>();
    w.button->AddComponent<tav::Button>();
    // The click source sits on the button object itself and is separate from the other sounds, so
    // presses can be counted through its own played list.
    w.click = &w.button->AddComponent<AudioSource>();
    w.click->clip = {"button click"};
    w.caption = &o.CreateChild("Caption");
    auto& caption = w.caption->AddComponent<Text>();
    w.accessory = &o.CreateChild("Accessory");
    GameObject& timerObject = o.CreateChild("Timer");
    w.timerBackground = &timerObject.CreateChild("Timer Background");
    w.timerBackground->SetActive(false);
    w.timer = &timerObject.AddComponent<CountDownTimer>();
    // The key under which tests read and write the end time, LuckySpinEndTime, begins with this
    // name.
    w.timer->name = "LuckySpin";
    // Three hours: a free spin at 01:02:03 ends its cool-down at 04:02:03.
    w.timer->duration = 10800;
    w.timer->clearStoredEndTime = false;
    // Each sound gets its own child and source, so its played list counts that sound alone. The
    // sfx source is shared by several clips, so tests look at the last name it played.
    auto sound = [&](const char* name) {
        auto& s = o.CreateChild(name).AddComponent<AudioSource>();
        s.clip = {name};
        return &s;
    };
    w.tick = sound("tick");
    w.accel = sound("acceleration");
    w.decel = sound("deceleration");
    w.sfx = sound("sfx");
    w.character = &o.CreateChild("Character").AddComponent<SkeletonAnimation>();
    w.character->animations = {{"Lose_Sad", 2.0f}, {"Pointing To Side", 1.5f}};
    w.camera = &rt.CreateObject("House Camera").AddComponent<CameraStandIn>();
    w.camera->SetEnabled(false);

    auto& spin = o.AddComponent<LuckySpin>();
    w.spin = &spin;
    for (int t = 0; t < 3; ++t) {
        LuckySpin::LevelDetail d;
        d.wheelSprite = {"wheel" + std::to_string(t)};
        d.buttonSprite = {"button" + std::to_string(t)};
        d.quatoText = "caption " + std::to_string(t);
        // Even segments hold coins and odd ones stars, so segment 2 of tier 1 is {kCoin, 103}. The
        // {0, 0} entry stands for a segment without a prize.
        for (int s = 0; s < 8; ++s)
            d.rewards.push_back(t == 0 && s == 3 ? LuckySpin::RewardDetail{0, 0}
                                                 : LuckySpin::RewardDetail{s % 2 ? kStar : kCoin, 100 * t + s + 1});
        spin.levelDetails.push_back(d);
    }
    // Generic button faces: the second one replaces the tier's own sprite while the wheel turns.
    spin.buttonSprite = {{"button idle"}, {"button stop"}};
    for (auto* lamp : w.lamps) spin.lights.push_back(*lamp);
    spin.wheel = *w.wheel;
    spin.pointer = *w.pointer;
    spin.timer = *w.timer;
    spin.quatoBox = caption;
    spin.Button = *w.button->GetComponent<Image>();
    spin.coins = o.CreateChild("Coins").AddComponent<Text>();
    spin.tickSound = *w.tick;
    spin.accelerationSound = *w.accel;
    spin.decelerationSound = *w.decel;
    spin.accessoryMessage = *w.accessory;
    spin.sfxManager = *w.sfx;
    spin.notEnoguhCoins = {"not enough coins"};
    spin.character = *w.character;
    spin.PanelOut = {"panel out"};
    spin.isoCamera = *w.camera;
    // The three callbacks stand in for the award window, the message box and the video. They only
    // record their arguments, so a test must itself close the award or report the video as
    // watched.
    spin.presentAward = [&w](int type, int count) { w.awarded.push_back({type, count}); };
    spin.showMessage = [&w](const std::string& m) { w.messages.push_back(m); };
    spin.showAd = [&w](int index) { w.adsAsked.push_back(index); };
}

class LuckySpinTest : public testing::Test {
protected:
    // The clock is pinned before the window exists, so each cool-down is measured from the same
    // second.
    void SetUp() override {
        SetLocalNow(kNow);
        Build(rt, w);
    }
    void TearDown() override { UseRealClock(); }

    // Activation chooses the offer from the stored end time and tier, so tests write those keys
    // before calling this.
    void Open() { w.window->SetActive(true); }
    // Presses the button now (as its click does) and lets `seconds` pass.
    void Press(double seconds = 0) {
        w.spin->DoButton();
        if (seconds > 0) rt.RunFor(seconds);
    }
    // Stops a turning wheel and runs until it has stopped.
    void StopAndSettle() {
        // Pressing a turning wheel asks it to stop. The 20-second limit turns a wheel that never
        // rests into a failure instead of an endless test; the ASSERT leaves only this helper, not
        // the calling test.
        Press();
        ASSERT_TRUE(rt.RunUntil([&] { return !w.spin->isSpinning; }, 20));
        rt.Step();
    }
    // What the award window does when the player closes it after a spin's prize.
    void CloseAward() {
        // Raises the stored tier by one and holds it at 2, giving 0, 1, 2, 2. The call also
        // prepares the next offer and shows the button again, so skipping it leaves the button
        // hidden after a prize.
        w.spin->SetLevelOfAward(std::min(rt.store().GetInt("LevelOfAward", 0) + 1, 2));
    }
    int Tier() { return rt.store().GetInt("LevelOfAward", 0); }
    bool ButtonShown() { return w.button->activeSelf(); }

    HeadlessRuntime rt;
    SpinWindow w;
};

}  // namespace

TEST(LuckySpinSegments, ComeFromTheFinalAngleAndTheSceneOffset) {
    HeadlessRuntime rt;
    SpinWindow w;
    Build(rt, w);
    const struct {
        float angle, offset;
        int segment;
    } cases[] = {
        {44.9f, 0, 0},   {45.0f, 0, 1},    {0, 0, 0},         {359.9f, 0, 7},  {315.0f, 0, 7},
        {44.9f, 0.2f, 1}, {45.0f, -0.2f, 0}, {350.0f, 22.5f, 0}, {10.0f, -22.5f, 7},
    };
    for (const auto& c : cases) {
        w.spin->perviousAngle = c.offset;
        EXPECT_EQ(w.spin->SegmentAt(c.angle), c.segment) << c.angle << " + " << c.offset;
    }
}

TEST_F(LuckySpinTest, TheWheelMovesByItsFormulasFromThePressToTheResult) {
    Open();
    ASSERT_EQ(w.spin->buttonMode, -1);
    const double dt = HeadlessRuntime::kFrame;
    struct Row {
        int frame;
        float angle, speed;
    };
    std::vector<Row> trace;
    Press();
    // Single frames are stepped, 60 to the second, so that the trace holds each one; frame n is
    // stored at index n - 1.
    for (int frame = 1; frame <= 180; ++frame) {
        rt.Step();
        trace.push_back({frame, w.spin->WheelAngle(), w.spin->currentSpeed});
    }
    Press();  // stop at 3 s, at full speed
    // The frame limit keeps a wheel that never rests from looping for ever; the assertion after
    // the loop then reports it.
    for (int frame = 181; w.spin->isSpinning && frame < 1000; ++frame) {
        rt.Step();
        trace.push_back({frame, w.spin->WheelAngle(), w.spin->currentSpeed});
    }
    ASSERT_FALSE(w.spin->isSpinning);

    // Accelerating at 200/s² from 0, the wheel has turned 200 dt² n(n+1)/2 after n
    // frames; full speed 500/s at 2.5 s; then 500/s until the stop at 3 s; then 300/s²
    // down to 50/s (90 frames), then speed 20 x the 2 s final-slow timer, then rest.
    const auto turned = [&](int n) {
        // Adds up the turn frame by frame. A frame's speed is updated before the wheel moves by
        // it, which is why the sum starts at k = 1; a continuous integral would drift from the
        // real wheel.
        double r = 0;
        for (int k = 1; k <= n; ++k) {
            double v;
            if (k <= 150) v = 200.0 * k * dt;
            else if (k <= 180) v = 500;
            else if (k <= 270) v = 500 - 300.0 * (k - 180) * dt;
            else if (k <= 389) v = 20 * (2 - (k - 270) * dt);
            else v = 0;
            r += v * dt;
        }
        // The wheel turns towards smaller angles, so the distance is subtracted and wrapped into
        // [0, 360). After one second it has turned 101.667 degrees: 720 - 101.667 = 618.333, which
        // wraps to 258.333.
        return std::fmod(720.0 - std::fmod(r, 360.0), 360.0);
    };
    const struct {
        double time;
        double angle, speed;
    } table[] = {
        {1.0, 258.333, 200},   // accelerating
        {2.5, 90.833, 500},    // full speed reached
        {3.0, 200.833, 500},   // stop pressed
        {3.5, 349.583, 350},   // fast deceleration
        {4.5, 152.083, 50},    // down to the slow threshold
        {5.5, 122.250, 20},    // the final slow phase, 1 s in
        {6.5, 112.417, 0.1},   // its last creep
    };
    for (const auto& row : table) {
        // Rounds to the nearest frame, because dividing by the frame length may land just below a
        // whole number and a plain cast would pick the frame before.
        const int frame = static_cast<int>(std::lround(row.time / dt));
        ASSERT_LE(static_cast<size_t>(frame), trace.size());
        const Row& got = trace[static_cast<size_t>(frame - 1)];
        EXPECT_NEAR(got.angle, row.angle, 0.05) << "t = " << row.time;
        // The angle is checked against the fixed table and the summed formula, so a mistake in
        // either one shows.
        EXPECT_NEAR(got.angle, turned(frame), 0.05) << "t = " << row.time;
        EXPECT_NEAR(got.speed, row.speed, 0.05) << "t = " << row.time;
    }
    // It comes to rest about 6.5 s after the first press, where the table ends.
    EXPECT_NEAR(trace.back().frame * dt, 6.5, 0.05);
    EXPECT_NEAR(trace.back().angle, 112.417, 0.05);
    EXPECT_EQ(trace.back().speed, 0);
    // 112.4 degrees is segment 2 of the free tier.
    EXPECT_EQ(w.awarded, (std::vector<Prize>{{kCoin, 3}}));
}

// The second press comes at 200/s. It only marks the stop as wanted; the wheel still climbs to
// 500/s at 2.5 s and slows from the next frame on.
TEST_F(LuckySpinTest, AStopPressedWhileSpeedingUpWaitsForFullSpeed) {
    Open();
    Press(1.0);  // 200/s
    EXPECT_TRUE(w.spin->isAccelerating);
    Press();
    EXPECT_TRUE(w.spin->isStopping);
    float top = 0;
    while (w.spin->isAccelerating) {
        rt.Step();
        top = std::max(top, w.spin->currentSpeed);
    }
    EXPECT_FLOAT_EQ(top, 500);
    EXPECT_NEAR(rt.time().time, 2.5, 0.02);
    rt.Step();
    // One frame of braking at 300/s² takes off 300 / 60 = 5.
    EXPECT_NEAR(w.spin->currentSpeed, 495, 0.01);  // now it slows
    ASSERT_TRUE(rt.RunUntil([&] { return !w.spin->isSpinning; }, 10));
    EXPECT_EQ(w.awarded.size(), 1u);
}

TEST_F(LuckySpinTest, TiersClimbFreeThenVideoThenPaidAndStayPaid) {
    // Enough for the two paid spins at 500 each, leaving 200 at the end.
    rt.store().SetInt("Coins", 1200);
    Open();
    EXPECT_EQ(w.spin->buttonMode, -1);
    EXPECT_EQ(Tier(), 0);
    EXPECT_EQ(w.wheel->GetComponent<Image>()->sprite.name, "wheel0");
    EXPECT_EQ(w.button->GetComponent<Image>()->sprite.name, "button0");
    EXPECT_EQ(w.caption->GetComponent<Text>()->text, "caption 0");
    EXPECT_FALSE(w.accessory->activeSelf());

    // Free spin.
    Press(0.5);
    EXPECT_TRUE(w.spin->isSpinning);
    EXPECT_FALSE(w.caption->activeSelf());
    EXPECT_EQ(w.button->GetComponent<Image>()->sprite.name, "button stop");
    EXPECT_EQ(w.accel->played.size(), 1u);
    rt.RunFor(2.5);
    StopAndSettle();
    EXPECT_FALSE(ButtonShown());  // until the award window is closed
    ASSERT_EQ(w.awarded.size(), 1u);
    // Prize counts identify the tier: 1 to 8 for tier 0, 101 to 108 for tier 1 and 201 to 208 for
    // tier 2.
    EXPECT_LT(w.awarded[0].count, 100);  // a tier-0 prize
    EXPECT_EQ(rt.store().GetString("LuckySpinEndTime"), "2026-12-25 04:02:03");
    EXPECT_TRUE(w.timerBackground->activeSelf());
    CloseAward();

    // Video spin.
    EXPECT_EQ(Tier(), 1);
    EXPECT_EQ(w.spin->buttonMode, 1);
    EXPECT_TRUE(ButtonShown());
    EXPECT_TRUE(w.accessory->activeSelf());
    EXPECT_EQ(w.wheel->GetComponent<Image>()->sprite.name, "wheel1");
    Press();
    // Pressing the video offer only asks for an ad and hides the button. The spin starts when
    // VideoPaidOut reports the reward, which also brings the button back so the wheel can be
    // stopped.
    EXPECT_EQ(w.adsAsked, std::vector<int>{1});
    EXPECT_FALSE(ButtonShown());
    EXPECT_FALSE(w.spin->isSpinning);
    w.spin->VideoPaidOut();
    EXPECT_TRUE(ButtonShown());
    EXPECT_TRUE(w.spin->isSpinning);
    rt.RunFor(3);
    StopAndSettle();
    ASSERT_EQ(w.awarded.size(), 2u);
    EXPECT_GT(w.awarded[1].count, 100);
    EXPECT_LT(w.awarded[1].count, 200);
    EXPECT_EQ(rt.store().GetString("LuckySpinEndTime"), "2026-12-25 04:02:03");  // only a free spin restarts it
    CloseAward();

    // Paid spins, twice; the tier stays at 2.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(Tier(), 2);
        EXPECT_EQ(w.spin->buttonMode, 3);
        // The played lists grow over the whole test, so each round compares with the counts taken
        // just before it.
        const size_t decels = w.decel->played.size(), clicks = w.click->played.size();
        Press(3);
        EXPECT_TRUE(w.spin->isSpinning);
        StopAndSettle();
        EXPECT_EQ(w.spin->buttonMode, 3);
        // The stop of a paid spin passes through the video spin's stop: two clicks and
        // two deceleration sounds for the one press.
        EXPECT_EQ(w.decel->played.size(), decels + 2);
        // One click for the press that starts the spin and two for the press that stops it.
        EXPECT_EQ(w.click->played.size(), clicks + 3);
        ASSERT_EQ(w.awarded.size(), 3u + round);
        EXPECT_GT(w.awarded.back().count, 200);
        CloseAward();
    }
    EXPECT_EQ(Tier(), 2);
    EXPECT_EQ(rt.store().GetInt("Coins"), 200);
}

// Covers the exact price, one coin less and one more. A refusal must leave the coins and the mode
// alone and show a message; an accepted spin moves the button from mode 3 to 4 while the wheel
// turns.
TEST_F(LuckySpinTest, APaidSpinNeedsFiveHundredCoins) {
    const struct {
        int coins;
        bool spins;
        int coinsAfter;
    } cases[] = {{500, true, 0}, {499, false, 499}, {501, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        rt.store().SetInt("Coins", c.coins);
        // An end time still ahead rules out the free spin, so stored tier 2 leads to the paid
        // offer.
        rt.store().SetString("LuckySpinEndTime", "2026-12-25 03:00:00");
        rt.store().SetInt("LevelOfAward", 2);
        w.messages.clear();
        Open();
        ASSERT_EQ(w.spin->buttonMode, 3);
        Press();
        EXPECT_EQ(w.spin->isSpinning, c.spins);
        EXPECT_EQ(rt.store().GetInt("Coins"), c.coinsAfter);
        EXPECT_EQ(w.spin->buttonMode, c.spins ? 4 : 3);
        EXPECT_EQ(w.messages, c.spins ? std::vector<std::string>{} : std::vector<std::string>{"Not Enough Coin"});
        if (c.spins) {
            EXPECT_EQ(w.spin->coins->text, PersianNumber(c.coinsAfter));
            // Just past the 2.5 s needed for full speed, so the stop press takes effect at once.
            rt.RunFor(2.6);
            StopAndSettle();
        }
        // The window is closed so that the next case's Open chooses its offer anew from the
        // rewritten store.
        w.window->SetActive(false);
    }
}

// A cool-down ending exactly now counts as over, and an unreadable end time counts as none. Both
// give the free spin and reset the stored tier to 0. While a cool-down runs, stored tier 0 can't
// mean another free spin, so the paid offer is made instead.
TEST_F(LuckySpinTest, OpeningChoosesTheOfferFromTheStoredCoolDown) {
    const struct {
        const char* what;
        const char* endTime;  // nullptr: none
        int storedTier;
        int mode, tier;
    } cases[] = {
        {"no cool-down", nullptr, 2, -1, 0},
        {"cool-down over", "2026-12-25 01:02:03", 2, -1, 0},
        {"video next", "2026-12-25 02:00:00", 1, 1, 1},
        {"paid next", "2026-12-25 02:00:00", 2, 3, 2},
        {"closed during the lose reaction", "2026-12-25 02:00:00", 0, 3, 2},
        {"unreadable end time", "tomorrow", 2, -1, 0},
    };
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both keys are set or deleted for each case, because all cases share one store and an
        // opening may rewrite the tier.
        if (c.endTime)
            rt.store().SetString("LuckySpinEndTime", c.endTime);
        else
            rt.store().DeleteKey("LuckySpinEndTime");
        rt.store().SetInt("LevelOfAward", c.storedTier);
        Open();
        EXPECT_EQ(w.spin->buttonMode, c.mode);
        EXPECT_EQ(Tier(), c.tier);
        EXPECT_EQ(w.wheel->GetComponent<Image>()->sprite.name, "wheel" + std::to_string(c.tier));
        EXPECT_TRUE(ButtonShown());
        w.window->SetActive(false);
    }
}

// Uses plain TEST because it needs three runtimes in turn on the same database file. Each block is
// one run of the game, and its runtime is gone before the next block opens the file.
TEST(LuckySpinCoolDown, SurvivesARestartOfTheGame) {
    SetLocalNow(kNow);
    const auto dir = std::filesystem::temp_directory_path() / ("tavorin-spin-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "store.db").string();
    {
        HeadlessRuntime rt(std::move(*OpenSqliteStore(path)));
        SpinWindow w;
        Build(rt, w);
        w.window->SetActive(true);
        w.spin->DoButton();
        rt.RunFor(3);
        w.spin->DoButton();
        ASSERT_TRUE(rt.RunUntil([&] { return !w.spin->isSpinning; }, 20));
        w.spin->SetLevelOfAward(1);  // the award window closed
        w.spin->CloseAfterSpining();
        EXPECT_FALSE(w.window->activeSelf());
        EXPECT_TRUE(w.camera->enabled());
        EXPECT_EQ(w.sfx->played.back(), "panel out");
    }
    // One of the three hours has passed, so the cool-down still holds after the restart.
    AdvanceLocalNow(3600);
    {
        HeadlessRuntime rt(std::move(*OpenSqliteStore(path)));
        SpinWindow w;
        Build(rt, w);
        w.window->SetActive(true);
        EXPECT_EQ(w.spin->buttonMode, 1);  // the video spin, not a second free one
        EXPECT_EQ(rt.store().GetInt("LevelOfAward", 0), 1);
        rt.Step();
        EXPECT_TRUE(w.timerBackground->activeSelf());
        // Build wires no text to the timer, so this run also shows that the cool-down works
        // without one.
        EXPECT_EQ(w.timer->timerText.get(), nullptr);
    }
    // 3600 + 7200 = 10800 seconds, the full cool-down to the second.
    AdvanceLocalNow(7200);
    {
        HeadlessRuntime rt(std::move(*OpenSqliteStore(path)));
        SpinWindow w;
        Build(rt, w);
        w.window->SetActive(true);
        EXPECT_EQ(w.spin->buttonMode, -1);  // three hours on: free again
        EXPECT_EQ(rt.store().GetInt("LevelOfAward", 0), 0);
    }
    std::filesystem::remove_all(dir);
    // There is no fixture to restore the clock here, so the test does it itself.
    UseRealClock();
}

TEST_F(LuckySpinTest, NothingWonSaddensTheCharacterThenRaisesTheTier) {
    // Start so that the wheel comes to rest in segment 3, tier 0's empty one.
    Open();
    // A press and a stop 3 s later turn the wheel back by 247.58 degrees (mod 360),
    // the motion test's run: from 45.08 it rests at 157.5, the middle of segment 3.
    w.wheel->transform.rotation = 45.083f;
    Press();
    // Aims half a frame short of three seconds, so rounding can't add another frame. At full speed
    // one frame turns the wheel by 500 / 60, about 8.3 degrees.
    rt.RunFor(3.0 - HeadlessRuntime::kFrame / 2);
    StopAndSettle();
    ASSERT_EQ(w.spin->SegmentAt(w.spin->WheelAngle()), 3);
    // With no prize there is no award window to close, so the tier must rise without a call to
    // CloseAward. The waits below place that change between 4.2 and 4.4 seconds later, together
    // with the switch to the looping animation.
    EXPECT_TRUE(w.awarded.empty());
    EXPECT_EQ(w.sfx->played.back(), "not enough coins");
    EXPECT_EQ(w.character->current(), "Lose_Sad");
    EXPECT_FALSE(w.character->loop());
    EXPECT_EQ(Tier(), 0);
    rt.RunFor(4.2);
    EXPECT_EQ(Tier(), 0);
    rt.RunFor(0.2);
    EXPECT_EQ(w.character->current(), "Pointing To Side");
    EXPECT_TRUE(w.character->loop());
    EXPECT_EQ(Tier(), 1);
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(w.spin->buttonMode, 1);
}

TEST_F(LuckySpinTest, TheCoolDownOutlivesClosingAndReopeningTheWindow) {
    Open();
    Press(3);
    StopAndSettle();
    CloseAward();
    w.spin->CloseAfterSpining();
    ASSERT_FALSE(w.window->activeSelf());
    // Ten minutes of a three-hour cool-down. The end time must keep its first value, since
    // reopening may not start the wait over.
    AdvanceLocalNow(600);
    Open();
    EXPECT_EQ(rt.store().GetString("LuckySpinEndTime"), "2026-12-25 04:02:03");
    EXPECT_EQ(w.spin->buttonMode, 1);
    rt.Step();
    EXPECT_TRUE(w.timer->enabled());
    EXPECT_TRUE(w.timerBackground->activeSelf());
}

TEST_F(LuckySpinTest, WithoutAVideoTheButtonStaysHiddenUntilReopened) {
    // An unset callback means that no video can be offered. The press must then log this and leave
    // the wheel at rest, and the button returns only with the next opening.
    w.spin->showAd = nullptr;
    rt.store().SetString("LuckySpinEndTime", "2026-12-25 02:00:00");
    rt.store().SetInt("LevelOfAward", 1);
    LogCapture log;
    Open();
    Press(1);
    EXPECT_FALSE(w.spin->isSpinning);
    EXPECT_FALSE(ButtonShown());
    EXPECT_TRUE(log.Contains("No rewarded video"));
    w.window->SetActive(false);
    Open();
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(w.spin->buttonMode, 1);
}

TEST_F(LuckySpinTest, EachSegmentTicksOnceAndThePointerBouncesBack) {
    Open();
    Press(3);
    Press();
    const size_t ticksBefore = w.tick->played.size();
    EXPECT_GE(ticksBefore, 9u);  // two and a half turns at speed so far
    size_t crossings = 0;
    // Segments are counted here straight from the angle, independently of the code that plays the
    // ticks. A frame turns the wheel by at most about 8.3 degrees, so no 45-degree segment can be
    // skipped between two looks.
    int last = static_cast<int>(w.spin->WheelAngle() / 45);
    float highest = 0;
    while (w.spin->isSpinning) {
        rt.Step();
        const int segment = static_cast<int>(w.spin->WheelAngle() / 45);
        if (segment != last) ++crossings;
        last = segment;
        highest = std::max(highest, w.pointer->transform.rotation);
    }
    EXPECT_EQ(w.tick->played.size() - ticksBefore, crossings);  // one tick per segment crossed
    // From about 200.8 degrees the wheel turns some 448 more before it rests at 112.4, passing ten
    // borders, the one at 0 included.
    EXPECT_GE(crossings, 10u);
    EXPECT_LE(highest, 5.0f);
    EXPECT_GT(highest, 4.0f);  // bounced by 5, already returning within its frame
    rt.RunFor(1.0);
    // A second after the last tick's chance to push it, the pointer must be back at its resting
    // angle.
    EXPECT_NEAR(w.pointer->transform.rotation, 0, 0.1);
}

TEST_F(LuckySpinTest, LampsRunOneByOneAtRestAndFlashTogetherWhileSpinning) {
    Open();
    auto lit = [&] {
        // Draws the lamps as text, a star for each lit one, so a failure shows the whole row at a
        // glance.
        std::string s;
        for (auto* lamp : w.lamps) s += lamp->activeSelf() ? '*' : '.';
        return s;
    };
    // The light moves on every 0.1 s. The extra 0.01 keeps the checks just after a step; at 0.41 s
    // in total, four steps have brought it back to the first lamp.
    rt.RunFor(0.11);
    EXPECT_EQ(lit(), ".*..");
    rt.RunFor(0.1);
    EXPECT_EQ(lit(), "..*.");
    rt.RunFor(0.2);
    EXPECT_EQ(lit(), "*...");  // wrapped
    Press();
    EXPECT_EQ(lit(), "....");  // all off at the start
    rt.RunFor(0.1);
    EXPECT_EQ(lit(), "****");
    rt.RunFor(0.1);
    EXPECT_EQ(lit(), "....");
}

// A close request during a spin is refused: the window stays and the camera stays off.
// Deactivating the window can't be refused, so it must mark the spin as stopping instead.
TEST_F(LuckySpinTest, CannotCloseWhileTurningAndStopsWhenTheWindowGoes) {
    Open();
    Press(1);
    w.spin->CloseAfterSpining();
    EXPECT_TRUE(w.window->activeSelf());
    EXPECT_FALSE(w.camera->enabled());
    w.window->SetActive(false);  // the scene leaves
    EXPECT_TRUE(w.spin->isStopping);
}
