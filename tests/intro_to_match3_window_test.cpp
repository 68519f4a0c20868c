// The level-start window of the main page: goals and theme of the next level,
// the pre-game booster choice, the extra-moves video, and starting the level.
#include <gtest/gtest.h>

#include <regex>

#include "ads/adv_manager.h"
#include "level/intro_to_match3_window.h"
#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "presentation/ui_layout.h"
#include "progress/player_keys.h"
#include "scenes/intro_window_tutorials.h"

using namespace tav;

namespace {

// Level 12: two goals (20 of goal type 1, 7 of type 10), difficulty 2. Level 13:
// one goal, no difficulty field. Level 14 has no line.
const char* kTable =
    "12,25,True,1,20,10,7,7,7,0,0,0,2,5,0,1,2,3,4,0\n"
    "13,30,False,3,40,0,0,6,6,0,0\n";

// A small main page built by hand around one IntroToMatch3Window, with pointers to the parts the
// tests look at. The runtime passed in creates the objects, so it must outlive this struct. The
// message callback holds this, so a StartWindow must stay where it was built and not be copied.
struct StartWindow {
    GameObject *page, *generalUI, *window, *refill, *noLevel, *taskWindow, *videoButton;
    GameObject* boosters[3];
    Text* boosterCounts[3];
    IntroToMatch3Window* intro;
    Camera* camera;
    Animator *curtain, *curtainFull;
    Image *goal1, *goal2, *windowImage, *closeImage;
    Text *goal1Count, *goal2Count, *levelTitle, *levelNumber;
    Button* play;
    AdvManager* adv;
    std::vector<std::string> messages;

    explicit StartWindow(HeadlessRuntime& rt) {
        rt.RegisterScene("Match3", [](Runtime& r) { r.CreateObject("Board"); });
        page = &rt.CreateObject("Main Page");
        camera = &page->CreateChild("Main Camera").AddComponent<Camera>();
        generalUI = &page->CreateChild("General UI");
        refill = &page->CreateChild("Refill Lives");
        // The refill window, the no-level notice, the full curtain and the intro window start
        // switched off, so finding one on later means the code under test did it.
        refill->SetActive(false);
        noLevel = &page->CreateChild("No Level");
        noLevel->SetActive(false);
        taskWindow = &page->CreateChild("Task Window");
        curtain = &page->CreateChild("Half Curtain").AddComponent<Animator>();
        GameObject& full = page->CreateChild("Full Curtain");
        curtainFull = &full.AddComponent<Animator>();
        full.AddComponent<AudioSource>().clip = AudioClip{"curtain"};
        full.SetActive(false);
        adv = &page->CreateChild("Adv Manager").AddComponent<AdvManager>();
        // Messages are recorded here instead of shown, so a test can compare the exact list.
        adv->showMessage = [this](const std::string& type) { messages.push_back(type); };

        window = &page->CreateChild("Intro Window");
        window->SetActive(false);
        window->AddComponent<AudioSource>();
        window->AddComponent<Animator>();
        windowImage = &window->AddComponent<Image>();
        closeImage = &window->CreateChild("Close").AddComponent<Image>();
        levelTitle = &window->CreateChild("Level").AddComponent<Text>();
        levelNumber = &window->CreateChild("Level Number").AddComponent<Text>();
        // The text starts with a colour tag on purpose: the opening test expects it gone, leaving
        // the theme's colour to apply.
        levelNumber->text = "<color=#FFFFFF>مرحله</color>";
        goal1 = &window->CreateChild("Goal 1").AddComponent<Image>();
        goal1Count = &goal1->gameObject().CreateChild("Count").AddComponent<Text>();
        goal2 = &window->CreateChild("Goal 2").AddComponent<Image>();
        goal2Count = &goal2->gameObject().CreateChild("Count").AddComponent<Text>();
        play = &window->CreateChild("Play").AddComponent<Button>();
        videoButton = &window->CreateChild("Video");
        for (int i = 0; i < 3; ++i) {
            boosters[i] = &window->CreateChild("Booster " + std::to_string(i + 1));
            // The order matters: Badge becomes child 0 and Selected child 1, which is how badge()
            // and selected() find them. The count is a Text on the badge itself, so it is hidden
            // along with it.
            GameObject& badge = boosters[i]->CreateChild("Badge");
            boosters[i]->CreateChild("Selected");
            boosterCounts[i] = &badge.AddComponent<Text>();
        }

        auto& w = window->AddComponent<IntroToMatch3Window>();
        w.curtain = curtain;
        // The 0.6 is the clip's length in seconds, and closing the window waits for half of it.
        // Changing it shifts the times in the closing test.
        w.CurtainSound = AudioClip{"curtain-sound", 0.6f};
        w.generalUI = {Ref<GameObject>(generalUI)};
        w.introUI = window;
        w.mainCamera = Ref<Component>(camera);
        w.LevelNumber = levelTitle;
        w.Goal1Sprite = goal1;
        w.Goal1Counter = goal1Count;
        w.Goal2Sprite = goal2;
        w.Goal2Counter = goal2Count;
        // The list is indexed by goal type and the sprite name repeats the index, so goal type 10
        // must show "goals/10".
        for (int t = 0; t < 28; ++t) w.GoalsTypes.push_back(Sprite{"goals/" + std::to_string(t)});
        w.textFile = std::string(kTable);
        w.curtainFull = curtainFull;
        w.refillLives = refill;
        w.window = windowImage;
        w.closeButton = closeImage;
        w.levelNumber = levelNumber;
        // Four themes, one for each difficulty from 0 to 3. Only the red channel is set, to 50
        // times the index, so theme 2 has red 100 and the other channels keep their defaults.
        for (int d = 0; d < 4; ++d) {
            DifficultyLevels theme;
            theme.name = "theme " + std::to_string(d);
            theme.IntroWindow = Sprite{"ui/intro_" + std::to_string(d)};
            theme.CloseButton = Sprite{"ui/close_" + std::to_string(d)};
            theme.ColorR = static_cast<uint8_t>(50 * d);
            w.difficultyLevels.push_back(theme);
        }
        w.AddMovementByAdvButton = videoButton;
        w.submitButton = play;
        w.booster1 = boosters[0];
        w.booster2 = boosters[1];
        w.booster3 = boosters[2];
        w.booster1Count = boosterCounts[0];
        w.booster2Count = boosterCounts[1];
        w.booster3Count = boosterCounts[2];
        w.noLevel = noLevel;
        w.taskWindow = taskWindow;
        w.advManager = adv;
        // Capturing w by reference outlasts the constructor because w refers to the component held
        // by the window, not to a local object.
        play->AddListener([&w] { w.GoMatch3(); });
        intro = &w;
    }

