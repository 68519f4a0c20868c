// The rewarded-video coordinator against a scripted double of the two networks:
// which network serves, the turns they take across restarts, what each reward kind
// pays and touches, and the views that pay nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ads/ads_content.h"
#include "ads/adv_manager.h"
#include "ads/nivaro.h"
#include "ads/single_network_adv.h"
#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "progress/count_down_timer.h"
#include "progress/lucky_spin.h"
#include "progress/number_counter.h"
#include "progress/player_keys.h"
#include "scripted_ad_networks.h"

using namespace tav;
using tav::test::ScriptedAdNetworks;

namespace {

// The tests pin the local clock to this moment.
constexpr int64_t kNow = 1798160523;  // 2026-12-25 01:02:03
// The position in this list is the index of the zone and of the reward kind it serves: "Task
// Window" is at 2, and the tests reach that zone through AdvManager::TaskWindow.
const char* kZoneNames[] = {"Free Coins", "Lucky Spin", "Task Window", "Two Moves", "Double Coins", "Out Of Moves"};

// Builds recognisable keys. With 'a' the general key is seventy a's and zone 2 is twenty-three a's
// followed by "2", 24 characters in all. The digit keeps zones apart and the letter keeps networks
// apart, so a search of the console can tell whose key leaked.
AgencyKey Agency(const std::string& name, char letter) {
    AgencyKey a{name, std::string(70, letter), {}};
    for (int k = 0; k < 6; ++k) a.zoneKey.push_back({kZoneNames[k], std::string(23, letter) + std::to_string(k)});
    return a;
}
const AgencyKey kAdivery = Agency("Adivery", 'a'), kTapsell = Agency("Tapsell", 'b');
std::string AdiveryZone(int k) { return kAdivery.zoneKey[k].key; }
std::string TapsellZone(int k) { return kTapsell.zoneKey[k].key; }

// A scene with an "Adv Manager" and the objects its rewards touch. The manager is
// built afresh by Start(), as a scene load would, over the same store.
struct AdScene {
    HeadlessRuntime rt;
    ScriptedAdNetworks* ads = nullptr;
    // Points at the component made by the latest Start(). Once a test destroys the "Adv Manager"
    // object, it must not be used until Start() has set it again.
    AdvManager* adv = nullptr;
    std::vector<std::string> messages;
    GameObject *freeCoins = nullptr, *taskButton = nullptr, *movesButton = nullptr, *winTotal = nullptr,
               *winVideo = nullptr;
    CountDownTimer* timer = nullptr;
    LuckySpin* spin = nullptr;

    explicit AdScene(uint64_t seed = 1) {
        // Seeded before any manager exists, because with two networks and no stored turn the
        // manager's start draws the first network at random.
        rt.random().Seed(seed);
        ads = &ScriptedAdNetworks::Install(rt);
    }

    void Start(bool adivery = true, bool tapsell = true) {
        GameObject& root = rt.CreateObject("Adv Manager");
        adv = &root.AddComponent<AdvManager>();
        adv->adivery = adivery;
        adv->tapsell = tapsell;
        // The order matters: Adivery's keys come first and Tapsell's second, as in the content
        // that LoadAdsContent returns.
        adv->keys = {kAdivery, kTapsell};
        adv->showMessage = [this](const std::string& m) { messages.push_back(m); };
        adv->consoleText = rt.CreateObject("Console").AddComponent<Text>();

        freeCoins = &rt.CreateObject("Free Coins");
        timer = &freeCoins->AddComponent<CountDownTimer>();
        // The end time is stored under this name; the reward test reads it back with ReadEndTime.
        timer->name = "FreeCoinsAdv";
        timer->duration = 3600;
        timer->clearStoredEndTime = false;
        // Left disabled, so a timer found enabled later was switched on by a reward.
        timer->SetEnabled(false);

        GameObject& spinObject = rt.CreateObject("Lucky Spin");
        GameObject& button = spinObject.CreateChild("Button");
        spin = &spinObject.AddComponent<LuckySpin>();
        for (int t = 0; t < 3; ++t) {
            LuckySpin::LevelDetail d;
            // The eight slots are alike, so a test need not care where the wheel stops.
            d.rewards.assign(8, {1, 10});
            spin->levelDetails.push_back(d);
        }
        spin->buttonSprite = {{"button idle"}, {"button stop"}};
        spin->Button = button.AddComponent<Image>();
        spin->wheel = spinObject.CreateChild("Wheel");
        spin->accelerationSound = spinObject.AddComponent<AudioSource>();
        taskButton = &rt.CreateObject("Task Video");
        movesButton = &rt.CreateObject("Moves Video");
        // The slots are found by index: 1 the free-coins timer, 2 the wheel, 3 the task button, 4
        // the moves button. Slot 0 stays empty except in the win scene, which also puts another
        // object in slot 2.
        adv->refObject = {Ref<GameObject>(), *freeCoins, spinObject, *taskButton, *movesButton};
        // The manager configures its networks within this step, so tests may look at the doubles
        // as soon as Start() returns.
        rt.Step();
    }

