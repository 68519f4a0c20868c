// The message window's table, the developer panel, the rewarded-coins button and
// the level's sound switches.
#include <gtest/gtest.h>

#include "level_session_fixture.h"
#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "progress/message_manager.h"
#include "progress/settings.h"
#include "progress/simple_adv.h"
#include "progress/test_panel.h"
#include "presentation/window_manager.h"

using namespace tav;

namespace {

// Stands in for the scene: each reference the manager needs is set by hand, and the raw pointers
// let a test read what the manager wrote into the texts and buttons. The objects are made through
// rt, so use the pointers only while the fixture lives.
struct MessageWindow {
    HeadlessRuntime rt;
    MessageManager* messages = nullptr;
    Text* title = nullptr;
    Text* text = nullptr;
    WindowManager* windows = nullptr;
    std::vector<GameObject*> buttons;

    MessageWindow() {
        windows = &rt.CreateObject("Window Manager").AddComponent<WindowManager>();
        GameObject& window = rt.CreateObject("Message Window");
        title = &window.CreateChild("Title").AddComponent<Text>();
        text = &window.CreateChild("Text").AddComponent<Text>();
        messages = &window.AddComponent<MessageManager>();
        messages->title = *title;
        messages->text = *text;
        messages->windowManager = *windows;
        // Both lists are filled in the same order, so a number from Shown() is also the index of
        // that button in the manager's own list.
        for (int i = 0; i < MessageManager::kButtonCount; ++i) {
            GameObject& b = window.CreateChild("Button " + std::to_string(i));
            buttons.push_back(&b);
            messages->buttons.emplace_back(b);
        }
        // The window starts closed. That gives the later activeSelf check its meaning: the window
        // can be open only because ShowMessage opened it.
        window.SetActive(false);
        rt.ActivateTree(windows->gameObject());
        rt.ActivateTree(window);
    }
    // Collects the indices in ascending order from each button's own flag, so the result can be
    // compared directly with a sorted list such as {0, 1}.
    std::vector<int> Shown() const {
        std::vector<int> shown;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->activeSelf()) shown.push_back(static_cast<int>(i));
        return shown;
    }
};

}  // namespace

TEST(MessageManager, EveryTypeShowsItsTitleTextAndButtons) {
    struct Case {
        const char* type;
        const char* title;
        const char* textPart;
        std::vector<int> buttons;
    };
    // Each row holds the key, the exact title, a piece of the text and the full list of visible
    // buttons. The last row is a key without an entry of its own: it gets the error title, its own
    // key as the text, and button 5.
    const Case cases[] = {
        {"No Internet", "اتصال به شبکه", "<color=#FF0000>اینترنت</color> لازمه", {0, 1}},
        {"No Complete Watching Adv", "تماشاي ناقص", "ویدیو رو کامل ببينيد.", {0, 1}},
        {"Award 150 Coins", "جایزه", "<size=85>۱۵۰ سکه</size>", {2}},
        {"Award 100 Coins", "جایزه", "<size=85>۱۰۰ سکه</size>", {6}},
        {"Not Enough Coin", "کمبود سکه", "سکه به مقدار کافي نداري.", {1, 3}},
        {"TimerNoEnded", "عجله ممنوع!", "<br><br>صبر کنيد.", {4}},
        {"Add Two Movement", "جایزه", "<size=85>۲ حرکت اضافه</size>", {5}},
        {"No Internet For Leaderboard", "اتصال به شبکه", "جدول امتیازات", {5}},
        {"Nivaro", "پویش #نیوارو", "<color=#1a8e40>ایران</color>", {7}},
        {"Something Else", "خطا", "Something Else", {5}},
    };
    MessageWindow w;
    // One window serves all rows and is not closed between them, so a button left on by an earlier
    // row fails the next. After "Award 150 Coins" shows {2}, "Award 100 Coins" must show {6}
    // alone.
    for (const Case& c : cases) {
        w.messages->ShowMessage(c.type);
        EXPECT_EQ(w.title->text, c.title) << c.type;
        EXPECT_NE(w.text->text.find(c.textPart), std::string::npos) << c.type << ": " << w.text->text;
        EXPECT_EQ(w.Shown(), c.buttons) << c.type;
        EXPECT_EQ(w.messages->typeOfMessage, c.type);
        EXPECT_TRUE(w.messages->gameObject().activeSelf());
    }
}

