// The main page's numbers, feature buttons, back key, balances counted up after
// a level, the sound switches and the cross-promotion addresses.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/open_url.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/main_page_settings.h"
#include "progress/number_counter.h"

using namespace tav;

namespace {

// Builds a bare main page by hand, without loading a scene, and checks MainPageSettings against
// the player store. Build makes the objects under an inactive root and wires them to the
// component; Show then activates the root, and the labels, buttons and switches take their state
// from the store. A test therefore writes its store values before Show and reads the labels after
// it. SettingsPage holds plain pointers to objects that the runtime owns, so it must not be used
// once its page is destroyed.
struct SettingsPage {
    GameObject* root;
    MainPageSettings* settings;
    Text *level, *coins, *stars, *paperMoney, *version;
    GameObject *exit, *spin, *adv, *leaderboard;
    NumberCounter *coinsCounter, *starsCounter, *paperCounter;
    Image *musicImage, *effectsImage;
    AudioSource *music, *sfx;

    static SettingsPage Build(HeadlessRuntime& rt, bool withCounters = false) {
        SettingsPage p{};
        GameObject& root = rt.CreateObject("Main Page");
        // Inactive until Show, so the component does not become active with half of its fields
        // wired.
        root.SetActive(false);
        p.root = &root;
        const auto label = [&](const char* name) { return &root.CreateChild(name).AddComponent<Text>(); };
        p.level = label("Level");
        p.coins = label("Coins");
        p.stars = label("Stars");
        p.paperMoney = label("Paper Money");
        p.version = label("Version");
        p.exit = &root.CreateChild("Exit");
        p.exit->SetActive(false);
        p.spin = &root.CreateChild("Lucky Spin");
        p.adv = &root.CreateChild("Adv");
        p.leaderboard = &root.CreateChild("Leaderboard");
        p.musicImage = &root.CreateChild("Music Switch").AddComponent<Image>();
        p.effectsImage = &root.CreateChild("Effects Switch").AddComponent<Image>();
        p.music = &root.CreateChild("Music").AddComponent<AudioSource>();
        p.music->clip = AudioClip{"music/main page"};
        p.sfx = &root.CreateChild("SFX").AddComponent<AudioSource>();
        auto& s = root.AddComponent<MainPageSettings>();
        s.LevelNumberShower = p.level;
        s.Coins = p.coins;
        s.Stars = p.stars;
        s.PaperMoney = p.paperMoney;
        s.VersionCode = p.version;
        s.exit = p.exit;
        s.LuckySpin = p.spin;
        s.Adv = p.adv;
        s.leaderboard = p.leaderboard;
        s.MusicPlayer = p.music;
        s.MusicImage = p.musicImage;
        s.MusicOn = Sprite{"ui/music_on"};
        s.MusicOff = Sprite{"ui/music_off"};
        s.SFXPlayer = p.sfx;
        s.AudioEffectsImage = p.effectsImage;
        s.AudioEffectsOn = Sprite{"ui/effects_on"};
        s.AudioEffectsOff = Sprite{"ui/effects_off"};
        if (withCounters) {
            // Each counter sits on an inactive child of the label it writes to; its activeSelf
            // tells a test whether its turn has come.
            const auto counter = [&](GameObject& parent, Text* shows) {
                GameObject& o = parent.CreateChild("Counter");
                o.SetActive(false);
                auto& c = o.AddComponent<NumberCounter>();
                c.label = shows;
                c.time = 0.05f;
                return &c;
            };
            p.coinsCounter = counter(p.coins->gameObject(), p.coins);
            p.starsCounter = counter(p.stars->gameObject(), p.stars);
            p.paperCounter = counter(p.paperMoney->gameObject(), p.paperMoney);
            s.coinsCounter = p.coinsCounter;
            s.starsCounter = p.starsCounter;
            s.paperMoneyCounter = p.paperCounter;
            s.counterSteps = 4;
        }
        p.settings = &s;
        return p;
    }
    void Show() { root->SetActive(true); }
};

// The balances last shown outlive a page and its runtime. They are cleared on both sides of a
// test, or a later page would count up from them.
class MainPageTest : public testing::Test {
protected:
    void SetUp() override { MainPageSettings::ForgetShownBalances(); }
    void TearDown() override { MainPageSettings::ForgetShownBalances(); }
};

}  // namespace