    // The level scene's slots: the win window's total on [0], its video button on [2].
    void StartWinScene(const std::string& total) {
        Start();
        winTotal = &rt.CreateObject("Counter3");
        winTotal->AddComponent<Text>().text = total;
        winVideo = &rt.CreateObject("Adv Window");
        adv->refObject[0] = *winTotal;
        adv->refObject[2] = *winVideo;
    }

    test::ScriptedTapsell& tapsell() { return ads->tapsellDouble; }
    test::ScriptedAdivery& adivery() { return ads->adiveryDouble; }
    int Stored(const IntKey& k) { return GetInt(rt.store(), k); }
    const std::string& Console() const { return adv->consoleText->text; }
    // The added line break makes the text match up to the end of its line, so a longer line that
    // merely starts the same way does not count.
    bool Logged(const std::string& line) const { return Console().find(line + "\n") != std::string::npos; }

    // A Tapsell view of kind `index`: the request answered, then the video reported.
    void TapsellView(int index, bool reward) {
        const size_t before = tapsell().requests.size();
        // Answers the newest request, so that ShowAd has a response to play. With one request made
        // so far, request 0 is answered with "resp-1"; after the next view, request 1 gets
        // "resp-2".
        if (!tapsell().requests.empty()) tapsell().AnswerRequest(before - 1, "resp-" + std::to_string(before));
        rt.Step();
        adv->ShowAd(index);
        ASSERT_FALSE(tapsell().shows.empty());
        // ShowAd adds its show at the end, so the last index is this view's even after earlier
        // ones.
        const size_t k = tapsell().shows.size() - 1;
        tapsell().Opened(k);
        if (reward) tapsell().Reward(k);
        tapsell().Close(k);
        rt.Step();
    }
    void AdiveryView(int index, bool reward) {
        // Loaded first, because ShowAd does nothing for a placement that is not loaded.
        adivery().Load(AdiveryZone(index));
        rt.Step();
        adv->ShowAd(index);
        ASSERT_FALSE(adivery().shown.empty());
        adivery().Closed(AdiveryZone(index), reward);
        rt.Step();
    }
    void View(int index, bool reward) {
        // Asks the manager whose turn it is, so a test that only cares about rewards runs
        // unchanged on either network.
        if (adv->IsNextAdivery)
            AdiveryView(index, reward);
        else
            TapsellView(index, reward);
    }
};

struct AdvManagerTest : ::testing::Test {
    void SetUp() override { SetLocalNow(kNow); }
    // The clock is shared by the whole program; left pinned, it would reach the tests that run
    // after this one.
    void TearDown() override { UseRealClock(); }
};

}  // namespace

TEST_F(AdvManagerTest, StartConfiguresBothNetworksAndAsksTapsellForTheFirstVideo) {
    AdScene s;
    LogCapture log;
    s.Start();
    EXPECT_EQ(s.adivery().configuredWith, std::vector<std::string>{kAdivery.generalKey});
    std::vector<std::string> zones;
    // The placements are expected in index order, one for each of the six zones.
    for (int k = 0; k < 6; ++k) zones.push_back(AdiveryZone(k));
    EXPECT_EQ(s.adivery().prepared, zones);
    EXPECT_EQ(s.adivery().listeners(), 1u);
    EXPECT_EQ(s.tapsell().initialisedWith, std::vector<std::string>{kTapsell.generalKey});
    EXPECT_TRUE(s.tapsell().consent);
    ASSERT_EQ(s.tapsell().requests.size(), 1u);
    // At the start no kind has been asked for yet, and the first video is requested from zone 0.
    EXPECT_EQ(s.tapsell().requests[0].zoneId, TapsellZone(0));

    s.tapsell().Initialised();
    s.tapsell().AnswerRequest(0, "resp-1");
    s.rt.Step();
    EXPECT_EQ(s.adv->_responseId, "resp-1");
    EXPECT_TRUE(s.Logged("Adivery configured."));
    EXPECT_TRUE(s.Logged("Tapsell initialized."));
    EXPECT_TRUE(s.Logged("Tapsell requested. Response id = resp-1"));
    // No turn is stored here, so the draw decides. Either line is accepted, which keeps the test
    // independent of the seed.
    EXPECT_TRUE(s.Logged("Is Next Adivery? = True") || s.Logged("Is Next Adivery? = False"));
    // The console is the manager's only log: a scene's start writes nothing to the game's.
    EXPECT_TRUE(log.lines().empty());
    // Keys and zone ids are the operator's: no line carries one.
    for (const AgencyKey* a : {&kAdivery, &kTapsell}) {
        EXPECT_EQ(s.Console().find(a->generalKey), std::string::npos);
        for (const AdvManager::Key& z : a->zoneKey) EXPECT_EQ(s.Console().find(z.key), std::string::npos);
    }
}