// The store starts at 40, so one payment gives 40 + 150 = 190, while paying on both presses would
// give 340.
TEST(MessageManager, ClosingTheAwardOf150CoinsPaysItOnce) {
    MessageWindow w;
    w.rt.store().SetInt("Coins", 40);
    w.messages->ShowMessage("Award 150 Coins");
    w.messages->CloseWindow();
    w.messages->CloseWindow();  // a second press while it closes
    // Closing takes some time. The window is expected to be inactive and emptied only after this
    // run.
    w.rt.RunFor(1.0);
    EXPECT_EQ(w.rt.store().GetInt("Coins", 0), 190);
    EXPECT_FALSE(w.messages->gameObject().activeSelf());
    // Its disabling cleared the window.
    EXPECT_EQ(w.title->text, "");
    EXPECT_TRUE(w.Shown().empty());

    // Other messages pay nothing; the main page's AddCoins takes the award when given.
    w.messages->ShowMessage("Award 100 Coins");
    w.messages->CloseWindow();
    w.rt.RunFor(1.0);
    EXPECT_EQ(w.rt.store().GetInt("Coins", 0), 190);
    int added = 0;
    // With addCoins set, the amount goes to the callback instead of the store: added becomes 150
    // while the stored balance stays at 190. No time passes before the checks, so the award must
    // be handed over inside CloseWindow itself.
    w.messages->addCoins = [&](int v) { added += v; };
    w.messages->ShowMessage("Award 150 Coins");
    w.messages->CloseWindow();
    EXPECT_EQ(added, 150);
    EXPECT_EQ(w.rt.store().GetInt("Coins", 0), 190);
}

// Takes CheckTimer through its three outcomes in turn: a running timer shows a message, a finished
// one asks for a video, and a finished one with nobody to ask reports no internet.
TEST(SimpleAdv, WaitsForItsTimerOrAsksForTheVideo) {
    MessageWindow w;
    GameObject& button = w.rt.CreateObject("Free Coins");
    auto& timer = button.AddComponent<PointerTarget>();  // stands for the count-down timer
    auto& adv = button.AddComponent<SimpleAdv>();
    adv.message = *w.messages;
    // The field refers to the base Component, so any component can play the timer; what matters
    // here is whether it is enabled.
    adv.countDownTimer = Ref<Component>(&timer);
    w.rt.ActivateTree(button);
    adv.CheckTimer();
    EXPECT_EQ(w.messages->typeOfMessage, "TimerNoEnded");

    // A disabled timer component means that the wait is over. The object it sits on stays active.
    timer.SetEnabled(false);
    std::vector<int> asked;
    adv.advManager = [&](int type) { asked.push_back(type); };
    adv.CheckTimer();
    // Comparing the whole vector checks two things at once: the request was of type 0, and it was
    // made exactly once.
    EXPECT_EQ(asked, std::vector<int>{0});
    // Without an ad coordinator there is no video.
    adv.advManager = nullptr;
    adv.CheckTimer();
    // The last message was "TimerNoEnded", so this value can come only from the latest call.
    EXPECT_EQ(w.messages->typeOfMessage, "No Internet");
}