    // n counts from 1 like the store keys, while the array counts from 0.
    bool badge(int n) const { return boosters[n - 1]->children()[0]->activeSelf(); }
    bool selected(int n) const { return boosters[n - 1]->children()[1]->activeSelf(); }
};

}  // namespace

TEST(IntroToMatch3Window, OpensWithTheLevelsGoalsAndTheme) {
    HeadlessRuntime rt;
    rt.store().SetInt("FinalLevel", 12);
    StartWindow s(rt);
    s.intro->CheckLevelNumberAndShowIntroWindow();
    EXPECT_TRUE(s.window->activeSelf());
    EXPECT_FALSE(s.generalUI->activeSelf());
    EXPECT_FALSE(s.taskWindow->activeSelf());
    EXPECT_FALSE(s.camera->enabled());
    EXPECT_EQ(s.window->GetComponent<AudioSource>()->played, std::vector<std::string>{"curtain-sound"});
    EXPECT_EQ(s.levelTitle->text, PersianNumber(12));
    // Counting the fields of level 12's row from zero, 1 and 20 at fields 3 and 4 are the first
    // goal and its count, 10 and 7 at fields 5 and 6 the second. Field 12 holds the difficulty, 2,
    // which selects the sprites ending in _2.
    EXPECT_TRUE(s.intro->TwoGoals);
    EXPECT_EQ(s.goal1->sprite.name, "goals/1");
    EXPECT_EQ(s.goal1Count->text, PersianNumber(20));
    EXPECT_TRUE(s.goal2->gameObject().activeSelf());
    EXPECT_EQ(s.goal2->sprite.name, "goals/10");
    EXPECT_EQ(s.goal2Count->text, PersianNumber(7));
    EXPECT_EQ(s.windowImage->sprite.name, "ui/intro_2");
    EXPECT_EQ(s.closeImage->sprite.name, "ui/close_2");
    // Theme 2 has red 50 * 2 = 100, scaled to 100/255; green and blue were left at their defaults,
    // which come out as 1.
    EXPECT_EQ(s.levelNumber->color, (Color{100 / 255.0f, 1, 1, 1}));
    EXPECT_EQ(s.levelNumber->text, "مرحله");  // the theme's colour, not the tag's
}

