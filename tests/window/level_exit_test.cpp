// Leaving a level the way a player does: the settings button (or the back key)
// opens the exit window, which stops play;
// the window's close button (or the back key again) gives play back, its leave
// button goes to the main page for a life. A level that is ending has no exit
// window: its own end window comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "level_session_fixture.h"
#include "platform/input.h"
#ifdef TAVORIN_HAVE_SDL
#include "platform/sdl/draw_list.h"
#include "platform/sdl/pointer_router.h"
#include "platform/sdl/sdl_backend.h"
#include "tutorials/board_tutorial.h"
#endif

using namespace tav;
using level_test::LevelScene;

namespace {

constexpr int Red = 1;

auto OneRedGoal(int moves, int goal) {
    return [moves, goal](LevelManager& lm) {
        lm.moveNumber = moves;
        lm.Goal1Type = Red;
        lm.Goal1Number = goal;
        lm.TwoGoals = false;
    };
}

auto Store(int lives) {
    return [lives](PlayerStore& s) {
        s.SetInt("FinalLevel", 12);
        s.SetInt("currentLives", lives);
    };
}

// The back key goes down for one frame, as the window reports it.
void PressBack(HeadlessRuntime& rt) {
    rt.input().backPressedThisFrame = true;
    rt.Step();
    rt.input().BeginFrame();
}

void TapButton(LevelScene& s, const std::string& path) {
    GameObject* button = s.rt.Find(path);
    ASSERT_NE(button, nullptr) << path;
    ASSERT_TRUE(button->activeInHierarchy()) << path;
    s.rt.Tap(*button);
}

// Waits for the level to give play to the player.
void Started(LevelScene& s) {
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.grid->GamePlayEnable && !s.grid->boardIsBusy; }, 10.0));
}

}  // namespace

TEST(LevelExit, SettingsButtonOpensTheExitWindowAndItsCloseButtonGivesPlayBack) {
    LevelScene s(OneRedGoal(10, 5), Store(5));
    Started(s);
    TapButton(s, "Canvas/Quick Buttons/Settings Bar Closed");
    EXPECT_TRUE(s.Showing("Canvas/Exit Window"));
    EXPECT_TRUE(s.Showing("Canvas/Black Page"));
    EXPECT_TRUE(s.settings->exitWindowOpen);
    EXPECT_FALSE(s.grid->GamePlayEnable);
    // The goals the player would give up: the one goal, no second.
    EXPECT_TRUE(s.Showing("Canvas/Exit Window/Goal 1"));
    EXPECT_EQ(s.settings->Goal1InExitWindow->sprite, s.lm->GoalsTypes[Red]);
    EXPECT_FALSE(s.Showing("Canvas/Exit Window/Goal 2"));
    s.rt.RunFor(6.0);  // the window stays until it is closed
    EXPECT_TRUE(s.Showing("Canvas/Exit Window"));

    TapButton(s, "Canvas/Exit Window/Close");
    EXPECT_FALSE(s.Showing("Canvas/Exit Window"));
    EXPECT_FALSE(s.Showing("Canvas/Black Page"));
    EXPECT_TRUE(s.grid->GamePlayEnable);
    EXPECT_EQ(s.StoreInt("currentLives"), 5);
    EXPECT_EQ(s.rt.sceneName(), "Match3");
}

TEST(LevelExit, BackKeyOpensAndClosesTheExitWindow) {
    LevelScene s(OneRedGoal(10, 5), Store(5));
    Started(s);
    PressBack(s.rt);
    EXPECT_TRUE(s.Showing("Canvas/Exit Window"));
    EXPECT_FALSE(s.grid->GamePlayEnable);
    s.rt.Step();  // a key held down opens nothing more
    EXPECT_TRUE(s.Showing("Canvas/Exit Window"));
    PressBack(s.rt);
    EXPECT_FALSE(s.Showing("Canvas/Exit Window"));
    EXPECT_TRUE(s.grid->GamePlayEnable);
    PressBack(s.rt);
    EXPECT_TRUE(s.Showing("Canvas/Exit Window"));
}