// The balances start from an empty store and build on each other, so the order of the presses
// matters to the expected numbers. Each change must reach both the store and the text without a
// frame being run in between.
TEST(TestPanel, EachButtonChangesItsBalanceWithoutALowerLimit) {
    HeadlessRuntime rt;
    GameObject& o = rt.CreateObject("Test Panel");
    auto& panel = o.AddComponent<TestPanel>();
    auto& stars = o.CreateChild("Stars").AddComponent<Text>();
    auto& coins = o.CreateChild("Coins").AddComponent<Text>();
    auto& money = o.CreateChild("Money").AddComponent<Text>();
    panel.starsInUI = stars;
    panel.CoinsOnStoreUI = coins;
    panel.paperMoneyOnStoreUI = money;
    rt.ActivateTree(o);
    panel.IncreaseStar();
    panel.IncreaseStar();
    panel.DecreaseStar();
    // Two up and one down: 0 + 1 + 1 - 1 = 1.
    EXPECT_EQ(rt.store().GetInt("Stars", 0), 1);
    // The store keeps a plain integer, while the label shows it in Persian digits.
    EXPECT_EQ(stars.text, "۱");
    panel.DecreaseCoin();
    EXPECT_EQ(rt.store().GetInt("Coins", 0), -1000);
    // The minus sign stays in front of the Persian digits, and no thousands separator is added.
    EXPECT_EQ(coins.text, "-۱۰۰۰");
    panel.IncreaseCoin();
    panel.IncreaseCoin();
    // From -1000, two presses of 1000 give 1000. A balance held at zero would have ended at 2000.
    EXPECT_EQ(rt.store().GetInt("Coins", 0), 1000);
    panel.DecreasePapermoney();
    EXPECT_EQ(rt.store().GetInt("PaperMoney", 0), -100);
    panel.IncreasePapermoney();
    // -100 + 100 = 0, and zero is written as a digit, not left blank.
    EXPECT_EQ(money.text, "۰");
    panel.DecreaseCutsceneNumber();
    // The key was never set and the read falls back to 0, so a 1 shows that the press really
    // stored a value: decreasing from an unset number ends at 1.
    EXPECT_EQ(rt.store().GetInt("NextCutsceneNumber", 0), 1);
    panel.IncreaseSpeed();
    panel.IncreaseSpeed();
    EXPECT_FLOAT_EQ(rt.time().timeScale, 3);
}

namespace {

// Puts the music source and Settings on one object and the match sound on another. No field hands
// the music to Settings, so sharing the object is what ties them together; the match sound is
// reached through the AudioSources list.
struct LevelSwitches {
    HeadlessRuntime rt;
    Settings* settings = nullptr;
    AudioSource* music = nullptr;
    AudioSource* effect = nullptr;
    Image* musicImage = nullptr;
    Image* effectsImage = nullptr;

    explicit LevelSwitches(const std::function<void(PlayerStore&)>& seed = {}) {
        // The store must be filled before the object wakes, because the starting state of the
        // switches comes from it. An empty std::function is skipped, since calling one throws.
        if (seed) seed(rt.store());
        GameObject& o = rt.CreateObject("Settings");
        o.SetActive(false);  // wakes up with its values set
        music = &o.AddComponent<AudioSource>();
        music->clip = AudioClip{"music/level", 1};
        music->loop = true;
        effect = &rt.CreateObject("Match Audio").AddComponent<AudioSource>();
        musicImage = &rt.CreateObject("Music Switch").AddComponent<Image>();
        effectsImage = &rt.CreateObject("Effects Switch").AddComponent<Image>();
        settings = &o.AddComponent<Settings>();
        settings->MusicInQuickButtons = *musicImage;
        settings->AudioEffectsInQuickButtons = *effectsImage;
        settings->MusicOn = Sprite{"ui/music_on"};
        settings->MusicOff = Sprite{"ui/music_off"};
        settings->AudioEffectsOn = Sprite{"ui/effects_on"};
        settings->AudioEffectsOff = Sprite{"ui/effects_off"};
        settings->AudioSources = {Ref<AudioSource>(effect)};
        // Must stay last: everything assigned above has to be in place when Settings wakes.
        o.SetActive(true);
    }
};

}  // namespace