TEST(IntroToMatch3Window, OneGoalHidesTheSecondAndNoDifficultyIsTheFirstTheme) {
    HeadlessRuntime rt;
    rt.store().SetInt("FinalLevel", 13);
    StartWindow s(rt);
    s.intro->CheckLevelNumberAndShowIntroWindow();
    EXPECT_FALSE(s.intro->TwoGoals);
    EXPECT_EQ(s.goal1->sprite.name, "goals/3");
    EXPECT_EQ(s.goal1Count->text, PersianNumber(40));
    EXPECT_FALSE(s.goal2->gameObject().activeSelf());
    // Level 13's row ends before the difficulty field, and the window falls back to theme 0.
    EXPECT_EQ(s.windowImage->sprite.name, "ui/intro_0");
}

TEST(IntroToMatch3Window, WithoutALevelTableOrLineTheWindowShowsNoGoals) {
    // The first pass takes the table away altogether; the second keeps it, but it has no row for
    // level 14. Either way the window must still open, with the goal left blank.
    for (const bool withTable : {false, true}) {
        HeadlessRuntime rt;
        rt.store().SetInt("FinalLevel", 14);
        StartWindow s(rt);
        if (!withTable) s.intro->textFile.reset();
        s.intro->CheckLevelNumberAndShowIntroWindow();
        EXPECT_TRUE(s.window->activeSelf());
        EXPECT_EQ(s.goal1Count->text, "");
        EXPECT_EQ(s.goal1->sprite.name, "");
    }
}

TEST(IntroToMatch3Window, BeyondTheLastLevelTheNoLevelNoticeShows) {
    HeadlessRuntime rt;
    rt.store().SetInt("FinalLevel", 141);
    StartWindow s(rt);
    s.intro->CheckLevelNumberAndShowIntroWindow();
    EXPECT_TRUE(s.noLevel->activeSelf());
    EXPECT_FALSE(s.window->activeSelf());
    EXPECT_TRUE(s.generalUI->activeSelf());
    // Level 140 is the last one that opens the window. It has no row in this table either, so the
    // limit does not come from the rows present.
    rt.store().SetInt("FinalLevel", 140);
    // The notice is switched off by hand so that the last check shows this opening did not bring
    // it back.
    s.noLevel->SetActive(false);
    s.intro->CheckLevelNumberAndShowIntroWindow();
    EXPECT_TRUE(s.window->activeSelf());
    EXPECT_FALSE(s.noLevel->activeSelf());
}

TEST(IntroToMatch3Window, OnlyOwnedBoostersCanBeChosen) {
    struct Case {
        int owned[3];
    };
    // The middle case owns just the second booster, so a button that looked at its neighbour's
    // count would be caught. Every case gets its own runtime, so no counts carry over.
    for (const Case c : {Case{{0, 0, 0}}, Case{{0, 4, 0}}, Case{{1, 2, 3}}}) {
        HeadlessRuntime rt;
        for (int n = 0; n < 3; ++n) rt.store().SetInt("PreGameBooster" + std::to_string(n + 1), c.owned[n]);
        StartWindow s(rt);
        s.intro->CheckLevelNumberAndShowIntroWindow();
        for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(s.boosters[n]->activeSelf(), c.owned[n] > 0);
            if (c.owned[n] > 0) {
                EXPECT_EQ(s.boosterCounts[n]->text, PersianNumber(c.owned[n]));
                EXPECT_TRUE(s.badge(n + 1));
                EXPECT_FALSE(s.selected(n + 1));
            }
        }
    }
}

