// The main page: the back key asks whether to leave the game, the play button
// starts the next level, the balances and lives show what the store holds, and
// the settings window's switches follow the store.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/open_url.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "presentation/pan_zoom.h"
#include "presentation/ui_kit.h"
#include "progress/lives_manager.h"
#include "progress/main_page_settings.h"
#include "progress/message_manager.h"
#include "scenes/scenes.h"
#include "temp_dir.h"

using namespace tav;

namespace {

// The press lasts for exactly one Step(): BeginFrame() starts a new input frame afterwards.
// Without it a later Step() or RunFor() could take the same press again and close the window that
// it had just opened.
void PressBack(HeadlessRuntime& rt) {
    rt.input().backPressedThisFrame = true;
    rt.Step();
    rt.input().BeginFrame();
}

// Looks at activeInHierarchy, so an object under a hidden parent counts as hidden even if it is
// switched on itself. A missing object also gives false.
bool Showing(HeadlessRuntime& rt, const char* path) {
    GameObject* o = rt.Find(path);
    return o && o->activeInHierarchy();
}

// Returns a reference into the live Text, so compare it at once and do not keep it over a step or
// a scene load. The text for a missing label is static because a reference to a local string would
// dangle; it matches no expected label, so a wrong path fails the comparison with a readable
// message instead of crashing.
const std::string& TextAt(HeadlessRuntime& rt, const char* path) {
    static const std::string none = "(no label)";
    GameObject* o = rt.Find(path);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : none;
}

// A loaded main page for one test. The store is filled before the scene loads, because the page
// takes its level, lives and switches from it. The test's own seed runs after the cutscene number
// is set, so a test may override that number too. The constructor ends with one frame, so tests
// look at a page that has already run once.
struct MainPage {
    HeadlessRuntime rt;
    explicit MainPage(const std::function<void(PlayerStore&)>& seed = {}) {
        rt.store().SetInt("NextCutsceneNumber", 2);  // the story's opening cutscenes seen: none is due
        if (seed) seed(rt.store());
        // Each page of a test starts from its own balances, not those of an earlier test.
        MainPageSettings::ForgetShownBalances();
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

    // The second way out of the window: its own button closes it and leaves both the game and the
    // scene as they were.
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

// Labels are written in Persian digits without separators, so 1500 reads ۱۵۰۰. Three lives are
// fewer than the full five, which is why the timer shows and the "complete" sign does not.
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
    // Nothing was stored for FinalLevel, and the page then offers level 1.
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Play/Label"), "مرحله ۱");
    rt.Tap(*rt.Find("Canvas/Generals/Play"));
    rt.RunFor(0.5);
    // The page's play button only opens the start window; the level loads from the play button
    // inside that window.
    rt.Tap(*rt.Find("Canvas/Intro Window/Panel/Play"));
    ASSERT_TRUE(rt.RunUntil([&] { return rt.sceneName() == "Match3"; }, 5.0));
}

// The lives are checked before the start window: with none left the same button leads to the
// refill window, and no level loads.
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
    // The music source is an object of its own outside the window. Each press has to change three
    // things together: the stored switch, the button's picture and the playing source.
    auto* musicSource = rt.Find("Music")->GetComponent<AudioSource>();
    EXPECT_TRUE(musicSource->isPlaying());
    rt.Tap(music);
    // The default given to GetInt is the opposite of the expected value, here 1 against 0, so a
    // key that was never written cannot pass the check. The reads below do the same.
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

// The switch is stored before the page loads, so this covers the page's start and not a press:
// both the source and the button's picture must follow the store from the beginning.
TEST(MainPage, MusicStaysSilentWhenSwitchedOff) {
    MainPage page([](PlayerStore& s) { s.SetInt("Music", 0); });
    EXPECT_FALSE(page.rt.Find("Music")->GetComponent<AudioSource>()->isPlaying());
    EXPECT_EQ(page.rt.Find("Canvas/Settings Window/Panel/Music")->GetComponent<Image>()->sprite.name,
              "ui/music_off");
}

// Uses a bare runtime and not the MainPage helper, which would load the main page directly and
// pass over the intro. Two frames are enough for the intro to hand over, and the start is counted
// once in the store.
TEST(MainPage, TheFirstSceneIsTheIntroWhichLoadsTheMainPage) {
    HeadlessRuntime rt;
    RegisterGameScenes(rt);
    EXPECT_STREQ(FirstScene(rt), "Intro");
    ASSERT_TRUE(rt.LoadSceneNow("Intro"));
    rt.Frames(2);
    EXPECT_EQ(rt.sceneName(), "MainPage");
    EXPECT_EQ(rt.store().GetInt("NumberOfEnteries", 0), 1);
}

// ---- The page's parts wired together ---------------------------------------------------

TEST(MainPage, PlayOpensTheStartWindowWhoseBoosterChoiceAndPlayStartTheLevelOnce) {
    MainPage page([](PlayerStore& s) {
        s.SetInt("FinalLevel", 3);
        s.SetInt("PreGameBooster1", 2);
    });
    HeadlessRuntime& rt = page.rt;
    int loads = 0;
    // Registered after the game's own scenes under the same name, this small scene takes the place
    // of the real level, so that its loads can be counted. The counter is captured by reference
    // and has to outlive the frames run below.
    rt.RegisterScene("Match3", [&loads](Runtime& r) {
        ++loads;
        r.CreateObject("Board");
    });
    rt.Tap(*rt.Find("Canvas/Generals/Play"));
    rt.RunFor(0.5);
    ASSERT_TRUE(Showing(rt, "Canvas/Intro Window"));
    EXPECT_FALSE(Showing(rt, "Canvas/Generals"));
    EXPECT_EQ(TextAt(rt, "Canvas/Intro Window/Panel/Level Number"), "مرحله ۳");
    // Only the booster the player owns is offered, with its count.
    EXPECT_TRUE(Showing(rt, "Canvas/Intro Window/Panel/Boosters/Booster 1"));
    EXPECT_FALSE(Showing(rt, "Canvas/Intro Window/Panel/Boosters/Booster 2"));
    EXPECT_EQ(TextAt(rt, "Canvas/Intro Window/Panel/Boosters/Booster 1/Badge/Count"), "۲");
    rt.Tap(*rt.Find("Canvas/Intro Window/Panel/Boosters/Booster 1"));
    // The choice is written to the store at the tap, before the level starts.
    EXPECT_EQ(rt.store().GetInt("UsePreGameBooster1", 0), 1);
    EXPECT_TRUE(Showing(rt, "Canvas/Intro Window/Panel/Boosters/Booster 1/Selected"));
    GameObject& play = *rt.Find("Canvas/Intro Window/Panel/Play");
    // Two taps with no wait between them, as from an impatient player. The second must not start
    // another load.
    rt.Tap(play);
    rt.Tap(play);
    ASSERT_TRUE(rt.RunUntil([&] { return rt.sceneName() == "Match3"; }, 5.0));
    // Runs on after the level has appeared, so that a late second load would still be counted.
    rt.RunFor(1.0);
    EXPECT_EQ(loads, 1);
}

// Opening the start window hides the page's interface and stops the camera control. Closing it has
// to undo both, or the player is left on a page that does not respond.
TEST(MainPage, TheStartWindowsCloseButtonBringsThePageBack) {
    MainPage page;
    HeadlessRuntime& rt = page.rt;
    rt.Tap(*rt.Find("Canvas/Generals/Play"));
    rt.RunFor(0.5);
    ASSERT_TRUE(Showing(rt, "Canvas/Intro Window"));
    rt.Tap(*rt.Find("Canvas/Intro Window/Panel/Close"));
    rt.RunFor(2.0);
    EXPECT_FALSE(Showing(rt, "Canvas/Intro Window"));
    EXPECT_TRUE(Showing(rt, "Canvas/Generals"));
    EXPECT_TRUE(rt.Find("Main Camera")->GetComponent<PanZoom>()->enabled());
}

TEST(MainPage, EveryLevelWonShowsTheNoLevelNotice) {
    // At 141 there is no level left to play, so the play button shows the notice in place of the
    // start window.
    MainPage page([](PlayerStore& s) { s.SetInt("FinalLevel", 141); });
    HeadlessRuntime& rt = page.rt;
    rt.Tap(*rt.Find("Canvas/Generals/Play"));
    rt.RunFor(0.5);
    EXPECT_TRUE(Showing(rt, "Canvas/No Level"));
    EXPECT_FALSE(Showing(rt, "Canvas/Intro Window"));
    rt.Tap(*rt.Find("Canvas/No Level/Panel/OK"));
    rt.RunFor(1.0);
    EXPECT_FALSE(Showing(rt, "Canvas/No Level"));
}

// Lives come back one per 30 minutes. Of the 45 minutes gone, 30 give one life, 3 + 1 = 4, and the
// other 15 leave 30 - 15 = 15 minutes on the timer, written ۱۵:۰. The refill then fills the lives
// to 5 and takes 900 - 900 = 0 coins. The clock is set before the page is built so that these
// numbers come out the same on every run.
TEST(MainPage, MissingLivesCountDownOnThePageAndARefillBuysThemForExactly900Coins) {
    SetLocalNow(1798160523);  // 2026-12-25 01:02:03
    MainPage page([](PlayerStore& s) {
        s.SetInt("currentLives", 3);
        s.SetInt("Coins", 900);
        // The period started 45 minutes ago: one life is back, the next in 15 minutes.
        s.SetString("FirstNeedTimeForLive", LocalMomentToTicksText(LocalNow() - 45 * 60));
    });
    HeadlessRuntime& rt = page.rt;
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Lives/Count"), "۴");
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Lives/Timer And Add Lives/Timer"), "۱۵:۰");
    EXPECT_FALSE(Showing(rt, "Canvas/Generals/Lives/Lives Is Complete"));
    rt.Tap(*rt.Find("Canvas/Generals/Lives/Timer And Add Lives"));
    rt.RunFor(0.5);
    ASSERT_TRUE(Showing(rt, "Canvas/Refill Window"));
    EXPECT_EQ(TextAt(rt, "Canvas/Refill Window/Panel/Lives"), "۴");
    rt.Tap(*rt.Find("Canvas/Refill Window/Panel/Refill"));
    rt.RunFor(1.0);
    // The defaults 0 and -1 differ from the expected 5 and 0, so missing keys would fail here.
    EXPECT_EQ(rt.store().GetInt("currentLives", 0), 5);
    EXPECT_EQ(rt.store().GetInt("Coins", -1), 0);
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Top Bar/Coins/Label"), "۰");
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Lives/Count"), "۵");
    EXPECT_FALSE(Showing(rt, "Canvas/Refill Window"));
    // The set time belongs to the whole process and not to this page, so it has to be taken back
    // for the tests that run afterwards.
    UseRealClock();
}

TEST(MainPage, BalancesCountUpFromTheOnesShownBefore) {
    MainPage first([](PlayerStore& s) { s.SetInt("Coins", 100); });
    HeadlessRuntime& rt = first.rt;
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Top Bar/Coins/Label"), "۱۰۰");
    // A level won meanwhile: the page comes back with more coins and stars.
    rt.store().SetInt("Coins", 180);
    rt.store().SetInt("Stars", 2);
    // Loads the scene again in the same runtime. A second MainPage would call
    // ForgetShownBalances() and lose the 100 that the count is to start from.
    ASSERT_TRUE(rt.LoadSceneNow("MainPage"));
    rt.Step();
    // After one frame the label must still be on its way from 100 to 180; four seconds later it
    // has arrived.
    EXPECT_NE(TextAt(rt, "Canvas/Generals/Top Bar/Coins/Label"), "۱۸۰");
    rt.RunFor(4.0);
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Top Bar/Coins/Label"), "۱۸۰");
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Top Bar/Stars/Label"), "۲");
}

TEST(MainPage, FeatureButtonsComeWithTheLevel) {
    // Levels 9 and 10 stand on both sides of the point where the video button appears. The lucky
    // spin is still missing at 10 and is there at 16.
    const struct {
        int level;
        bool adv, spin;
    } cases[] = {{1, false, false}, {9, false, false}, {10, true, false}, {16, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // A new page for each case, since the level is seeded before the page loads.
        MainPage page([&](PlayerStore& s) { s.SetInt("FinalLevel", c.level); });
        EXPECT_EQ(Showing(page.rt, "Canvas/Generals/Features/Adv"), c.adv);
        EXPECT_EQ(Showing(page.rt, "Canvas/Generals/Features/Lucky Spin"), c.spin);
    }
}

TEST(MainPage, TheProfileWindowKeepsTheTypedName) {
    MainPage page([](PlayerStore& s) { s.SetString("PlayerName", "سارا"); });
    HeadlessRuntime& rt = page.rt;
    rt.Tap(*rt.Find("Canvas/Generals/Profile"));
    rt.RunFor(0.5);
    ASSERT_TRUE(Showing(rt, "Canvas/Profile Window"));
    auto* box = rt.Find("Canvas/Profile Window/Panel/Name")->GetComponent<ui::TextInput>();
    EXPECT_EQ(box->text(), "سارا");
    // Typed beyond the box's 30 characters: the rest is left out.
    box->SetText("مریم" + std::string(40, 'a'));
    rt.Tap(*rt.Find("Canvas/Profile Window/Panel/Save"));
    // The limit counts letters, not bytes: the name has 4 letters, so 30 - 4 = 26 of the 40 added
    // ones remain. In UTF-8 those 4 letters take 8 bytes, so a limit in bytes would keep fewer and
    // could cut a letter in two.
    EXPECT_EQ(rt.store().GetString("PlayerName"), "مریم" + std::string(26, 'a'));
    rt.RunFor(1.0);
    EXPECT_FALSE(Showing(rt, "Canvas/Profile Window"));
}

TEST(MainPage, TheAwardOf150CoinsReachesTheTopBarOnce) {
    MainPage page([](PlayerStore& s) { s.SetInt("Coins", 10); });
    HeadlessRuntime& rt = page.rt;
    auto* messages = rt.Find("Canvas/Message Window")->GetComponent<MessageManager>();
    messages->ShowMessage("Award 150 Coins");
    rt.RunFor(0.5);
    GameObject& ok = *rt.Find("Canvas/Message Window/Panel/Button 2");
    rt.Tap(ok);
    // The second tap comes before the window has had time to close. The award must be paid once:
    // 10 + 150 = 160, not 310.
    rt.Tap(ok);
    EXPECT_EQ(rt.store().GetInt("Coins", 0), 160);
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Top Bar/Coins/Label"), "۱۶۰");
}

TEST(MainPage, ThePageShownAgainKeepsABalanceChangedMeanwhile) {
    MainPage page([](PlayerStore& s) { s.SetInt("Coins", 100); });
    HeadlessRuntime& rt = page.rt;
    rt.RunFor(1.0);
    // Another window pays and writes the balance while the page's interface is hidden.
    GameObject& generals = *rt.Find("Canvas/Generals");
    // Hiding and showing the interface runs the page's code for being shown again. It must neither
    // count from the old 100 nor put it back over the 40 that was written meanwhile; the second
    // that follows gives a wrong count time to show.
    generals.SetActive(false);
    rt.store().SetInt("Coins", 40);
    rt.Find("Canvas/Generals/Top Bar/Coins/Label")->GetComponent<Text>()->SetText("۴۰");
    generals.SetActive(true);
    rt.RunFor(1.0);
    EXPECT_EQ(TextAt(rt, "Canvas/Generals/Top Bar/Coins/Label"), "۴۰");
}

TEST(MainPage, TheMessageWindowsButtonsLeadWhereTheirMessagesSay) {
    // "Not Enough Coin": "buy coins" closes the message and opens the store on the coin packs.
    {
        // Each half has a page of its own, so the store window opened here does not cover the
        // second half.
        MainPage page;
        HeadlessRuntime& rt = page.rt;
        rt.Find("Canvas/Message Window")->GetComponent<MessageManager>()->ShowMessage("Not Enough Coin");
        rt.RunFor(0.5);
        rt.Tap(*rt.Find("Canvas/Message Window/Panel/Button 3"));
        rt.RunFor(1.0);
        EXPECT_FALSE(Showing(rt, "Canvas/Message Window"));
        EXPECT_TRUE(Showing(rt, "Canvas/Shop/Store/Coins Complete"));
        EXPECT_FALSE(Showing(rt, "Canvas/Generals"));
    }
    // "No Internet" from the free-coins video: "again" asks for the video once more; still
    // without a network, the same window says so again instead of going away.
    {
        // The video button is there only from level 10, hence the seed.
        MainPage page([](PlayerStore& s) { s.SetInt("FinalLevel", 10); });
        HeadlessRuntime& rt = page.rt;
        rt.Tap(*rt.Find("Canvas/Generals/Features/Adv"));
        rt.RunFor(0.5);
        ASSERT_TRUE(Showing(rt, "Canvas/Message Window/Panel/Button 0"));
        rt.Tap(*rt.Find("Canvas/Message Window/Panel/Button 0"));
        // Long enough for the window to close and come back, so the checks below see the second
        // message and not the remains of the first.
        rt.RunFor(2.0);
        EXPECT_TRUE(Showing(rt, "Canvas/Message Window"));
        EXPECT_EQ(TextAt(rt, "Canvas/Message Window/Panel/Title"), "اتصال به شبکه");
        EXPECT_TRUE(Showing(rt, "Canvas/Message Window/Panel/Button 1"));
        // The other button gives up: it closes the message and does not ask for the video again.
        rt.Tap(*rt.Find("Canvas/Message Window/Panel/Button 1"));
        rt.RunFor(1.0);
        EXPECT_FALSE(Showing(rt, "Canvas/Message Window"));
    }
}

namespace {

// PATH as the test sets it, and back as it was at the end.
class PathGuard {
public:
    // getenv gives null for a variable that is not set, and a std::string must not be built from
    // null, so that case is kept as an empty text.
    PathGuard() : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {}
    // Both settings hold for the whole process. Restoring them in the destructor also covers a
    // test that an ASSERT leaves early. The tests declare the guard after their TempDir, so PATH
    // stops naming that directory before the directory object is destroyed.
    ~PathGuard() {
        setenv("PATH", old_.c_str(), 1);
        SetUrlOpenerProgram("xdg-open");
    }
    void Set(const std::string& path) const { setenv("PATH", path.c_str(), 1); }
    const std::string& old() const { return old_; }

private:
    std::string old_;
};

// The lines of a file once it has at least `count` of them (the opener runs beside the game).
std::vector<std::string> LinesOnce(const std::string& path, size_t count) {
    std::vector<std::string> lines;
    // At most 500 tries 10 ms apart, about five seconds. When the time is up it returns the lines
    // found so far and does not fail by itself, so the caller has to compare the count.
    for (int i = 0; i < 500; ++i) {
        // Each try reads the file again from its beginning; without clearing, lines from earlier
        // tries would be counted twice.
        lines.clear();
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (lines.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
}

}  // namespace

// The rating window's comment page, the update window's store page and the other games'
// pages go to the desktop's opener found on PATH, each address one argument; only the
// addresses of the content's list are opened, and a missing opener is only logged.
TEST(MainPage, TheLinksReachTheDesktopsOpenerOnlyFromTheContentsList) {
    TempDir dir;
    const std::string calls = dir.File("calls.txt");
    {
        std::ofstream script(dir.File("xdg-open"));
        // A small shell script plays the desktop's opener. It adds a line with the number of its
        // arguments and the first of them, so "1|" before an address shows that the address
        // arrived whole, as one argument.
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << calls << "'\n";
    }
    // The search along PATH passes over files that may not be executed, so the script needs this
    // mode.
    chmod(dir.File("xdg-open").c_str(), 0755);
    PathGuard path;
    // The script's directory goes in front, so it is found before an opener installed on the
    // machine.
    path.Set(dir.path() + ":" + path.old());
    SetUrlOpenerProgram("xdg-open");

    MainPage page([](PlayerStore& s) { s.SetInt("FinalLevel", 20); });
    HeadlessRuntime& rt = page.rt;
    rt.Tap(*rt.Find("Canvas/Generals/Rating Button"));
    rt.RunFor(0.5);
    rt.Tap(*rt.Find("Canvas/Rating Window/Background/Stars/Star 4"));
    rt.Tap(*rt.Find("Canvas/Rating Window/Background/Submit"));
    // Each press waits for one line more than the press before it, so the last line belongs to
    // this press and not to an earlier one.
    EXPECT_EQ(LinesOnce(calls, 1).back(), "1|myket://comment?id=ir.tavorin.game");
    // The test shows this window itself, as only its download button matters here.
    rt.Find("Canvas/Update Window")->SetActive(true);
    rt.Tap(*rt.Find("Canvas/Update Window/Background/Download"));
    EXPECT_EQ(LinesOnce(calls, 2).back(), "1|https://myket.ir/app/ir.tavorin.game");
    // OpenURL takes a name from the content's list, not an address; the address comes from the
    // list.
    rt.Find("Canvas")->GetComponent<MainPageSettings>()->OpenURL("Tavorin");
    EXPECT_EQ(LinesOnce(calls, 3).back(), "1|https://tavorin.example.org/");

    LogCapture log;
    // This address begins with the same characters as a listed one but goes on to another host. A
    // comparison of beginnings would let it through; only a match of the whole address refuses it.
    EXPECT_FALSE(MainPageSettings::OpenListedAddress("https://tavorin.example.org.evil/"));
    EXPECT_TRUE(log.Contains("not one of the addresses"));
    // No opener on PATH: the press is logged and the page plays on.
    path.Set(dir.File("nothing-here"));
    rt.RunFor(1.0);
    rt.Tap(*rt.Find("Canvas/Generals/Rating Button"));
    rt.RunFor(0.5);
    rt.Tap(*rt.Find("Canvas/Rating Window/Background/Stars/Star 5"));
    rt.Tap(*rt.Find("Canvas/Rating Window/Background/Submit"));
    EXPECT_TRUE(log.Contains("could not be started"));
    rt.RunFor(1.0);
    EXPECT_TRUE(Showing(rt, "Canvas/Generals"));
    // Still three lines: neither the refused address nor the press without an opener reached the
    // script.
    EXPECT_EQ(LinesOnce(calls, 3).size(), 3u);
}

// The page's buttons of the maker's other games and of the game's channel hand their
// addresses from the content's list to the desktop's opener, one argument each.
TEST(MainPage, TheOtherGamesAndChannelButtonsOpenTheirListedAddresses) {
    TempDir dir;
    const std::string calls = dir.File("calls.txt");
    {
        std::ofstream script(dir.File("xdg-open"));
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << calls << "'\n";
    }
    chmod(dir.File("xdg-open").c_str(), 0755);
    PathGuard path;
    path.Set(dir.path() + ":" + path.old());
    SetUrlOpenerProgram("xdg-open");

    MainPage page;  // a new player: the buttons are there from the first level
    HeadlessRuntime& rt = page.rt;
    const struct {
        const char* button;
        const char* name;
        const char* address;
    } cases[] = {
        {"Canvas/Generals/Links/Other Games", "Other Games", "https://tavorin.example.org/games"},
        {"Canvas/Generals/Links/Channel", "Channel", "https://tavorin.example.org/channel"},
    };
    // Grows by one with each button, so the wait is for this button's own line: one line after the
    // first press, two after the second.
    size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(Showing(rt, c.button));
        EXPECT_EQ(MainPageSettings::CrossPromotionTargets()[c.name], c.address);
        rt.Tap(*rt.Find(c.button));
        const auto lines = LinesOnce(calls, ++count);
        // LinesOnce may come back with fewer lines when its time runs out. Stopping here keeps
        // back() from being called on an empty list.
        ASSERT_EQ(lines.size(), count);
        EXPECT_EQ(lines.back(), std::string("1|") + c.address);
    }

    // Without an opener the press is logged and the page plays on.
    LogCapture log;
    // Replaces PATH completely with a place that was never created, so that an opener installed on
    // the machine is not found either.
    path.Set(dir.File("nothing-here"));
    rt.Tap(*rt.Find("Canvas/Generals/Links/Channel"));
    EXPECT_TRUE(log.Contains("could not be started"));
    rt.RunFor(0.5);
    EXPECT_TRUE(Showing(rt, "Canvas/Generals"));
    EXPECT_EQ(rt.sceneName(), "MainPage");
    // The failed press added no line, so the file still holds one for each button pressed before.
    EXPECT_EQ(LinesOnce(calls, count).size(), count);
}

// A level of one goal shows its goal alone in the middle of the level-start window, on
// the window's picture with one slot; the next level of two goals has both slots again.
TEST(MainPage, TheStartWindowOfOneGoalLeavesNoEmptySlotBesideIt) {
    MainPage page([](PlayerStore& s) { s.SetInt("FinalLevel", 1); });
    HeadlessRuntime& rt = page.rt;
    const struct {
        int level;
        const char* picture;
        bool secondGoal;
    } cases[] = {{1, "ui/exit_window_single", false}, {20, "ui/exit_window", true}, {4, "ui/exit_window_single", false}};
    // Both positions are read before the window is opened for the first time, since a level of one
    // goal moves the first slot.
    const float twoGoalsX = rt.Find("Canvas/Intro Window/Panel/Goal 1")->transform.position.x;
    const float secondX = rt.Find("Canvas/Intro Window/Panel/Goal 2")->transform.position.x;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // The same page serves all cases, so the window has to read the level from the store each
        // time it opens.
        rt.store().SetInt("FinalLevel", c.level);
        rt.Tap(*rt.Find("Canvas/Generals/Play"));
        rt.RunFor(1.0);
        ASSERT_TRUE(Showing(rt, "Canvas/Intro Window"));
        EXPECT_EQ(rt.Find("Canvas/Intro Window/Panel")->GetComponent<Image>()->sprite.name, c.picture);
        EXPECT_TRUE(Showing(rt, "Canvas/Intro Window/Panel/Goal 1"));
        EXPECT_EQ(Showing(rt, "Canvas/Intro Window/Panel/Goal 2"), c.secondGoal);
        // A lone goal stands halfway between the two slots: with slots at 100 and 300 it would be
        // at 200. With two goals the first must be back at its own place.
        EXPECT_FLOAT_EQ(rt.Find("Canvas/Intro Window/Panel/Goal 1")->transform.position.x,
                        c.secondGoal ? twoGoalsX : (twoGoalsX + secondX) / 2);
        // The play button is hidden while the window is open, so the window has to be gone before
        // the next case can tap it.
        rt.Tap(*rt.Find("Canvas/Intro Window/Panel/Close"));
        rt.RunFor(2.0);
        ASSERT_FALSE(Showing(rt, "Canvas/Intro Window"));
    }
}