TEST_F(MainPageTest, AFreshStoreShowsLevelOneAndNoBalances) {
    HeadlessRuntime rt;
    SettingsPage p = SettingsPage::Build(rt);
    p.Show();
    EXPECT_EQ(p.level->text, PersianNumber(1));
    EXPECT_EQ(p.coins->text, PersianNumber(0));
    EXPECT_EQ(p.stars->text, PersianNumber(0));
    EXPECT_EQ(p.paperMoney->text, PersianNumber(0));
    EXPECT_EQ(p.version->text, ToPersianDigits(ProgramVersion()));
    EXPECT_TRUE(p.settings->MusicState);
    EXPECT_TRUE(p.settings->AudioEffectsState);
}

TEST_F(MainPageTest, FeatureButtonsOpenByLevel) {
    struct Case {
        int level;
        bool leaderboard, adv, spin;
    };
    // The levels stand on both sides of an opening: 6 and 7 for the leaderboard, 15 and 16 for the
    // spin. The adv button is pinned less tightly, hidden at 7 and shown at 10.
    for (const Case c : {Case{1, false, false, false}, Case{6, false, false, false}, Case{7, true, false, false},
                         Case{10, true, true, false}, Case{15, true, true, false}, Case{16, true, true, true}}) {
        SCOPED_TRACE(c.level);
        HeadlessRuntime rt;
        rt.store().SetInt("FinalLevel", c.level);
        SettingsPage p = SettingsPage::Build(rt);
        p.Show();
        EXPECT_EQ(p.level->text, PersianNumber(c.level));
        EXPECT_EQ(p.leaderboard->activeSelf(), c.leaderboard);
        EXPECT_EQ(p.adv->activeSelf(), c.adv);
        EXPECT_EQ(p.spin->activeSelf(), c.spin);
    }
}

TEST_F(MainPageTest, TheBackKeyOpensAndClosesTheExitWindow) {
    HeadlessRuntime rt;
    SettingsPage p = SettingsPage::Build(rt);
    p.Show();
    // Raises the flag by hand for one frame; BeginFrame then starts the input afresh, so the next
    // Step sees no press.
    const auto pressBack = [&] {
        rt.input().backPressedThisFrame = true;
        rt.Step();
        rt.input().BeginFrame();
    };
    pressBack();
    EXPECT_TRUE(p.exit->activeSelf());
    // A frame without a press must leave the window open: one press toggles it once, not once per
    // frame.
    rt.Step();
    EXPECT_TRUE(p.exit->activeSelf());
    pressBack();
    EXPECT_FALSE(p.exit->activeSelf());
    p.settings->Exit();
    EXPECT_TRUE(rt.quitRequested());
}

TEST_F(MainPageTest, CoinsAndPaperMoneyAddedFromOtherWindows) {
    HeadlessRuntime rt;
    rt.store().SetInt("Coins", 40);
    SettingsPage p = SettingsPage::Build(rt);
    p.Show();
    p.settings->AddCoins(150);
    EXPECT_EQ(rt.store().GetInt("Coins", 0), 190);
    EXPECT_EQ(p.coins->text, PersianNumber(190));
    // A negative amount is taken off. Nothing is stored under PaperMoney yet, so it counts from 0,
    // and the result stays at -30 rather than stopping at 0.
    p.settings->AddPaperMoney(-30);
    EXPECT_EQ(rt.store().GetInt("PaperMoney", 0), -30);
    EXPECT_EQ(p.paperMoney->text, PersianNumber(-30));
}