TEST(IntroToMatch3Window, BoosterChoicesResetWhenTheWindowOpensAgain) {
    HeadlessRuntime rt;
    rt.store().SetInt("PreGameBooster1", 2);
    rt.store().SetInt("PreGameBooster3", 1);
    rt.store().SetInt("UsePreGameBooster2", 1);  // left over from an earlier start
    StartWindow s(rt);
    s.intro->CheckLevelNumberAndShowIntroWindow();
    EXPECT_EQ(rt.store().GetInt("UsePreGameBooster2", 0), 0);

    // UseBooster is a toggle: it flips the UsePreGameBooster key between 0 and 1 and swaps the
    // badge for the selected mark. Booster 3 is pressed twice below and ends up unchosen, while
    // booster 1 stays chosen until the window closes.
    s.intro->UseBooster(1);
    s.intro->UseBooster(3);
    EXPECT_EQ(rt.store().GetInt("UsePreGameBooster1", 0), 1);
    EXPECT_EQ(rt.store().GetInt("UsePreGameBooster3", 0), 1);
    EXPECT_FALSE(s.badge(1));
    EXPECT_TRUE(s.selected(1));
    s.intro->UseBooster(3);  // changed the mind
    EXPECT_EQ(rt.store().GetInt("UsePreGameBooster3", 0), 0);
    EXPECT_TRUE(s.badge(3));
    EXPECT_FALSE(s.selected(3));
    s.intro->UseBooster(7);  // no such button: the key only
    EXPECT_EQ(rt.store().GetInt("UsePreGameBooster7", 0), 1);

    s.intro->ReturnFrom();
    // Closing takes some time, so the test runs until the window is off, for at most 2 seconds,
    // before it looks at the page.
    ASSERT_TRUE(rt.RunUntil([&] { return !s.window->activeSelf(); }, 2.0));
    EXPECT_TRUE(s.generalUI->activeSelf());
    EXPECT_TRUE(s.camera->enabled());

    s.intro->CheckLevelNumberAndShowIntroWindow();
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(rt.store().GetInt("UsePreGameBooster" + std::to_string(n), 0), 0) << n;
    EXPECT_TRUE(s.badge(1));
    EXPECT_FALSE(s.selected(1));
}

// The window's own tutorial: on level 15 three of the first pre-game booster are given
// (whatever the player had), its button shows them and the arrow comes over it; other
// levels have none.
TEST(IntroToMatch3Window, LevelFifteenGivesThreeOfTheFirstBoosterAndPointsAtIt) {
    struct Case {
        int level;
        int owned;  // PreGameBooster1 before the window opens
        int count;  // after
        bool arrow;
    } cases[] = {{15, 0, 3, true}, {15, 7, 3, true}, {14, 0, 0, false}};
    // Owning 7 and ending with 3 shows that the gift sets the count and does not add to it, which
    // would give 10. Level 14 is the control: no gift and no arrow.
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", owned " + std::to_string(c.owned));
        HeadlessRuntime rt;
        rt.store().SetInt("FinalLevel", c.level);
        SetInt(rt.store(), keys::PreGameBooster(1), c.owned);
        StartWindow s(rt);
        // The tutorials are attached to the finished window and before its first opening, so that
        // this opening can already trigger them.
        BuildIntroWindowTutorials(*s.intro);
        for (int showing = 0; showing < 2; ++showing) {
            s.intro->CheckLevelNumberAndShowIntroWindow();
            rt.Step();
            EXPECT_EQ(GetInt(rt.store(), keys::PreGameBooster(1)), c.count);
            EXPECT_EQ(s.boosters[0]->activeSelf(), c.count > 0);
            if (c.count > 0) {
                EXPECT_EQ(s.boosterCounts[0]->text, PersianNumber(c.count));
            }
            // The arrow is looked up beside the booster's button, under the same parent. It has to
            // exist on level 14 as well; what differs there is that it never becomes active.
            GameObject* arrow = s.window->Find("Booster 1")->parent()->Find("Tutorial Arrow");
            ASSERT_NE(arrow, nullptr);
            EXPECT_FALSE(arrow->activeInHierarchy()) << "the arrow waits for the buttons";
            // The arrow is still hidden one step after opening and must be there within a second.
            rt.RunFor(1.0);
            EXPECT_EQ(arrow->activeInHierarchy(), c.arrow);
            if (c.level != 15) break;
            // Played with one and shown again: the gift comes again.
            SetInt(rt.store(), keys::PreGameBooster(1), 2);
            // Switching the window off directly skips the closing animation and its wait; the
            // second pass then opens it afresh and must bring the count from 2 back to 3.
            s.window->SetActive(false);
        }
    }
}

