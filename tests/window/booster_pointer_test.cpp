// The boosters played with the pointer in the window backend: the bar's buttons
// take a press, and while a booster is armed the board still takes the taps and
// the glove's swipe (nothing of the dimming page lies over the board).
#ifdef TAVORIN_HAVE_SDL

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/level_manager.h"
#include "level_session_fixture.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/pointer_router.h"
#include "progress/player_keys.h"

namespace {

using tav::sdl::DrawList;
using tav::sdl::PointerRouter;
using tav::sdl::Viewport;

level_test::TableLevel Level() {
    level_test::TableLevel t;
    t.level = 60;  // every booster is open
    t.rows = {"YRPBGY", "PBGYRP", "GYRPBG", "RPBGYR", "BGYRPB", "YRPBGY"};
    return t;
}

struct PointerScene {
    level_test::LevelScene s;
    Viewport vp;
    PointerRouter router;

    PointerScene()
        : s(Level(), {}, [](tav::PlayerStore& store) {
              for (int n = 1; n <= 5; ++n) tav::SetInt(store, tav::keys::InGameBoosterCount(n), 2);
          }) {
        EXPECT_TRUE(s.rt.RunUntil([&] { return s.grid->GamePlayEnable; }, 3));
        s.rt.RunFor(1.5);  // past the pre-game boosters' moment
    }

    // Where the window shows the piece in (x, y), and the bar's button.
    tav::Vec2 PieceOnScreen(int x, int y) {
        const DrawList list = DrawList::Collect(s.rt, vp);
        return list.view.ToWindow(s.grid->GetWorldPosition(x, y));
    }
    tav::Vec2 ButtonOnScreen(const char* name) {
        const DrawList list = DrawList::Collect(s.rt, vp);
        for (const auto& item : list.interface)
            if (item.object->name == name) return item.center;
        ADD_FAILURE() << "no button " << name;
        return {};
    }
    void Tap(tav::Vec2 at) {
        router.Down(s.rt, vp, at);
        s.rt.Step();
        router.Up(s.rt, vp, at);
        s.rt.Step();
    }
    int Owned(int n) { return tav::GetInt(s.rt.store(), tav::keys::InGameBoosterCount(n)); }
};

}  // namespace

TEST(BoosterPointer, AnArmedHammerHitsThePieceTappedThroughTheDimmedScreen) {
    PointerScene p;
    tav::Ref<MyGamePiece> target(p.s.At(2, 3));
    const int moves = p.s.lm->CurrentMoveNumber;

    p.Tap(p.ButtonOnScreen("Hammer"));
    ASSERT_EQ(p.s.grid->InGameBoosterType, 1);
    ASSERT_TRUE(p.s.Showing("Canvas/Black Page For Boosters"));
    const DrawList list = DrawList::Collect(p.s.rt, p.vp);
    EXPECT_EQ(list.PickTarget(p.PieceOnScreen(2, 3)), &target->gameObject());

    p.Tap(p.PieceOnScreen(2, 3));
    EXPECT_EQ(p.Owned(1), 1);
    EXPECT_EQ(p.s.grid->InGameBoosterType, 0);
    p.s.rt.RunFor(0.5);
    EXPECT_FALSE(target);
    EXPECT_EQ(p.s.lm->CurrentMoveNumber, moves);
}

TEST(BoosterPointer, TheGlovesSwipeReachesTheNeighbourWhileThePageIsUp) {
    PointerScene p;
    tav::Ref<MyGamePiece> a(p.s.At(1, 1)), b(p.s.At(2, 1));
    p.Tap(p.ButtonOnScreen("Glove"));
    p.Tap(p.PieceOnScreen(1, 1));
    ASSERT_TRUE(p.s.grid->glove);
    ASSERT_TRUE(p.s.Showing("Canvas/Black Page For Boosters"));

    p.router.Down(p.s.rt, p.vp, p.PieceOnScreen(1, 1));
    p.s.rt.Step();
    p.router.Move(p.s.rt, p.vp, p.PieceOnScreen(2, 1));
    p.s.rt.Step();
    p.router.Up(p.s.rt, p.vp, p.PieceOnScreen(2, 1));
    p.s.rt.RunFor(0.5);

    EXPECT_EQ(p.s.At(2, 1), a.get());
    EXPECT_EQ(p.s.At(1, 1), b.get());
    EXPECT_FALSE(p.s.Showing("Canvas/Black Page For Boosters"));
}

TEST(BoosterPointer, ThePageDarkensTheBackgroundAndGivesItBack) {
    PointerScene p;
    auto* background = p.s.rt.Find("Background")->GetComponent<tav::SpriteRenderer>();
    const tav::Color before = background->color;
    p.Tap(p.ButtonOnScreen("Fan"));
    EXPECT_LT(background->color.r, before.r);
    p.Tap(p.ButtonOnScreen("Cancel"));
    EXPECT_EQ(p.s.grid->InGameBoosterType, 0);
    EXPECT_EQ(background->color, before);
    EXPECT_EQ(p.Owned(4), 2);
}

#endif  // TAVORIN_HAVE_SDL