// The first two rows store a turn that contradicts the enabled network, and the enabled network
// wins. The next two enable both, and the stored turn decides. The loop over seeds covers the case
// with nothing stored.
TEST_F(AdvManagerTest, TheFirstNetworkFollowsTheEnabledOnesTheStoredTurnOrEvenOdds) {
    const struct {
        const char* name;
        bool adivery, tapsell;
        int stored;  // -1: no key
        bool expected;
    } cases[] = {
        {"only Adivery", true, false, 0, true},  {"only Tapsell", false, true, 1, false},
        {"stored Adivery", true, true, 1, true}, {"stored Tapsell", true, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdScene s;
        if (c.stored >= 0) SetInt(s.rt.store(), keys::IsNextAdivery, c.stored);
        s.Start(c.adivery, c.tapsell);
        EXPECT_EQ(s.adv->IsNextAdivery, c.expected);
        EXPECT_EQ(s.adivery().configuredWith.empty(), !c.adivery);
        EXPECT_EQ(s.tapsell().initialisedWith.empty(), !c.tapsell);
    }
    int adiveryFirst = 0;
    // A new scene for each seed has an empty store, so no draw is influenced by the one before it.
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        AdScene s(seed);
        s.Start();
        adiveryFirst += s.adv->IsNextAdivery;
        EXPECT_FALSE(HasKey(s.rt.store(), keys::IsNextAdivery));  // only a paid view stores the turn
    }
    // Even odds give about 100 of 200, with a standard deviation near 7. The limits allow 71 to
    // 129, about four deviations either way, and fixed seeds make the count the same on each run.
    EXPECT_GT(adiveryFirst, 70);
    EXPECT_LT(adiveryFirst, 130);
}

// The stored turn runs 0, 1 after Tapsell pays, still 1 after the view cut short, 0 after Adivery
// pays, and 1 after Tapsell pays again. The new manager must pick up that last 1.
TEST_F(AdvManagerTest, NetworksTakeTurnsAfterEveryPaidViewAlsoAcrossARestart) {
    AdScene s;
    SetInt(s.rt.store(), keys::IsNextAdivery, 0);
    s.Start();
    s.TapsellView(AdvManager::AdditionalTwoMovement, true);
    EXPECT_TRUE(s.adv->IsNextAdivery);
    EXPECT_EQ(s.Stored(keys::IsNextAdivery), 1);
    s.AdiveryView(AdvManager::AdditionalTwoMovement, false);  // cut short: no turn
    EXPECT_TRUE(s.adv->IsNextAdivery);
    s.AdiveryView(AdvManager::AdditionalTwoMovement, true);
    EXPECT_FALSE(s.adv->IsNextAdivery);
    EXPECT_EQ(s.Stored(keys::IsNextAdivery), 0);
    s.TapsellView(AdvManager::AdditionalTwoMovement, true);

    // The scene comes again: the stored turn decides, whatever the random numbers say.
    s.rt.Destroy(s.rt.Find("Adv Manager"));
    // The old manager has to be gone before Start() builds another object of the same name.
    s.rt.Step();
    s.Start();
    EXPECT_TRUE(s.adv->IsNextAdivery);
}

