// The stand-in main page: its play button starts the next level, and the back
// key asks whether to leave the game.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "scenes/scenes.h"

using namespace tav;

namespace {

// Sets the flag by hand, runs one frame so that the page sees the press, then begins a new input
// frame so that the press does not carry into the next Step().
void PressBack(HeadlessRuntime& rt) {
    rt.input().backPressedThisFrame = true;
    rt.Step();
    rt.input().BeginFrame();
}

// False for a missing object as well as for a hidden one, so a false result alone does not prove
// that the path is right.
bool Showing(HeadlessRuntime& rt, const char* path) {
    GameObject* o = rt.Find(path);
    return o && o->activeInHierarchy();
}

}  // namespace

TEST(MainPageStandIn, BackKeyOpensAndClosesTheExitWindow) {
    HeadlessRuntime rt;
    RegisterGameScenes(rt);
    ASSERT_TRUE(rt.LoadSceneNow("MainPage"));
    EXPECT_FALSE(Showing(rt, "Canvas/Exit Window"));
    PressBack(rt);
    EXPECT_TRUE(Showing(rt, "Canvas/Exit Window"));
    // A frame without a press must leave the window open: one press switches it once.
    rt.Step();
    EXPECT_TRUE(Showing(rt, "Canvas/Exit Window"));
    PressBack(rt);
    EXPECT_FALSE(Showing(rt, "Canvas/Exit Window"));

    // Opened a third time, now left through its own button, which must neither quit nor change the
    // scene.
    PressBack(rt);
    rt.Tap(*rt.Find("Canvas/Exit Window/Stay"));
    EXPECT_FALSE(Showing(rt, "Canvas/Exit Window"));
    EXPECT_FALSE(rt.quitRequested());
    EXPECT_EQ(rt.sceneName(), "MainPage");
}

TEST(MainPageStandIn, ExitWindowsQuitButtonEndsTheGame) {
    HeadlessRuntime rt;
    RegisterGameScenes(rt);
    ASSERT_TRUE(rt.LoadSceneNow("MainPage"));
    PressBack(rt);
    rt.Tap(*rt.Find("Canvas/Exit Window/Quit"));
    EXPECT_TRUE(rt.quitRequested());
}

TEST(MainPageStandIn, PlayButtonStartsTheNextLevel) {
    HeadlessRuntime rt;
    RegisterGameScenes(rt);
    ASSERT_TRUE(rt.LoadSceneNow("MainPage"));
    EXPECT_EQ(rt.Find("Canvas/Play/Label")->GetComponent<Text>()->text, "بازی");
    rt.Tap(*rt.Find("Canvas/Play"));
    // The level is given up to a second to load.
    ASSERT_TRUE(rt.RunUntil([&] { return rt.sceneName() == "Match3"; }, 1.0));
}
