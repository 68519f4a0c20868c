// The main page's lucky-spin event through the window's pointer routing: a press on the
// button is never lost to the event, whenever it comes while the event shows itself.
#include <gtest/gtest.h>

#ifdef TAVORIN_HAVE_SDL

#include <algorithm>
#include <string>

#include "platform/headless/headless.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/pointer_router.h"
#include "platform/input.h"
#include "progress/main_page_settings.h"
#include "scenes/scenes.h"
#include "tutorials/main_page_events.h"

// A press held for five frames on the lucky spin's button, starting at moments around
// each of the event's steps (the page dimmed at 1 s, the box at 1.5 s, the hand at
// 2 s): the wheel opens each time and the event goes.
TEST(MainPageTutorialPointer, APressOnTheButtonOpensTheWheelWhateverTheEventShows) {
    for (double at : {0.3, 0.98, 1.48, 1.92, 1.97, 2.5}) {
        SCOPED_TRACE("pressed at " + std::to_string(at) + " s");
        tav::HeadlessRuntime rt;
        rt.store().SetInt("FinalLevel", 16);
        rt.store().SetInt("NextCutsceneNumber", 2);  // the story's opening cutscenes seen: none is due
        MainPageSettings::ForgetShownBalances();
        RegisterGameScenes(rt);
        ASSERT_TRUE(rt.LoadSceneNow("MainPage"));
        rt.RunFor(at);
        const auto vp = tav::sdl::Viewport::LetterBox(540, 960);
        // The button's centre, (430, 380) from the layout's centre: reference pixels from its top left.
        const tav::Vec2 button = tav::sdl::ReferenceToWindow(vp, {540 + 430, 960 - 380});
        tav::sdl::PointerRouter router;
        router.Down(rt, vp, button);
        rt.Frames(5);
        router.Up(rt, vp, button);
        rt.RunFor(1.0);
        tav::GameObject* wheel = rt.Find("Canvas/Shop/Lucky Spin");
        EXPECT_TRUE(wheel && wheel->activeInHierarchy()) << "the press was lost";
        EXPECT_EQ(rt.Find("Canvas/Tutorials/16"), nullptr) << "the event stays";
    }
}

// The back key during the event opens the page's exit window over the event's box and
// hand, and the window takes the press on its own button; the event is there after.
TEST(MainPageTutorialPointer, TheExitWindowOpensOverTheEvent) {
    tav::HeadlessRuntime rt;
    rt.store().SetInt("FinalLevel", 16);
    rt.store().SetInt("NextCutsceneNumber", 2);
    MainPageSettings::ForgetShownBalances();
    RegisterGameScenes(rt);
    ASSERT_TRUE(rt.LoadSceneNow("MainPage"));
    rt.RunFor(3.0);
    tav::GameObject* event = rt.Find("Canvas/Tutorials/16");
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(event->GetComponent<EventForMainPage>()->showing());
    rt.input().backPressedThisFrame = true;
    rt.Step();
    rt.input().BeginFrame();
    rt.RunFor(1.0);
    tav::GameObject* window = rt.Find("Canvas/Exit Window");
    ASSERT_TRUE(window && window->activeInHierarchy());

    const auto vp = tav::sdl::Viewport::LetterBox(540, 960);
    const tav::sdl::DrawList list = tav::sdl::DrawList::Collect(rt, vp);
    auto drawn = [&](const tav::GameObject* o) {
        const auto it = std::find_if(list.interface.begin(), list.interface.end(),
                                     [&](const tav::sdl::DrawItem& d) { return d.object == o; });
        return it == list.interface.end() ? -1 : static_cast<int>(it - list.interface.begin());
    };
    const int box = drawn(event->Find("Dialoug Box")), stay = drawn(rt.Find("Canvas/Exit Window/Panel/Stay"));
    ASSERT_GE(box, 0);
    ASSERT_GE(stay, 0);
    EXPECT_GT(drawn(rt.Find("Canvas/Exit Window/Panel")), box);
    tav::sdl::PointerRouter router;
    const tav::Vec2 at = list.interface[static_cast<size_t>(stay)].center;
    router.Down(rt, vp, at);
    rt.Step();
    router.Up(rt, vp, at);
    rt.RunFor(1.0);
    EXPECT_FALSE(window->activeInHierarchy()) << "the press did not reach the window's button";
    ASSERT_NE(rt.Find("Canvas/Tutorials/16"), nullptr);
    EXPECT_TRUE(event->GetComponent<EventForMainPage>()->showing());
}

#endif  // TAVORIN_HAVE_SDL
