#pragma once
// The level scene played through the window backend's pointer routing: presses reach
// what is drawn where they land, as a player's finger does (SDL builds only).
#ifdef TAVORIN_HAVE_SDL

#include <functional>

#include "level_session_fixture.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/pointer_router.h"
#include "progress/player_keys.h"

namespace level_test {

using tav::sdl::DrawList;
using tav::sdl::PointerRouter;
using tav::sdl::Viewport;

struct PointerScene {
    level_test::LevelScene s;
    Viewport vp;
    PointerRouter router;

    explicit PointerScene(const level_test::TableLevel& level, const std::function<void(tav::PlayerStore&)>& store = {})
        : s(level, {}, store) {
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
    int Owned(int n) { return GetInt(s.rt.store(), keys::InGameBoosterCount(n)); }
};

}  // namespace level_test

#endif  // TAVORIN_HAVE_SDL