// The first half starts from an empty store, where both switches count as on; the second starts
// with both keys at 0. The checks cover the stored key, the sound itself and the switch's picture,
// which must agree.
TEST(LevelSettings, SwitchesStartFromTheStoreAndWriteItBack) {
    LevelSwitches fresh;
    EXPECT_TRUE(fresh.music->isPlaying());
    EXPECT_TRUE(fresh.settings->MusicState);
    fresh.settings->SwitchAudioEffects();  // fresh store: the first press turns effects off
    // The fallback of 1 is the opposite of the expected 0, so the check cannot pass on a missing
    // key.
    EXPECT_EQ(fresh.rt.store().GetInt("AudioEffects", 1), 0);
    // The two switches silence in different ways: effects by disabling their sources, music by
    // ending its playback.
    EXPECT_FALSE(fresh.effect->enabled());
    EXPECT_EQ(fresh.effectsImage->sprite.name, "ui/effects_off");
    fresh.settings->SwitchMusic();
    EXPECT_EQ(fresh.rt.store().GetInt("Music", 1), 0);
    EXPECT_FALSE(fresh.music->isPlaying());
    fresh.settings->SwitchMusic();
    EXPECT_TRUE(fresh.music->isPlaying());
    EXPECT_EQ(fresh.musicImage->sprite.name, "ui/music_on");

    LevelSwitches off([](PlayerStore& s) {
        s.SetInt("Music", 0);
        s.SetInt("AudioEffects", 0);
    });
    // The clip is set and the object is active, so only the stored 0 keeps the music from
    // starting.
    EXPECT_FALSE(off.music->isPlaying());
    EXPECT_FALSE(off.settings->MusicState);
    EXPECT_FALSE(off.settings->AudioEffectsState);
    EXPECT_FALSE(off.effect->enabled());
    EXPECT_EQ(off.musicImage->sprite.name, "ui/music_off");
    EXPECT_EQ(off.effectsImage->sprite.name, "ui/effects_off");
    off.settings->SwitchAudioEffects();
    // The first press goes from 0 to 1, which shows that the switch toggles the state it loaded
    // and does not assume it was on.
    EXPECT_EQ(off.rt.store().GetInt("AudioEffects", 0), 1);
    EXPECT_TRUE(off.effect->enabled());
}

// The level's pause panel (the exit window the settings button opens) holds the two
// switches; pressed there, they silence the level and keep the main page's keys.
TEST(LevelSettings, TheExitWindowsSwitchesSilenceTheLevelAndTheMainPageFollows) {
    // The first function sets up the level and the second fills the store.
    level_test::LevelScene s(
        [](LevelManager& lm) {
            lm.moveNumber = 10;
            lm.Goal1Type = 1;
            lm.Goal1Number = 5;
            lm.TwoGoals = false;
        },
        [](PlayerStore& store) { store.SetInt("FinalLevel", 12); });
    // Waits up to ten seconds of game time until the board accepts play and is at rest. It is an
    // ASSERT because the taps below mean nothing on a level that has not started.
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.grid->GamePlayEnable && !s.grid->boardIsBusy; }, 10.0));
    auto* tune = s.settings->GetComponent<AudioSource>();
    ASSERT_NE(tune, nullptr);
    EXPECT_EQ(tune->clip.name, "music/level");
    EXPECT_TRUE(tune->isPlaying());

    // The test taps the scene's own buttons instead of calling Settings, so the wiring between the
    // buttons and the switches is tested as well.
    s.rt.Tap(*s.rt.Find("Canvas/Quick Buttons/Settings Bar Closed"));
    // Both references are used again after the window is closed and reopened, so they rely on it
    // being hidden and shown, not rebuilt.
    GameObject& music = *s.rt.Find("Canvas/Exit Window/Music");
    GameObject& effects = *s.rt.Find("Canvas/Exit Window/Audio Effects");
    ASSERT_TRUE(music.activeInHierarchy());
    ASSERT_TRUE(effects.activeInHierarchy());
    s.rt.Tap(music);
    s.rt.Tap(effects);
    EXPECT_EQ(s.rt.store().GetInt("Music", 1), 0);
    EXPECT_EQ(s.rt.store().GetInt("AudioEffects", 1), 0);
    EXPECT_FALSE(tune->isPlaying());
    EXPECT_EQ(music.GetComponent<Image>()->sprite.name, "ui/music_off");
    EXPECT_EQ(effects.GetComponent<Image>()->sprite.name, "ui/effects_off");
    // The match sounds switch themselves on a while after the start; they stay silent.
    s.rt.Tap(*s.rt.Find("Canvas/Exit Window/Close"));
    s.rt.RunFor(4.0);
    AudioSource* matchSound = s.rt.Find("Level/Match Audios/Match 1")->GetComponent<AudioSource>();
    // A silenced source still records the play, with "muted:" in front of the clip name. The test
    // can therefore tell a muted sound from one that was never played.
    matchSound->Play();
    // One-shot clips on the grid's own source are a second way to make a sound, and the switch
    // must silence them too.
    s.grid->Audio().PlayOneShot(AudioClip{"special-created", 0.4f});
    EXPECT_EQ(matchSound->played.back(), "muted:match-1");
    EXPECT_EQ(s.grid->Audio().played.back(), "muted:special-created");
    // Only two sources are played above; the size shows that the switch holds many more than
    // those.
    EXPECT_GT(s.settings->AudioSources.size(), 8u);

    // On again: the tune plays and the sounds are heard.
    s.rt.Tap(*s.rt.Find("Canvas/Quick Buttons/Settings Bar Closed"));
    s.rt.Tap(music);
    s.rt.Tap(effects);
    EXPECT_TRUE(tune->isPlaying());
    matchSound->Play();
    // The same source and the same call as before, now recorded without the prefix.
    EXPECT_EQ(matchSound->played.back(), "match-1");
    // Off once more, and the main page shows both switched off.
    s.rt.Tap(music);
    s.rt.Tap(effects);
    // The level's objects are not used past this point. The main page is looked up afresh by path,
    // and the two choices reach it through the store.
    ASSERT_TRUE(s.rt.LoadSceneNow("MainPage"));
    // One frame lets the new scene take up the stored values before they are read.
    s.rt.Step();
    EXPECT_EQ(s.rt.Find("Canvas/Settings Window/Panel/Music")->GetComponent<Image>()->sprite.name, "ui/music_off");
    EXPECT_EQ(s.rt.Find("Canvas/Settings Window/Panel/Audio Effects")->GetComponent<Image>()->sprite.name,
              "ui/effects_off");
    EXPECT_FALSE(s.rt.Find("Music")->GetComponent<AudioSource>()->isPlaying());
}