TEST(IntroToMatch3Window, ClosingBringsThePageBackAfterTheCurtain) {
    HeadlessRuntime rt;
    StartWindow s(rt);
    s.intro->CheckLevelNumberAndShowIntroWindow();
    s.intro->ReturnFrom();
    // The second call must be ignored: each animator below has exactly one entry in its list.
    s.intro->ReturnFrom();  // a second press while closing
    EXPECT_EQ(s.window->GetComponent<Animator>()->played, std::vector<std::string>{"CloseWindow"});
    EXPECT_EQ(s.curtain->played, std::vector<std::string>{"HalfCurtain-Reverse"});
    // The page is due back at 0.4 + 0.6 / 2 = 0.7 s. At 0.55 s the window is still up, and after
    // another 0.2 s, at 0.75 s, it is gone.
    rt.RunFor(0.55);  // 0.4 s, then half of the 0.6 s curtain sound
    EXPECT_TRUE(s.window->activeSelf());
    EXPECT_FALSE(s.generalUI->activeSelf());
    rt.RunFor(0.2);
    EXPECT_FALSE(s.window->activeSelf());
    EXPECT_TRUE(s.generalUI->activeSelf());
    EXPECT_FALSE(s.intro->returning);
}

TEST(IntroToMatch3Window, TwoQuickPressesOnPlayLoadTheLevelOnce) {
    HeadlessRuntime rt;
    StartWindow s(rt);
    s.intro->CheckLevelNumberAndShowIntroWindow();
    // Loads are counted from here, so whatever the runtime counted earlier does not matter.
    const uint64_t loadsBefore = rt.sceneLoads();
    rt.Tap(s.play->gameObject());
    // Calling GoMatch3 directly goes round the button, so this press has to be stopped by the
    // window itself. The tap after it meets a button that is no longer interactable.
    s.intro->GoMatch3();  // the second press, before the button went
    rt.Tap(s.play->gameObject());
    EXPECT_FALSE(s.play->interactable);
    s.intro->ReturnFrom();  // closing once the level is on its way does nothing
    // At 0.8 s the full curtain is closing but nothing is loaded yet; by 2.9 s the scene has
    // changed.
    rt.RunFor(0.8);
    EXPECT_TRUE(s.curtainFull->gameObject().activeSelf());
    EXPECT_EQ(s.curtainFull->played, std::vector<std::string>{"Close Curtain"});
    EXPECT_EQ(rt.sceneLoads(), loadsBefore);
    rt.RunFor(2.1);
    EXPECT_EQ(rt.sceneLoads(), loadsBefore + 1);
    EXPECT_EQ(rt.sceneName(), "Match3");
    // Three more seconds, longer than one whole start takes, would let a second delayed load show
    // itself. After the scene change the checks ask the runtime and leave the page's objects
    // alone.
    rt.RunFor(3.0);
    EXPECT_EQ(rt.sceneLoads(), loadsBefore + 1);
}

TEST(IntroToMatch3Window, NoLifeOpensTheRefillWindowInstead) {
    HeadlessRuntime rt;
    rt.store().SetInt("currentLives", 0);
    StartWindow s(rt);
    s.intro->CheckLevelNumberAndShowIntroWindow();
    s.intro->GoMatch3();
    EXPECT_TRUE(s.refill->activeSelf());
    // The start is given up completely: the button can still be pressed and the flag is down, so
    // the player can try again from the same window.
    EXPECT_TRUE(s.play->interactable);
    EXPECT_FALSE(s.intro->GoingToMatch3);
    // A start that went through would have loaded the level by 2.9 s, as the test above shows, so
    // 4 s is enough to see that none is under way.
    rt.RunFor(4.0);
    EXPECT_NE(rt.sceneName(), "Match3");
}

TEST(IntroToMatch3Window, TheExtraMovesVideoAfterAFailedAttemptAnswersNoVideo) {
    // The button depends on PlayedTimes: with 0 it is hidden, with 1 it is offered.
    for (const int playedTimes : {0, 1}) {
        HeadlessRuntime rt;
        rt.store().SetInt("PlayedTimes", playedTimes);
        StartWindow s(rt);
        s.intro->CheckLevelNumberAndShowIntroWindow();
        EXPECT_EQ(s.videoButton->activeSelf(), playedTimes > 0);
    }
    HeadlessRuntime rt;
    rt.store().SetInt("PlayedTimes", 1);
    StartWindow s(rt);
    s.intro->CheckLevelNumberAndShowIntroWindow();
    // The capture has to exist before the request, or the log line would be missed.
    LogCapture log;
    s.intro->AskForExtraMovesVideo();
    EXPECT_EQ(s.adv->selectedIndex, 3);
    EXPECT_EQ(s.messages, std::vector<std::string>{"No Internet"});
    EXPECT_TRUE(log.Contains("No Internet."));
    // Asking for the key rather than its value means that even a stored 0 would count as a reward
    // given.
    EXPECT_FALSE(rt.store().HasKey("AdditionalMovement"));
}

