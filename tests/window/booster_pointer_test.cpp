// The boosters played with the pointer in the window backend: the bar's buttons
// take a press, and while a booster is armed the board still takes the taps and
// the glove's swipe (nothing of the dimming page lies over the board).
#ifdef TAVORIN_HAVE_SDL

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "level/level_manager.h"
#include "level_session_fixture.h"
#include "platform/sdl/draw_list.h"
#include "pointer_scene.h"
#include "progress/player_keys.h"

namespace {

using tav::sdl::DrawList;
using tav::sdl::PointerRouter;
using tav::sdl::Viewport;

// No two neighbours in a row or a column share a colour, so the table holds no match of its own
// that could clear pieces during a test.
level_test::TableLevel BoosterLevel() {
    level_test::TableLevel t;
    t.level = 60;  // every booster is open
    t.rows = {"YRPBGY", "PBGYRP", "GYRPBG", "RPBGYR", "BGYRPB", "YRPBGY"};
    return t;
}

// Every booster open, two of each owned.
struct PointerScene : level_test::PointerScene {
    PointerScene()
        : level_test::PointerScene(BoosterLevel(), [](tav::PlayerStore& store) {
              // Five boosters, numbered from 1. With two of each, a use shows as one left and a
              // cancel as still two.
              for (int n = 1; n <= 5; ++n) SetInt(store, keys::InGameBoosterCount(n), 2);
          }) {}
};

}  // namespace

TEST(BoosterPointer, AnArmedHammerHitsThePieceTappedThroughTheDimmedScreen) {
    PointerScene p;
    // Held as a Ref because the hit destroys the piece: the Ref then tests false, where a plain
    // pointer would dangle.
    tav::Ref<MyGamePiece> target(p.s.At(2, 3));
    const int moves = p.s.lm->CurrentMoveNumber;

    p.Tap(p.ButtonOnScreen("Hammer"));
    ASSERT_EQ(p.s.grid->InGameBoosterType, 1);
    ASSERT_TRUE(p.s.Showing("Canvas/Black Page For Boosters"));
    // Collected after arming, so that anything the page put over the board would be picked here
    // instead of the piece.
    const DrawList list = DrawList::Collect(p.s.rt, p.vp);
    EXPECT_EQ(list.PickTarget(p.PieceOnScreen(2, 3)), &target->gameObject());

    p.Tap(p.PieceOnScreen(2, 3));
    EXPECT_EQ(p.Owned(1), 1);
    EXPECT_EQ(p.s.grid->InGameBoosterType, 0);
    // The booster is spent by the tap, but the piece gets half a second to go.
    p.s.rt.RunFor(0.5);
    EXPECT_FALSE(target);
    // A hammer hit costs no move.
    EXPECT_EQ(p.s.lm->CurrentMoveNumber, moves);
}

TEST(BoosterPointer, TheGlovesSwipeReachesTheNeighbourWhileThePageIsUp) {
    PointerScene p;
    tav::Ref<MyGamePiece> a(p.s.At(1, 1)), b(p.s.At(2, 1));
    p.Tap(p.ButtonOnScreen("Glove"));
    p.Tap(p.PieceOnScreen(1, 1));
    ASSERT_TRUE(p.s.grid->glove);
    ASSERT_TRUE(p.s.Showing("Canvas/Black Page For Boosters"));

    // Driven through the router by hand because the swipe needs travel between press and release.
    // A frame runs after the press and after the move, so the game sees each on its own.
    p.router.Down(p.s.rt, p.vp, p.PieceOnScreen(1, 1));
    p.s.rt.Step();
    p.router.Move(p.s.rt, p.vp, p.PieceOnScreen(2, 1));
    p.s.rt.Step();
    p.router.Up(p.s.rt, p.vp, p.PieceOnScreen(2, 1));
    p.s.rt.RunFor(0.5);

    // The pieces themselves are compared, not their colours. The swap stays although it makes no
    // match: row 1 goes from PBGYRP to PGBYRP.
    EXPECT_EQ(p.s.At(2, 1), a.get());
    EXPECT_EQ(p.s.At(1, 1), b.get());
    EXPECT_FALSE(p.s.Showing("Canvas/Black Page For Boosters"));
}