// The first page of a run shows the balances at once; after a level the next
// page counts them up from what it showed, coins first, then stars, then paper money.
TEST_F(MainPageTest, BalancesCountUpAfterALevelOneAfterTheOther) {
    HeadlessRuntime rt;
    rt.store().SetInt("Coins", 100);
    rt.store().SetInt("Stars", 3);
    {
        SettingsPage p = SettingsPage::Build(rt, true);
        p.Show();
        rt.Frames(2);
        EXPECT_EQ(p.coins->text, PersianNumber(100));
        EXPECT_EQ(p.stars->text, PersianNumber(3));
        EXPECT_EQ(p.coinsCounter->number, 100);
        // Only the page goes. The runtime and its store stay, and the balances it showed are
        // remembered for the next page to count from.
        rt.Destroy(p.root);
        rt.Step();
    }
    // The level paid 80 coins and 2 stars.
    rt.store().SetInt("Coins", 180);
    rt.store().SetInt("Stars", 5);
    SettingsPage p = SettingsPage::Build(rt, true);
    p.Show();
    // The first step is taken inside Show, before a frame has run: 100 + 80 / 4 = 120.
    EXPECT_EQ(p.coinsCounter->number, 120);  // 4 steps of 20
    EXPECT_FALSE(p.starsCounter->gameObject().activeSelf());
    // The stars' counter being switched on marks the end of the coins' count, so the coins label
    // must read 180 by then.
    rt.RunUntil([&] { return p.starsCounter->gameObject().activeSelf(); }, 2.0);
    EXPECT_EQ(p.coins->history.back(), PersianNumber(180));
    rt.RunUntil([&] { return p.paperCounter->gameObject().activeSelf(); }, 2.0);
    // The label is first given the stored 180, then the remembered 100 replaces it and the steps
    // of 20 lead back up to 180.
    EXPECT_EQ(p.coins->history, (std::vector<std::string>{PersianNumber(180), PersianNumber(100), PersianNumber(120),
                                                           PersianNumber(140), PersianNumber(160), PersianNumber(180)}));
    // Two stars over four steps would be half a star each. The count moves by whole stars instead
    // and ends after two steps.
    EXPECT_EQ(p.stars->history, (std::vector<std::string>{PersianNumber(5), PersianNumber(3), PersianNumber(4),
                                                           PersianNumber(5)}));
    EXPECT_EQ(p.paperMoney->text, PersianNumber(0));
}

TEST_F(MainPageTest, SoundSwitchesFollowAndWriteTheStore) {
    HeadlessRuntime rt;
    SettingsPage p = SettingsPage::Build(rt);
    p.Show();
    // A fresh store has both on: the first press turns effects off.
    p.settings->SwitchAudioEffects();
    // The default passed here is 1, so a 0 can only come from a value that was really written.
    EXPECT_EQ(rt.store().GetInt("AudioEffects", 1), 0);
    EXPECT_TRUE(p.sfx->mute);
    EXPECT_EQ(p.effectsImage->sprite.name, "ui/effects_off");
    p.settings->SwitchMusic();
    EXPECT_EQ(rt.store().GetInt("Music", 1), 0);
    EXPECT_FALSE(p.music->isPlaying());
    EXPECT_EQ(p.musicImage->sprite.name, "ui/music_off");

    // A page made later starts from the stored switches.
    HeadlessRuntime again(nullptr);
    // This runtime has a store of its own, which the switches pressed above do not reach, so both
    // zeros are written before Show.
    again.store().SetInt("Music", 0);
    again.store().SetInt("AudioEffects", 0);
    SettingsPage q = SettingsPage::Build(again);
    q.Show();
    EXPECT_FALSE(q.settings->MusicState);
    EXPECT_FALSE(q.settings->AudioEffectsState);
    EXPECT_TRUE(q.sfx->mute);
    EXPECT_EQ(q.musicImage->sprite.name, "ui/music_off");
    q.settings->SwitchMusic();
    EXPECT_EQ(again.store().GetInt("Music", 0), 1);
    EXPECT_TRUE(q.music->isPlaying());
    EXPECT_EQ(q.musicImage->sprite.name, "ui/music_on");
}

TEST_F(MainPageTest, OpenURLOpensOnlyTheListedGames) {
    HeadlessRuntime rt;
    SettingsPage p = SettingsPage::Build(rt);
    const auto targets = MainPageSettings::CrossPromotionTargets();
    ASSERT_FALSE(targets.empty());
    for (const auto& [name, url] : targets) EXPECT_EQ(url.rfind("https://", 0), 0u) << name;

    // A program that does not exist keeps the test from opening a real browser and lets the failed
    // start be seen in the log.
    SetUrlOpenerProgram("/nonexistent/xdg-open");
    LogCapture log;
    p.settings->OpenURL("No Such Game");
    EXPECT_TRUE(log.Contains("no address for the game \"No Such Game\""));
    // A listed game with no opener installed: logged, and play goes on.
    p.settings->OpenURL(targets.begin()->first);
    EXPECT_TRUE(log.Contains("could not be started"));
    // The opener is set for the whole process, so it is put back for the tests that follow.
    SetUrlOpenerProgram("xdg-open");
}
