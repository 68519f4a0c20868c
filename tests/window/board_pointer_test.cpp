// The board played with the pointer through the window backend: a press reaches the
// piece in whose cell it lands, also while a hint moves the pictures around it.
#ifdef TAVORIN_HAVE_SDL

#include <gtest/gtest.h>

#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "pointer_scene.h"

namespace {

using level_test::DrawList;

// A column cleaner at (2, 2) and, right of it, a piece whose hint nudges it to the left
// (drawn after the cleaner, so its picture lies over it).
level_test::TableLevel Level() {
    level_test::TableLevel t;
    t.level = 3;  // a level without a tutorial
    t.rows = {"YRPBGY", "PBGYRP", "GYcPBG", "RPBGYR", "BGYRPB", "YRPBGY"};
    return t;
}

}  // namespace

// While the idle hint nudges a neighbour's picture over the special's cell, two quick
// taps there (150 ms apart) still go to the special and fire it.
TEST(BoardPointer, ADoubleTapOnASpecialFiresItWhileAHintNudgesItsNeighbourOverIt) {
    level_test::PointerScene p(Level());
    MyGamePiece* special = p.s.At(2, 2);
    MyGamePiece* neighbour = p.s.At(3, 2);
    ASSERT_EQ(special->type, PieceType::Clear_Column);
    neighbour->ShowBackgroundForHelp(2);  // the hint's nudge toward its left neighbour
    p.s.rt.RunFor(0.5);                   // at its widest

    // Where the neighbour's picture reaches into the special's cell.
    const DrawList list = DrawList::Collect(p.s.rt, p.vp);
    const tav::GameObject* picture = neighbour->gameObject().Find("Sprite");
    ASSERT_NE(picture, nullptr);
    float reach = 1e9f;
    for (const auto& item : list.world)
        if (item.object == picture) reach = item.center.x - item.size.x / 2;
    const tav::Vec2 centre = p.PieceOnScreen(2, 2);
    const float cellRight = (centre.x + p.PieceOnScreen(3, 2).x) / 2;
    ASSERT_LT(reach, cellRight - 2) << "the nudge does not reach the special's cell";
    const tav::Vec2 tap{(cellRight + reach) / 2, centre.y};

    // Picked by the pictures alone, the neighbour would take the tap.
    auto* area = neighbour->gameObject().GetComponent<tav::PointerTarget>();
    const tav::Vec2 cell = area->area;
    area->area = {};
    EXPECT_EQ(list.PickTarget(tap), &neighbour->gameObject());
    area->area = cell;

    const tav::GameObject* picked = list.PickTarget(tap);
    EXPECT_EQ(picked, &special->gameObject()) << (picked ? picked->name : std::string("nothing"));
    const tav::Ref<MyGamePiece> fired(special);
    p.Tap(tap);
    p.s.rt.RunFor(0.12);
    p.Tap(tap);
    p.s.rt.RunFor(1.0);
    EXPECT_FALSE(fired) << "the special was not set off";
}

#endif  // TAVORIN_HAVE_SDL