// The main page's window as laid out: each goal's count sits on its badge, inside the
// box of the goal's slot in the window's picture (its disc and rims), clear of the
// slot's bottom edge.
TEST(IntroToMatch3Window, EachGoalCountSitsInsideItsSlot) {
    HeadlessRuntime rt;
    GameObject& root = rt.CreateObject("Canvas");
    // This test uses the shipped main_page layout instead of StartWindow, because real positions
    // and sizes are what it measures.
    const ui::Screen screen = ui::BuildScreen(root, "main_page");
    const Image* panel = screen.Get<Image>("Intro Window/Panel");
    ASSERT_NE(panel, nullptr);
    // "goal 1 centre 560,475; goal 2 centre 340,475; radius 66" in the picture's pixels.
    const auto art = ReadTextAsset("art/" + panel->sprite.name + ".svg");
    ASSERT_TRUE(art);
    // The match keeps iterators into the art's text, so art must stay alive and unchanged while m
    // is read. Groups 1 and 2 are goal 1's centre, 3 and 4 goal 2's, and 5 the radius.
    std::smatch m;
    const std::regex slots(R"(goal 1 centre (\d+),(\d+); goal 2 centre (\d+),(\d+); radius (\d+))");
    ASSERT_TRUE(std::regex_search(*art, m, slots));
    constexpr float kRims = 10;  // the slot's two rims drawn around its disc
    // With the radius 66 quoted above, the slot reaches 66 + 10 = 76 from its centre, and the
    // margin of 4 leaves the count's box 72 on each side.
    const float radius = std::stof(m[5]) + kRims, margin = 4;
    struct Box {
        float x0, y0, x1, y1;
    };
    // True when the first box lies within the second with at least by to spare on all four sides;
    // touching that limit still counts as inside.
    auto inside = [](const Box& in, const Box& out, float by) {
        return in.x0 >= out.x0 + by && in.x1 <= out.x1 - by && in.y0 >= out.y0 + by && in.y1 <= out.y1 - by;
    };
    // The picture measures from its top left corner with y down, the layout from the panel's
    // centre with y up, so half the size is taken off and y is turned round. In a panel 900 wide,
    // x 560 becomes 110 and 340 becomes -110.
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE("goal " + std::to_string(n));
        const std::string goal = "Intro Window/Panel/Goal " + std::to_string(n);
        GameObject* badge = screen.Find(goal + "/Badge");
        const Text* count = screen.Get<Text>(goal + "/Badge/Counter");
        ASSERT_TRUE(badge && count);
        // The slot's centre in the window's units, from its centre, y up.
        const Vec2 slot{std::stof(m[n == 1 ? 1 : 3]) - panel->size.x / 2,
                        panel->size.y / 2 - std::stof(m[n == 1 ? 2 : 4])};
        // Each position is relative to its parent, so the goal's, the badge's and the count's are
        // added to place the count in the same units as the slot.
        const Vec3 g = screen.Find(goal)->transform.position, b = badge->transform.position;
        const Vec3 c = count->gameObject().transform.position;
        EXPECT_NEAR(g.x, slot.x, 1);
        EXPECT_NEAR(g.y, slot.y, 1);
        const Vec2 at{g.x + b.x + c.x, g.y + b.y + c.y};
        const Box countBox{at.x - count->size.x / 2, at.y - count->size.y / 2, at.x + count->size.x / 2,
                           at.y + count->size.y / 2};
        const Vec2 badgeSize = badge->GetComponent<Image>()->size;
        const Box badgeBox{g.x + b.x - badgeSize.x / 2, g.y + b.y - badgeSize.y / 2, g.x + b.x + badgeSize.x / 2,
                           g.y + b.y + badgeSize.y / 2};
        // The slot is tested as the square around its disc, not as a circle, so a corner of the
        // count's box may pass the rim and still be accepted.
        EXPECT_TRUE(inside(countBox, {slot.x - radius, slot.y - radius, slot.x + radius, slot.y + radius}, margin))
            << "count from y " << countBox.y0 << ", the slot's bottom at " << slot.y - radius;
        // On the badge no margin is asked for: the count may fill it to the edge but not stick
        // out.
        EXPECT_TRUE(inside(countBox, badgeBox, 0));
    }
}