TEST(BoosterPointer, ThePageDarkensTheBackgroundAndGivesItBack) {
    PointerScene p;
    auto* background = p.s.rt.Find("Background")->GetComponent<tav::SpriteRenderer>();
    // A copy, since the renderer's own colour changes while the page is up.
    const tav::Color before = background->color;
    p.Tap(p.ButtonOnScreen("Fan"));
    EXPECT_LT(background->color.r, before.r);
    p.Tap(p.ButtonOnScreen("Cancel"));
    EXPECT_EQ(p.s.grid->InGameBoosterType, 0);
    EXPECT_EQ(background->color, before);
    // Cancelling gives the fan back unspent.
    EXPECT_EQ(p.Owned(4), 2);
}

// An armed booster says what to do with it, on a plate of its own: nothing of it lies
// on the level label of the top bar or on the board, and its cancel button answers.
TEST(BoosterPointer, AnArmedBoosterSaysWhatToDoClearOfTheLevelLabelAndTheBoard) {
    PointerScene p;
    // Counts `top` itself as under it; a null object is under nothing.
    auto under = [](const tav::GameObject* o, const tav::GameObject* top) {
        for (; o; o = o->parent())
            if (o == top) return true;
        return false;
    };
    // Strict comparisons, so boxes that only touch do not overlap: an item centred at 10 and 4
    // wide ends at 12 and is clear of a box starting at 12.
    auto overlap = [](const tav::sdl::DrawItem& a, tav::Vec2 min, tav::Vec2 max) {
        return a.center.x + a.size.x / 2 > min.x && a.center.x - a.size.x / 2 < max.x &&
               a.center.y + a.size.y / 2 > min.y && a.center.y - a.size.y / 2 < max.y;
    };
    const tav::GameObject* page = p.s.rt.Find("Canvas/Black Page For Boosters");
    const tav::GameObject* label = p.s.rt.Find("Canvas/Top Bar/Level");
    ASSERT_TRUE(page && label);
    std::vector<std::string> said;
    // Each round ends with Cancel, so the next booster is armed from a clean state.
    for (const char* booster : {"Hammer", "Broom", "KettleBell", "Fan", "Glove"}) {
        SCOPED_TRACE(booster);
        p.Tap(p.ButtonOnScreen(booster));
        ASSERT_TRUE(p.s.Showing("Canvas/Black Page For Boosters"));
        p.s.rt.Step();
        const auto* words = p.s.rt.Find("Canvas/Black Page For Boosters/Words")->GetComponent<tav::Text>();
        ASSERT_NE(words, nullptr);
        EXPECT_FALSE(words->text.empty());
        // Counted before the text is added, or it would find itself.
        EXPECT_EQ(std::count(said.begin(), said.end(), words->text), 0) << "each booster says its own";
        said.push_back(words->text);

        const DrawList list = DrawList::Collect(p.s.rt, p.vp);
        const tav::Vec2 first = p.PieceOnScreen(0, 0), last = p.PieceOnScreen(5, 5);
        // The centres of columns 0 and 5 lie five cells apart, so a tenth of that is half a cell:
        // centres at 100 and 600 give 50, and a board from 50 to 650. The same half serves for the
        // height, as cells are square.
        const float half = (last.x - first.x) / 10;
        const tav::Vec2 boardMin{first.x - half, first.y - half}, boardMax{last.x + half, last.y + half};
        // Starts inside out, so the first item of the label sets both corners.
        tav::Vec2 labelMin{1e9f, 1e9f}, labelMax{-1e9f, -1e9f};
        for (const auto& item : list.interface)
            if (under(item.object, label)) {
                labelMin = {std::min(labelMin.x, item.center.x - item.size.x / 2),
                            std::min(labelMin.y, item.center.y - item.size.y / 2)};
                labelMax = {std::max(labelMax.x, item.center.x + item.size.x / 2),
                            std::max(labelMax.y, item.center.y + item.size.y / 2)};
            }
        // Without any label item the box would stay inside out, nothing could overlap it, and the
        // checks below would pass for no reason.
        ASSERT_LT(labelMin.x, labelMax.x);
        for (const auto& item : list.interface) {
            if (!under(item.object, page)) continue;
            EXPECT_FALSE(overlap(item, labelMin, labelMax)) << item.object->name << " crowds the level label";
            EXPECT_FALSE(overlap(item, boardMin, boardMax)) << item.object->name << " lies on the board";
        }
        p.Tap(p.ButtonOnScreen("Cancel"));
        EXPECT_EQ(p.s.grid->InGameBoosterType, 0);
    }
}

#endif  // TAVORIN_HAVE_SDL