// Request 0 is made at the start and request 1 by ShowAd itself, so each show plays the answer to
// an earlier request and leaves a fresh one on the way.
TEST_F(AdvManagerTest, TapsellShowsTheStoredResponseAndPaysOnceWithoutTheIncompleteMessage) {
    AdScene s;
    SetInt(s.rt.store(), keys::IsNextAdivery, 0);
    s.Start();
    s.tapsell().AnswerRequest(0, "resp-start");
    s.rt.Step();
    s.adv->ShowAd(AdvManager::AdditionalTwoMovement);
    // The show uses the earlier answer; the new request's answer is for the next show.
    ASSERT_EQ(s.tapsell().shows.size(), 1u);
    EXPECT_EQ(s.tapsell().shows[0].responseId, "resp-start");
    ASSERT_EQ(s.tapsell().requests.size(), 2u);
    EXPECT_EQ(s.tapsell().requests[1].zoneId, TapsellZone(AdvManager::AdditionalTwoMovement));
    s.tapsell().AnswerRequest(1, "resp-next");
    s.tapsell().Opened(0);
    s.tapsell().Reward(0);
    s.tapsell().Reward(0);  // reported twice: paid once
    s.tapsell().Close(0);
    s.rt.Step();
    EXPECT_EQ(s.messages, std::vector<std::string>{"Add Two Movement"});
    EXPECT_EQ(s.adv->_responseId, "resp-next");
    EXPECT_TRUE(s.adv->IsNextAdivery);  // one turn, not two

    // The paid view has passed the turn to Adivery. Both the store and the field are put back, so
    // the second half runs on Tapsell again.
    SetInt(s.rt.store(), keys::IsNextAdivery, 0);
    s.adv->IsNextAdivery = false;
    s.messages.clear();
    s.adv->ShowAd(AdvManager::AdditionalTwoMovement);
    // Show 1 is the second ShowAd of this test; it played "resp-next".
    s.tapsell().Close(1);  // closed without the reward
    s.rt.Step();
    EXPECT_EQ(s.messages, std::vector<std::string>{"No Complete Watching Adv"});
}

// Separates two kinds of error: one from background loading, which goes to the console alone, and
// one from a video the player asked for, which also brings up a message. Both name the zone and
// leave its id out.
TEST_F(AdvManagerTest, AdiveryShowsOnlyALoadedPlacementAndReportsItsErrorsByZoneName) {
    AdScene s;
    SetInt(s.rt.store(), keys::IsNextAdivery, 1);
    s.Start();
    s.adv->ShowAd(AdvManager::FreeCoins);  // nothing loaded: nothing happens
    s.rt.Step();
    EXPECT_TRUE(s.adivery().shown.empty());
    EXPECT_TRUE(s.messages.empty());

    // A placement prepared in the background fails: logged, no message over the scene.
    s.adivery().Error(AdiveryZone(2), "no fill");
    s.rt.Step();
    EXPECT_TRUE(s.messages.empty());
    EXPECT_TRUE(s.Logged("Adivery Error = Zone: Task Window error: no fill"));
    EXPECT_EQ(s.Console().find(AdiveryZone(2)), std::string::npos);

    // The video the player asked for fails: the message names its zone, once.
    s.adivery().Load(AdiveryZone(2));
    s.rt.Step();
    s.adv->ShowAd(AdvManager::TaskWindow);
    ASSERT_EQ(s.adivery().shown, std::vector<std::string>{AdiveryZone(2)});
    s.adivery().Error(AdiveryZone(2), "the video could not be played");
    // The second error arrives when the requested video has already failed, so it must not add
    // another message.
    s.adivery().Error(AdiveryZone(2), "no fill");  // its refill, in the background
    s.rt.Step();
    EXPECT_EQ(s.messages, std::vector<std::string>{"Zone: Task Window error: the video could not be played"});
    EXPECT_EQ(s.messages.front().find(AdiveryZone(2)), std::string::npos);
}