TEST(LevelExit, LeaveButtonGoesToTheMainPageForALife) {
    LevelScene s(OneRedGoal(10, 5), Store(3));
    Started(s);
    PressBack(s.rt);
    TapButton(s, "Canvas/Exit Window/Leave");
    EXPECT_TRUE(s.settings->loadingMainPage);
    // The press is seen: the window's buttons go. Neither the back key nor the
    // close button brings play back while the level is being left.
    EXPECT_FALSE(s.Showing("Canvas/Exit Window/Leave"));
    EXPECT_FALSE(s.Showing("Canvas/Exit Window/Close"));
    PressBack(s.rt);
    s.settings->Continue();
    EXPECT_TRUE(s.Showing("Canvas/Exit Window"));
    EXPECT_FALSE(s.grid->GamePlayEnable);
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.rt.sceneName() == "MainPage"; }, 5.0));
    EXPECT_EQ(s.StoreInt("currentLives"), 2);
}

TEST(LevelExit, MovesCannotBeBoughtOnceTheOutOfMovesWindowIsLeft) {
    LevelScene s(OneRedGoal(1, 5), [](PlayerStore& store) {
        store.SetInt("FinalLevel", 12);
        store.SetInt("Coins", 5000);
    });
    Started(s);
    s.lm->DecreaseMoveNumber();
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Out Of Move"); }, 5.0));
    s.lm->ShowAdvButtonRandomy();  // the video offer
    s.lm->ShowAdvButtonRandomy();  // and leaving
    ASSERT_TRUE(s.settings->loadingMainPage);
    s.lm->ConvertCoinToMove();  // a press on the buy button as the curtain starts to close
    EXPECT_EQ(s.StoreInt("Coins"), 5000);
    EXPECT_EQ(s.lm->CurrentMoveNumber, 0);
    EXPECT_FALSE(s.grid->GamePlayEnable);
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.rt.sceneName() == "MainPage"; }, 5.0));
    EXPECT_EQ(s.StoreInt("Coins"), 5000);
}