// On a level of one goal the exit window shows that goal alone in the middle of its one
// slot, however often it opens; with two goals both stand in their slots.
TEST(LevelSettings, TheExitWindowOfOneGoalLeavesNoEmptySlotBesideIt) {
    for (const bool twoGoals : {false, true}) {
        SCOPED_TRACE(twoGoals ? "two goals" : "one goal");
        level_test::LevelScene s(
            [twoGoals](LevelManager& lm) {
                lm.moveNumber = 10;
                lm.Goal1Type = 1;
                lm.Goal1Number = 5;
                // The second goal is filled in for both cases, so only TwoGoals can decide whether
                // it is shown.
                lm.Goal2Type = 3;
                lm.Goal2Number = 5;
                lm.TwoGoals = twoGoals;
            },
            [](PlayerStore& store) { store.SetInt("FinalLevel", 12); });
        ASSERT_TRUE(s.rt.RunUntil([&] { return s.grid->GamePlayEnable && !s.grid->boardIsBusy; }, 10.0));
        GameObject& window = *s.rt.Find("Canvas/Exit Window");
        // Both places are read before the window first opens, because opening it may move the
        // first goal. The expected middle is always worked out from these untouched values.
        const float slot1 = window.Find("Goal 1")->transform.position.x;
        const float slot2 = window.Find("Goal 2")->transform.position.x;
        // The second opening catches a shift that builds on the last one. With slots at 0 and 4
        // the goal belongs at 2; averaging again from there would put it at 3.
        for (int open = 0; open < 2; ++open) {
            s.rt.Tap(*s.rt.Find("Canvas/Quick Buttons/Settings Bar Closed"));
            s.rt.RunFor(0.5);
            ASSERT_TRUE(window.activeInHierarchy());
            EXPECT_EQ(window.GetComponent<Image>()->sprite.name, twoGoals ? "ui/exit_window" : "ui/exit_window_single");
            EXPECT_TRUE(window.Find("Goal 1")->activeSelf());
            EXPECT_EQ(window.Find("Goal 2")->activeSelf(), twoGoals);
            EXPECT_FLOAT_EQ(window.Find("Goal 1")->transform.position.x, twoGoals ? slot1 : (slot1 + slot2) / 2);
            s.rt.Tap(*s.rt.Find("Canvas/Exit Window/Close"));
            s.rt.RunFor(1.0);
        }
    }
}