// Runs each kind on both networks and checks every object in the scene, so a reward that touches
// another kind's object is caught too. Doubling the win total needs other objects in the slots and
// has its own test.
TEST_F(AdvManagerTest, EachRewardKindPaysItsOwnRewardAndTouchesItsOwnObjects) {
    const struct {
        int kind;
        std::vector<std::string> messages;
    } cases[] = {
        {AdvManager::FreeCoins, {"Award 150 Coins"}},
        {AdvManager::LuckySpinVideo, {}},
        {AdvManager::TaskWindow, {"Award 100 Coins"}},
        {AdvManager::AdditionalTwoMovement, {"Add Two Movement"}},
        {AdvManager::FailWindow, {}},
        {-1, {}},
        {6, {}},
        {40, {}},
    };
    for (bool adiveryServes : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.kind) + (adiveryServes ? " on Adivery" : " on Tapsell"));
            AdScene s;
            SetInt(s.rt.store(), keys::IsNextAdivery, adiveryServes);
            // A task number that differs from the default, so the value copied by the task reward
            // can be told from an untouched 0.
            SetInt(s.rt.store(), keys::TaskNumber, 10);
            s.Start();
            s.spin->isSpinning = true;  // asked for while the button was turning
            s.spin->isAccelerating = false;
            // Adivery needs a placement for the kind, and the zones run from 0 to 5. Tapsell plays
            // a response it already holds, so there the kinds -1, 6 and 40 are still shown and
            // turn the networks, but pay nothing.
            if (adiveryServes && (c.kind < 0 || c.kind > 5)) {
                // No placement for such a kind: Adivery shows nothing.
                s.adv->ShowAd(c.kind);
                s.rt.Step();
                EXPECT_TRUE(s.adivery().shown.empty());
                continue;
            }
            s.View(c.kind, true);
            EXPECT_EQ(s.messages, c.messages);
            // A paid view turns the networks, whatever it paid.
            EXPECT_EQ(s.Stored(keys::IsNextAdivery), adiveryServes ? 0 : 1);
            EXPECT_EQ(s.timer->enabled(), c.kind == AdvManager::FreeCoins);
            EXPECT_EQ(ReadEndTime(s.rt.store(), "FreeCoinsAdv").has_value(), c.kind == AdvManager::FreeCoins);
            // Two kinds hide this button: the task reward and the fail window's.
            EXPECT_EQ(s.taskButton->activeSelf(), c.kind != AdvManager::TaskWindow && c.kind != AdvManager::FailWindow);
            // The reward copies the current task number, 10, into this key.
            EXPECT_EQ(s.Stored(keys::TaskWindowAdvCsNumber), c.kind == AdvManager::TaskWindow ? 10 : 0);
            EXPECT_EQ(s.movesButton->activeSelf(), c.kind != AdvManager::AdditionalTwoMovement);
            EXPECT_EQ(s.Stored(keys::AdditionalMovement), c.kind == AdvManager::AdditionalTwoMovement ? 2 : 0);
            const bool spun = c.kind == AdvManager::LuckySpinVideo;
            EXPECT_EQ(s.spin->isAccelerating, spun);  // cleared, then started again
            // The sprite at index 1 is set when the spin starts; for the other kinds the button's
            // sprite is still unnamed.
            EXPECT_EQ(s.spin->Button->sprite.name, spun ? "button stop" : "");
            EXPECT_FALSE(HasKey(s.rt.store(), keys::Counter3Multiple));
        }
}

// The total is read from Persian or Latin digits and written back in Persian ones: "35" becomes 35
// × 2 = 70. An empty total stays empty, yet the button still goes and the multiple of 2 is still
// stored.
TEST_F(AdvManagerTest, TheWinWindowsVideoDoublesTheShownTotal) {
    const struct {
        std::string shown, expected;
    } cases[] = {
        {"۱۲۰", "۱۲۰ × ۲ = ۲۴۰"},
        {"35", "۳۵ × ۲ = ۷۰"},
        {"", ""},  // not a number: left as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        AdScene s;
        SetInt(s.rt.store(), keys::IsNextAdivery, 0);
        s.StartWinScene(c.shown);
        s.View(AdvManager::DoubleCoins, true);
        EXPECT_EQ(s.winTotal->GetComponent<Text>()->text, c.expected);
        EXPECT_FALSE(s.winVideo->activeSelf());
        EXPECT_EQ(s.Stored(keys::Counter3Multiple), 2);
    }
}

TEST_F(AdvManagerTest, AViewCutShortPaysNothingAndGivesTheWheelItsButtonBack) {
    for (bool adiveryServes : {false, true}) {
        SCOPED_TRACE(adiveryServes ? "Adivery" : "Tapsell");
        AdScene s;
        SetInt(s.rt.store(), keys::IsNextAdivery, adiveryServes);
        s.Start();
        // Puts the wheel in the state it has while a video plays, so the return to mode 1 and the
        // visible button are real changes.
        s.spin->buttonMode = 2;
        s.spin->Button->gameObject().SetActive(false);  // hidden while the video plays
        s.View(AdvManager::LuckySpinVideo, false);
        EXPECT_EQ(s.messages, std::vector<std::string>{"No Complete Watching Adv"});
        EXPECT_EQ(s.spin->buttonMode, 1);
        EXPECT_TRUE(s.spin->Button->gameObject().activeSelf());
        EXPECT_FALSE(s.spin->isSpinning);
        // The turn is the one stored at the beginning: a view that pays nothing does not pass it
        // on.
        EXPECT_EQ(s.Stored(keys::IsNextAdivery), adiveryServes ? 1 : 0);
    }
}

