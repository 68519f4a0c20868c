// The main page: the back key asks whether to leave the game, the play button
// starts the next level, the balances and lives show what the store holds, and
// the settings window's switches follow the store.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "presentation/pan_zoom.h"
#include "scenes/scenes.h"

using namespace tav;

namespace {

void PressBack(HeadlessRuntime& rt) {
    rt.input().backPressedThisFrame = true;
    rt.Step();
    rt.input().BeginFrame();
}

bool Showing(HeadlessRuntime& rt, const char* path) {
    GameObject* o = rt.Find(path);
    return o && o->activeInHierarchy();
}

const std::string& TextAt(HeadlessRuntime& rt, const char* path) {
    static const std::string none = "(no label)";
    GameObject* o = rt.Find(path);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : none;
}

struct MainPage {
    HeadlessRuntime rt;
    explicit MainPage(const std::function<void(PlayerStore&)>& seed = {}) {
        if (seed) seed(rt.store());
        RegisterGameScenes(rt);
        EXPECT_TRUE(rt.LoadSceneNow("MainPage"));
        rt.Step();
    }
};

}  // namespace

TEST(MainPage, BackKeyOpensAndClosesTheExitWindow) {
    MainPage page;
    HeadlessRuntime& rt = page.rt;
    EXPECT_FALSE(Showing(rt, "Canvas/Exit Window"));
    PressBack(rt);
    EXPECT_TRUE(Showing(rt, "Canvas/Exit Window"));
    rt.Step();
    EXPECT_TRUE(Showing(rt, "Canvas/Exit Window"));
    PressBack(rt);
    rt.RunFor(1.0);  // its closing clip
    EXPECT_FALSE(Showing(rt, "Canvas/Exit Window"));

    PressBack(rt);
    rt.Tap(*rt.Find("Canvas/Exit Window/Panel/Stay"));
    rt.RunFor(1.0);
    EXPECT_FALSE(Showing(rt, "Canvas/Exit Window"));
    EXPECT_FALSE(rt.quitRequested());
    EXPECT_EQ(rt.sceneName(), "MainPage");
}

TEST(MainPage, ExitWindowsQuitButtonEndsTheGame) {
    MainPage page;
    PressBack(page.rt);
    page.rt.Tap(*page.rt.Find("Canvas/Exit Window/Panel/Quit"));
    EXPECT_TRUE(page.rt.quitRequested());
}

TEST(MainPage, ShowsTheLevelBalancesAndLivesOfTheStore) {
    MainPage page([](PlayerStore& s) {
        s.SetInt("FinalLevel", 12);
        s.SetInt("Coins", 1500);
        s.SetInt("Stars", 7);
        s.SetInt("PaperMoney", 300);
        s.SetInt("currentLives", 3);
    });
    HeadlessRuntime& rt = page.rt;
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Top Bar/Level/Level Number"), "۱۲");
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Top Bar/Coins/Label"), "۱۵۰۰");
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Top Bar/Stars/Label"), "۷");
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Top Bar/Paper Money/Label"), "۳۰۰");
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Lives/Count"), "۳");
    EXPECT_TRUE(Showing(rt, "Canvas/Generals/Lives/Timer And Add Lives"));
    EXPECT_FALSE(Showing(rt, "Canvas/Generals/Lives/Lives Is Complete"));
}

TEST(MainPage, PlayButtonStartsTheNextLevel) {
    MainPage page;
    HeadlessRuntime& rt = page.rt;
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Play/Label"), "مرحله ۱");
    rt.Tap(*rt.Find("Canvas/Generals/Play"));
    ASSERT_TRUE(rt.RunUntil([&] { return rt.sceneName() == "Match3"; }, 5.0));
}

TEST(MainPage, WithoutLivesThePlayButtonOpensTheRefillWindow) {
    MainPage page([](PlayerStore& s) { s.SetInt("currentLives", 0); });
    HeadlessRuntime& rt = page.rt;
    rt.Tap(*rt.Find("Canvas/Generals/Play"));
    rt.RunFor(1.0);
    EXPECT_TRUE(Showing(rt, "Canvas/Refill Window"));
    EXPECT_EQ(rt.sceneName(), "MainPage");
}

TEST(MainPage, SettingsSwitchesFlipTheStoredSwitchesAndTheirPictures) {
    MainPage page;
    HeadlessRuntime& rt = page.rt;
    rt.Tap(*rt.Find("Canvas/Generals/Settings"));
    ASSERT_TRUE(Showing(rt, "Canvas/Settings Window"));
    // A window stops the camera control; closing it gives it back.
    auto* camera = rt.Find("Main Camera")->GetComponent<PanZoom>();
    EXPECT_FALSE(camera->enabled());

    GameObject& music = *rt.Find("Canvas/Settings Window/Panel/Music");
    auto* musicSource = rt.Find("Music")->GetComponent<AudioSource>();
    EXPECT_TRUE(musicSource->isPlaying());
    rt.Tap(music);
    EXPECT_EQ(rt.store().GetInt("Music", 1), 0);
    EXPECT_EQ(music.GetComponent<Image>()->sprite.name, "ui/music_off");
    EXPECT_FALSE(musicSource->isPlaying());
    rt.Tap(music);
    EXPECT_EQ(rt.store().GetInt("Music", 0), 1);
    EXPECT_EQ(music.GetComponent<Image>()->sprite.name, "ui/music_on");
    EXPECT_TRUE(musicSource->isPlaying());

    // A fresh store has effects on: the first press turns them off.
    GameObject& effects = *rt.Find("Canvas/Settings Window/Panel/Audio Effects");
    rt.Tap(effects);
    EXPECT_TRUE(rt.store().HasKey("AudioEffects"));
    EXPECT_EQ(rt.store().GetInt("AudioEffects", 1), 0);
    EXPECT_EQ(effects.GetComponent<Image>()->sprite.name, "ui/effects_off");

    rt.Tap(*rt.Find("Canvas/Settings Window/Panel/Close"));
    rt.RunFor(1.0);
    EXPECT_FALSE(Showing(rt, "Canvas/Settings Window"));
    EXPECT_TRUE(camera->enabled());
}

TEST(MainPage, MusicStaysSilentWhenSwitchedOff) {
    MainPage page([](PlayerStore& s) { s.SetInt("Music", 0); });
    EXPECT_FALSE(page.rt.Find("Music")->GetComponent<AudioSource>()->isPlaying());
    EXPECT_EQ(page.rt.Find("Canvas/Settings Window/Panel/Music")->GetComponent<Image>()->sprite.name,
              "ui/music_off");
}

TEST(MainPage, TheFirstSceneIsTheIntroWhichLoadsTheMainPage) {
    HeadlessRuntime rt;
    RegisterGameScenes(rt);
    EXPECT_STREQ(FirstScene(rt), "Intro");
    ASSERT_TRUE(rt.LoadSceneNow("Intro"));
    rt.Frames(2);
    EXPECT_EQ(rt.sceneName(), "MainPage");
    EXPECT_EQ(rt.store().GetInt("NumberOfEnteries", 0), 1);
}