TEST(LevelExit, NoExitWindowOnceTheLevelIsEnding) {
    struct Case {
        const char* name;
        std::function<void(LevelScene&)> end;
    };
    const Case cases[] = {
        {"the last move spent, the board settling",
         [](LevelScene& s) {
             s.grid->boardIsBusy = true;
             while (s.lm->CurrentMoveNumber > 0) s.lm->DecreaseMoveNumber();
         }},
        {"out of moves",
         [](LevelScene& s) {
             while (s.lm->CurrentMoveNumber > 0) s.lm->DecreaseMoveNumber();
             ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Out Of Move"); }, 5.0));
         }},
        {"won",
         [](LevelScene& s) {
             s.SetBoard({"RRRRR"});
             for (int x = 0; x < 5; ++x) s.ClearAt(x, 0);
             ASSERT_TRUE(s.lm->AllGoalsComplete());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelScene s(OneRedGoal(2, 5), Store(5));
        Started(s);
        c.end(s);
        PressBack(s.rt);
        s.settings->Exit();
        EXPECT_FALSE(s.settings->exitWindowOpen);
        EXPECT_FALSE(s.Showing("Canvas/Exit Window"));
        EXPECT_FALSE(s.CanvasPlayed(Settings::kExitIn));
    }
}

TEST(LevelExit, AWinWhileTheWindowIsOpenClosesItAndKeepsPlayOff) {
    LevelScene s(OneRedGoal(10, 5), Store(5));
    Started(s);
    PressBack(s.rt);
    ASSERT_TRUE(s.Showing("Canvas/Exit Window"));
    // A cascade started before the window opened reaches the goal.
    s.SetBoard({"RRRRR"});
    for (int x = 0; x < 5; ++x) s.ClearAt(x, 0);
    s.rt.Step();
    EXPECT_FALSE(s.Showing("Canvas/Exit Window"));
    EXPECT_FALSE(s.settings->exitWindowOpen);
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Award"); }, 5.0));
    EXPECT_TRUE(s.Showing("Canvas/Black Page"));
    EXPECT_FALSE(s.grid->GamePlayEnable);
    PressBack(s.rt);  // nothing to close or open over the win window
    EXPECT_FALSE(s.Showing("Canvas/Exit Window"));
    EXPECT_TRUE(s.Showing("Canvas/Award"));
}

#ifdef TAVORIN_HAVE_SDL
// What the window shows while the level is left: the exit window until the return
// starts, then the curtain over everything, until the main page comes.
TEST(LevelExit, TheCurtainCoversTheLevelBeforeTheMainPageComes) {
    LevelScene s(OneRedGoal(10, 5), Store(5));
    Started(s);
    sdl::OffscreenWindow window(s.rt, 108, 192);
    ASSERT_TRUE(window.ok());
    // The brightest pixel of the picture's middle half.
    auto brightest = [&] {
        const auto picture = window.Picture();
        int most = 0;
        if (!picture) return -1;
        for (int y = picture->height / 4; y < picture->height * 3 / 4; ++y)
            for (int x = picture->width / 4; x < picture->width * 3 / 4; ++x) {
                const auto p = picture->at(x, y);
                most = std::max({most, int{p.r}, int{p.g}, int{p.b}});
            }
        return most;
    };
    auto runFor = [&](double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += HeadlessRuntime::kFrame) window.Frame(HeadlessRuntime::kFrame);
    };
    PressBack(s.rt);
    s.rt.Tap(*s.rt.Find("Canvas/Exit Window/Leave"));
    runFor(1.0);
    EXPECT_GT(brightest(), 200) << "the exit window, before the return starts";
    runFor(1.5 + 1.0 + 0.2 - 1.0);  // the return's delay and the curtain's clip
    ASSERT_EQ(s.rt.sceneName(), "Match3");
    EXPECT_LT(brightest(), 90) << "the curtain, closed";
    runFor(1.0);
    EXPECT_EQ(s.rt.sceneName(), "MainPage");
}

// Level 12's tutorial box and its full-screen button page are up when the player
// opens the exit window: the window and its dimming page are drawn over the box and
// take the presses where the player sees them (its close button, not the box's page);
// the box is there again once the window closes.
TEST(LevelExit, TheExitWindowOpensOverATutorialsBox) {
    LevelScene s(OneRedGoal(10, 5), Store(5));
    auto found = s.rt.FindComponents<EventForLevel0012>(false);
    ASSERT_FALSE(found.empty());
    EventForLevel0012& tutorial = *found.front();
    ASSERT_TRUE(s.rt.RunUntil([&] { return tutorial.buttonPage1->activeInHierarchy(); }, 5.0));
    PressBack(s.rt);
    ASSERT_TRUE(s.Showing("Canvas/Exit Window"));
    s.rt.RunFor(1.0);  // the window has come in

    const sdl::Viewport vp;
    const sdl::DrawList list = sdl::DrawList::Collect(s.rt, vp);
    auto drawn = [&](const GameObject& o) {
        const auto it = std::find_if(list.interface.begin(), list.interface.end(),
                                     [&](const sdl::DrawItem& d) { return d.object == &o; });
        return it == list.interface.end() ? -1 : static_cast<int>(it - list.interface.begin());
    };
    GameObject& window = *s.rt.Find("Canvas/Exit Window");
    GameObject& close = *s.rt.Find("Canvas/Exit Window/Close");
    ASSERT_GE(drawn(*tutorial.DialougBox1), 0);
    EXPECT_GT(drawn(*s.rt.Find("Canvas/Black Page")), drawn(*tutorial.DialougBox1));
    EXPECT_GT(drawn(window), drawn(*tutorial.DialougBox1));

    sdl::PointerRouter router;
    const Vec2 at = list.interface[static_cast<size_t>(drawn(close))].center;
    router.Down(s.rt, vp, at);
    s.rt.Step();
    router.Up(s.rt, vp, at);
    s.rt.Step();
    EXPECT_FALSE(s.Showing("Canvas/Exit Window"));
    EXPECT_TRUE(tutorial.DialougBox1->activeInHierarchy()) << "the press went to the tutorial's page";
    EXPECT_TRUE(tutorial.buttonPage1->activeInHierarchy());
}
#endif