TEST_F(AdvManagerTest, WithoutANetworkNothingIsAskedAndThePlayerIsTold) {
    AdScene s;
    // Cut off before Start(), so the manager never sees a connection in this test.
    s.ads->connected = false;
    s.Start();
    // Counted after Start(), so the later comparison is about ShowAd and Retry alone.
    const size_t requests = s.tapsell().requests.size();
    s.adv->ShowAd(AdvManager::FreeCoins);
    s.adv->Retry();
    s.rt.Step();
    // One message for ShowAd and one for Retry.
    EXPECT_EQ(s.messages, (std::vector<std::string>{"No Internet", "No Internet"}));
    EXPECT_EQ(s.tapsell().requests.size(), requests);
    EXPECT_TRUE(s.tapsell().shows.empty());
    EXPECT_TRUE(s.adivery().shown.empty());
    // The kind is remembered although nothing was shown.
    EXPECT_EQ(s.adv->selectedIndex, AdvManager::FreeCoins);
}

// The manager is destroyed while its video is open. The doubles still hold its callbacks and call
// them afterwards; neither a message nor a reward may come of it.
TEST_F(AdvManagerTest, CallbacksAfterTheSceneIsGoneAreDropped) {
    AdScene s;
    SetInt(s.rt.store(), keys::IsNextAdivery, 0);
    s.Start();
    s.tapsell().AnswerRequest(0, "resp-1");
    s.rt.Step();
    s.adv->ShowAd(AdvManager::AdditionalTwoMovement);
    s.rt.Destroy(s.rt.Find("Adv Manager"));
    s.rt.Step();
    s.tapsell().Reward(0);
    s.tapsell().Close(0);
    s.adivery().Closed(AdiveryZone(0), true);
    s.rt.Step();
    EXPECT_TRUE(s.messages.empty());
    EXPECT_EQ(s.Stored(keys::AdditionalMovement), 0);
}

TEST_F(AdvManagerTest, TheLogGoesToTheConsoleLineByLineOrNowhere) {
    AdScene s;
    s.Start();
    // Drops the lines written during Start(), so that the exact comparison sees just the two
    // below.
    s.adv->consoleText->text.clear();
    s.adv->Log("one");
    s.adv->Log("two");
    EXPECT_EQ(s.Console(), "one\ntwo\n");
    s.adv->consoleText = Ref<Text>();
    s.adv->Log("three");  // no console: nothing, and no fault
}

// ---- One network only ---------------------------------------------------------------

TEST_F(AdvManagerTest, MyTapsellPlusPaysByTheNameOfThePlaceThatAsked) {
    // Here the reward follows a text set by the caller and not a kind's index. An unknown name
    // such as "Elsewhere" completes the view and pays nothing.
    const struct {
        const char* source;
        std::vector<std::string> messages;
        int additionalMovement, taskAdvNumber;
        bool timerArmed;
    } cases[] = {
        {"SimpleAdv", {"Award 150 Coins"}, 0, 0, true},
        {"TaskWindow", {"Award 100 Coins"}, 0, 7, false},
        {"AdditionalTwoMovement", {"Add Two Movement"}, 2, 0, false},
        {"LuckySpin", {}, 0, 0, false},
        {"Elsewhere", {}, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        AdScene s;
        SetInt(s.rt.store(), keys::TaskNumber, 7);
        // The coordinator's own networks are off, so the single request counted below comes from
        // MyTapsellPlus.
        s.Start(false, false);
        auto& plus = s.rt.CreateObject("Tapsell Plus").AddComponent<MyTapsellPlus>(kTapsell.generalKey, TapsellZone(0));
        plus.freeCoinsTimer = *s.freeCoins;
        plus.luckySpin = *s.spin;
        plus.TaskAdvButton = *s.taskButton;
        plus.additionalTwoMovementButton = *s.movesButton;
        plus.showMessage = [&s](const std::string& m) { s.messages.push_back(m); };
        s.rt.Step();
        ASSERT_EQ(s.tapsell().requests.size(), 1u);
        s.tapsell().AnswerRequest(0, "resp-1");
        s.rt.Step();
        // The source is set before the request, so it is in place when the reward arrives.
        plus.SetSourceOfAward(c.source);
        plus.Request();
        ASSERT_EQ(s.tapsell().shows.size(), 1u);
        EXPECT_EQ(s.tapsell().shows[0].responseId, "resp-1");
        s.tapsell().Reward(0);
        s.tapsell().Close(0);
        s.rt.Step();
        EXPECT_EQ(s.messages, c.messages);
        EXPECT_EQ(s.Stored(keys::AdditionalMovement), c.additionalMovement);
        EXPECT_EQ(s.Stored(keys::TaskWindowAdvCsNumber), c.taskAdvNumber);
        EXPECT_EQ(s.timer->enabled(), c.timerArmed);
        // In this scene the wheel was idle beforehand, so spinning is the sign of the wheel's
        // reward.
        EXPECT_EQ(s.spin->isSpinning, std::string(c.source) == "LuckySpin");
        EXPECT_FALSE(HasKey(s.rt.store(), keys::IsNextAdivery));  // one network: no turns
    }
}

// Both components share the scene and the free-coins object, and their messages carry a prefix so
// the order and the sender can be checked.
TEST_F(AdvManagerTest, MyTapsellAndMyAdiveryPayTheFreeCoinsForACompleteViewOnly) {
    for (bool toTheEnd : {true, false}) {
        SCOPED_TRACE(toTheEnd ? "watched" : "closed early");
        AdScene s;
        s.Start(false, false);
        auto& tapsell = s.rt.CreateObject("My Tapsell").AddComponent<MyTapsell>();
        tapsell.appKey = kTapsell.generalKey;
        tapsell.rewardedId = {TapsellZone(0)};
        tapsell.refObject = {Ref<GameObject>(), *s.freeCoins};
        tapsell.showMessage = [&s](const std::string& m) { s.messages.push_back("tapsell " + m); };
        auto& adivery = s.rt.CreateObject("My Adivery").AddComponent<MyAdivery>();
        adivery.appKey = kAdivery.generalKey;
        adivery.rewardedId = {AdiveryZone(0)};
        adivery.refObject = {Ref<GameObject>(), *s.freeCoins};
        adivery.showMessage = [&s](const std::string& m) { s.messages.push_back("adivery " + m); };
        s.rt.Step();
        EXPECT_EQ(s.adivery().prepared, std::vector<std::string>{AdiveryZone(0)});

        tapsell.Request(0);
        ASSERT_EQ(s.tapsell().shows.size(), 1u);
        if (toTheEnd) s.tapsell().Reward(0);
        s.tapsell().Close(0);
        // The placement has to be loaded before ShowAd, or the show would be skipped and the close
        // below would belong to no view.
        s.adivery().Load(AdiveryZone(0));
        s.rt.Step();
        adivery.ShowAd(0);
        adivery.ShowAd(3);  // no such placement: nothing
        EXPECT_EQ(s.adivery().shown, std::vector<std::string>{AdiveryZone(0)});
        s.adivery().Closed(AdiveryZone(0), toTheEnd);
        s.rt.Step();
        if (toTheEnd)
            EXPECT_EQ(s.messages, (std::vector<std::string>{"tapsell Award 150 Coins", "adivery Award 150 Coins"}));
        else
            EXPECT_EQ(s.messages, (std::vector<std::string>{"tapsell No Complete Watching Adv",
                                                            "adivery No Complete Watching Adv"}));
        // One timer serves both components, so this shows that at least one paid view armed it,
        // and that two views cut short left it alone.
        EXPECT_EQ(s.timer->enabled(), toTheEnd);
    }
}

// ---- The promotional gift -----------------------------------------------------------

TEST(Nivaro, IsOfferedFromLevelSixUntilTakenOnce) {
    // Levels 5 and 6 stand on either side of the limit; the last row has the level but also the
    // mark that the gift was taken.
    const struct {
        int finalLevel;
        bool taken, offered;
    } cases[] = {{1, false, false}, {5, false, false}, {6, false, true}, {30, false, true}, {6, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finalLevel);
        HeadlessRuntime rt;
        SetInt(rt.store(), keys::FinalLevel, c.finalLevel);
        if (c.taken) SetInt(rt.store(), keys::Nivaro, 1);
        rt.CreateObject("Nivaro").AddComponent<Nivaro>();
        rt.Step();
        // The object is looked up by name after a step, because a gift that is not offered removes
        // itself.
        EXPECT_EQ(rt.Find("Nivaro") != nullptr, c.offered);
    }
    HeadlessRuntime rt;
    SetInt(rt.store(), keys::FinalLevel, 6);
    GameObject& gift = rt.CreateObject("Nivaro");
    gift.AddComponent<Nivaro>().SetNivaro();
    EXPECT_EQ(GetInt(rt.store(), keys::Nivaro), 1);
    // Switching the object off and on runs its enabling again, this time with the mark stored.
    gift.SetActive(false);
    gift.SetActive(true);  // the page comes back: the gift is gone for good
    rt.Step();
    EXPECT_EQ(rt.Find("Nivaro"), nullptr);
}

// ---- Keys from content and the environment -----------------------------------------

TEST(AdsContent, KeysComeFromContentAndTheEnvironmentReplacesThemWithoutQuotingThem) {
    // The text mixes good and bad entries: a zone without a name, a key that is a number, and a
    // fill rate above 1. Each has its own check below.
    OverrideTextAsset("data/ads.json", R"({
        "adivery": {"enabled": false, "appKey": "adivery-key", "zones": [{"name": "Free Coins", "id": "p-0"}, {"id": "p-1"}]},
        "tapsell": {"appKey": 42, "zones": [{"name": "Free Coins", "id": "t-0"}]},
        "localNetwork": {"fillRate": 2, "videoSeconds": 3}
    })");
    setenv("TAVORIN_TAPSELL_ZONES", "z-0,z-1", 1);
    setenv("TAVORIN_ADIVERY_APP_KEY", "from-the-environment", 1);
    LogCapture log;
    const AdsContent c = LoadAdsContent();
    // Undone before the first check, since a failing ASSERT leaves the test at once and would let
    // these values reach later tests.
    unsetenv("TAVORIN_TAPSELL_ZONES");
    unsetenv("TAVORIN_ADIVERY_APP_KEY");
    ClearTextAssetOverrides();

    EXPECT_FALSE(c.adivery);
    // The text has no "enabled" entry for Tapsell, and a network without one counts as enabled.
    EXPECT_TRUE(c.tapsell);
    ASSERT_EQ(c.keys.size(), 2u);
    EXPECT_EQ(c.keys[0].generalKey, "from-the-environment");
    ASSERT_EQ(c.keys[0].zoneKey.size(), 2u);
    // A zone without a name is called after its index, here 1.
    EXPECT_EQ(c.keys[0].zoneKey[1].name, "zone 1");
    EXPECT_EQ(c.keys[0].zoneKey[1].key, "p-1");
    EXPECT_EQ(c.keys[1].generalKey, "");  // not a text: left out
    ASSERT_EQ(c.keys[1].zoneKey.size(), 2u);
    EXPECT_EQ(c.keys[1].zoneKey[0].name, "Free Coins");
    // The list from the environment replaces the ids by position: "z-0" takes the place of "t-0"
    // under the name already there, and "z-1" adds a second zone that the text did not have.
    EXPECT_EQ(c.keys[1].zoneKey[0].key, "z-0");
    EXPECT_EQ(c.keys[1].zoneKey[1].key, "z-1");
    EXPECT_EQ(c.local.fillRate, 1.0);  // out of range: the default
    EXPECT_EQ(c.local.videoSeconds, 3.0);
    // A refused entry is logged by its path, which tells the operator where to look without
    // repeating the value.
    EXPECT_TRUE(log.Contains("tapsell.appKey"));
    EXPECT_TRUE(log.Contains("localNetwork.fillRate"));
    for (const std::string& line : log.lines())
        for (const char* secret : {"adivery-key", "from-the-environment", "p-0", "z-0"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// Reads the game's own content with no override in place, so a badly edited file fails here.
TEST(AdsContent, TheShippedFileGivesEveryRewardKindAZoneOnBothNetworks) {
    LogCapture log;
    const AdsContent c = LoadAdsContent();
    EXPECT_TRUE(log.lines().empty());
    ASSERT_EQ(c.keys.size(), 2u);
    EXPECT_TRUE(LooksLikeTapsellAppKey(c.keys[1].generalKey));
    for (const AgencyKey& a : c.keys) {
        // One zone for each of the six reward kinds. ASSERT stops at a wrong count, and the
        // network's name says which list is at fault.
        ASSERT_EQ(a.zoneKey.size(), 6u) << a.name;
        for (const AdvManager::Key& z : a.zoneKey) EXPECT_TRUE(LooksLikeZoneId(z.key)) << a.name << " " << z.name;
    }
}
