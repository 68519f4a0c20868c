// The level scene's look: the clips its animators play find the objects they
// move, last as long as the game waits for them, and move what a player sees.

#include <gtest/gtest.h>

#include "level/paper_plane.h"
#include "level_session_fixture.h"
#include "presentation/animation_clips.h"
#include "presentation/board_camera.h"

using namespace tav;
using level_test::LevelScene;

namespace {

level_test::TableLevel SmallLevel(int moves = 20) {
    level_test::TableLevel t;
    t.moves = moves;
    t.rows = {"*****", "*****", "*****", "*****", "*****"};
    return t;
}

// Each clip an animator can play, checked against the objects below it.
void ExpectClipsFindTheirObjects(Animator& animator, const std::string& who) {
    const AnimationLibrary& library = AnimationLibrary::Shipped();
    for (const auto& [state, clip] : animator.states) {
        const KeyframeClip* keys = library.Find(state);
        if (!keys) continue;
        // The length stored in the animator and that of the keyframes are two separate values that
        // must agree, or a wait on the state would end before the motion does or outlast it.
        EXPECT_FLOAT_EQ(clip.length, keys->length) << who << " plays " << state << " for as long as its clip";
        // Track paths are relative to the animator's own object, and an empty path means that
        // object itself. Renaming a child without changing the clip's track shows up here.
        for (const ClipTrack& track : keys->tracks)
            EXPECT_TRUE(track.path.empty() || animator.gameObject().Find(track.path))
                << who << "'s " << state << " moves \"" << track.path << "\", which it does not have";
    }
}

}  // namespace

TEST(Match3Look, EveryClipFindsWhatItMoves) {
    LevelScene s(SmallLevel());
    ExpectClipsFindTheirObjects(*s.canvas, "the interface");
    ExpectClipsFindTheirObjects(*s.rt.Find("Canvas/Top Bar/Moves")->GetComponent<Animator>(), "the move counter");
    // A piece, a special piece and the flying plane, as their templates make them.
    for (PieceType kind : {PieceType::Normal, PieceType::Bomb}) {
        MyGamePiece* piece = s.grid->SpawnNewPiece(0, 0, kind);
        ASSERT_NE(piece, nullptr);
        ExpectClipsFindTheirObjects(*piece->GetComponent<Animator>(), std::string(PieceTypeName(kind)));
    }
    const Template& planeShape = s.grid->paperplanePragmatic ? s.grid->paperplanePragmatic : PaperPlane::DefaultTemplate();
    GameObject* plane = s.rt.Instantiate(planeShape, {}, 0, &s.grid->gameObject());
    ASSERT_NE(plane, nullptr);
    Animator* takeOff = plane->GetComponentInChildren<Animator>();
    ASSERT_NE(takeOff, nullptr);
    // Asserted by name because the walk below has nothing to fail on if the animator has no
    // states.
    ASSERT_TRUE(takeOff->HasState("PaperPlaneTakeOff"));
    ExpectClipsFindTheirObjects(*takeOff, "the paper plane");
}

TEST(Match3Look, TheMoveCounterJumpsOnEveryMoveFromFiveDown) {
    LevelScene s(SmallLevel(7));
    GameObject& moves = *s.rt.Find("Canvas/Top Bar/Moves");
    // Steps the scene for the given time, counting 1/60 s a frame, and returns the largest x scale
    // seen. The jump is over within the half second, so a single reading at the end would show 1
    // and miss it.
    auto biggest = [&](double seconds) {
        float most = 0;
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            s.rt.Step();
            most = std::max(most, moves.transform.scale.x);
        }
        return most;
    };
    s.lm->DecreaseMoveNumber();  // 6 left: no warning yet
    EXPECT_FLOAT_EQ(biggest(0.5), 1);
    // The level starts with seven moves: the first decrease leaves 6 and the counter stays still,
    // the next two leave 5 and 4 and must both make it jump. The second round shows that the jump
    // can play again.
    for (int left = 5; left >= 4; --left) {
        s.lm->DecreaseMoveNumber();
        EXPECT_GT(biggest(0.5), 1.25f) << left << " moves left";
        EXPECT_FLOAT_EQ(moves.transform.scale.x, 1) << "back at rest after the jump";
    }
}

TEST(Match3Look, TheWinWindowPopsUpOverTheDimmedLevel) {
    LevelScene s(SmallLevel());
    GameObject& award = *s.rt.Find("Canvas/Award");
    GameObject& page = *s.rt.Find("Canvas/Black Page");
    s.canvas->Play(LevelManager::kCompleteLevel);
    // One frame applies the clip but leaves it near its start, where the window is still small and
    // the page still clear.
    s.rt.Step();
    EXPECT_TRUE(award.activeSelf());
    EXPECT_LT(award.transform.scale.x, 0.5f) << "it starts small";
    EXPECT_LT(page.GetComponent<Image>()->color.a, 0.1f) << "and the page clear";
    s.rt.RunFor(0.6);
    EXPECT_FLOAT_EQ(award.transform.scale.x, 1);
    EXPECT_NEAR(page.GetComponent<Image>()->color.a, 0.6f, 1e-4);
}

TEST(Match3Look, ThePieceAtRestHidesItsHintGlowAndAClearedOneVanishes) {
    LevelScene s(SmallLevel());
    MyGamePiece* piece = s.At(2, 2);
    ASSERT_NE(piece, nullptr);
    GameObject& glow = *piece->gameObject().Find("Background For Help");
    EXPECT_EQ(glow.GetComponent<SpriteRenderer>()->color.a, 0) << "no hint is showing";

    piece->ShowBackgroundForHelp(1);  // a hint: move it to the right
    s.rt.RunFor(0.5);
    EXPECT_GT(glow.GetComponent<SpriteRenderer>()->color.a, 0.5f);
    EXPECT_GT(piece->gameObject().Find("Sprite")->transform.position.x, 0.1f) << "it leans to the right";

    GameObject& sprite = *piece->gameObject().Find("Sprite");
    Ref<GameObject> cleared = piece->gameObject();
    piece->Clear(true);
    float smallest = 1;
    // The reference turns empty when the piece is destroyed, and that ends the loop. The alpha is
    // read before the step, while the sprite still exists; after the step the object may be gone.
    while (cleared) {
        smallest = std::min(smallest, sprite.GetComponent<SpriteRenderer>()->color.a);
        s.rt.Step();
    }
    EXPECT_LT(smallest, 0.2f) << "it fades out before it goes";
}

TEST(Match3Look, TheBoardFitsBetweenTheTopBarAndTheBoosterBar) {
    LevelScene s(SmallLevel());
    s.rt.Step();  // fitted after the frame's updates
    auto* fit = s.rt.Find("Main Camera")->GetComponent<BoardCamera>();
    ASSERT_NE(fit, nullptr);
    EXPECT_FLOAT_EQ(fit->cellPixels(), fit->largestCell) << "a 5 x 5 board is not blown up";
    const Camera& camera = *Camera::Main(s.rt);
    // Column 2 is the middle of five, so its x is also the board's centre, expected at 540. Rows 0
    // and 4 are the first and last, and y grows downward on the screen.
    const Vec2 top = camera.WorldToScreen(s.grid->GetWorldPosition(2, 0));
    const Vec2 bottom = camera.WorldToScreen(s.grid->GetWorldPosition(2, 4));
    const float topBarBottom = 960 - 575, boosterBarTop = 960 + 625;  // reference pixels from the top
    // The projected points are cell centres, so half a cell is taken off to reach the upper edge
    // of the top row, which must lie below 385; the bottom row's lower edge must stay above 1585.
    EXPECT_GT(top.y - fit->cellPixels() / 2, topBarBottom);
    EXPECT_LT(bottom.y + fit->cellPixels() / 2, boosterBarTop);
    EXPECT_NEAR(top.x, 540, 0.5f);
}

// The board draws its pieces inside its cells, each cell whole (the first column and
// the top row too); a piece falling in above the top row, or beside the board, is not.
TEST(Match3Look, TheBoardsClipAreaIsItsCells) {
    // The second board is 8 wide and 7 high, so a clip area that mixed up width and height would
    // fail on it though the square one would pass.
    for (const std::vector<std::string>& rows :
         {std::vector<std::string>{"*****", "*****", "*****", "*****", "*****"},
          std::vector<std::string>{"********", "********", "********", "********", "********", "********", "********"}}) {
        level_test::TableLevel t;
        t.rows = rows;
        LevelScene s(t);
        const int w = s.grid->xDim, h = s.grid->yDim;
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const auto* area = s.grid->GetComponent<ClipArea>();
        ASSERT_NE(area, nullptr);
        const Vec3 origin = s.grid->gameObject().position();
        auto inside = [&](Vec2 p) {
            return p.x >= origin.x + area->min.x && p.x <= origin.x + area->max.x && p.y >= origin.y + area->min.y &&
                   p.y <= origin.y + area->max.y;
        };
        for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
            const Vec2 c = s.grid->GetWorldPosition(x, y);
            // Corners are taken 0.48 from the centre, a little inside the cell's edge, so rounding
            // at the edge itself cannot decide the result.
            for (const Vec2 corner : {Vec2{c.x - 0.48f, c.y - 0.48f}, Vec2{c.x + 0.48f, c.y + 0.48f},
                                      Vec2{c.x - 0.48f, c.y + 0.48f}, Vec2{c.x + 0.48f, c.y - 0.48f}})
                EXPECT_TRUE(inside(corner)) << "cell (" << x << ", " << y << ") is cut";
        }
        // Positions one step outside: two above, one left, one right and one below. On the 5 x 5
        // board these are (0, -1), (4, -1), (-1, 0), (5, 4) and (0, 5); their centres must be out.
        for (const auto& [x, y] : {std::pair{0, -1}, {w - 1, -1}, {-1, 0}, {w, h - 1}, {0, h}})
            EXPECT_FALSE(inside(s.grid->GetWorldPosition(x, y))) << "(" << x << ", " << y << ") is drawn";
    }
}

TEST(Match3Look, TheDimmingLiftsSlowlyWhenPlayGoesOnWithBoughtMoves) {
    LevelScene s(SmallLevel());
    GameObject& page = *s.rt.Find("Canvas/Black Page");
    s.canvas->Play(LevelManager::kOutOfMove);
    s.rt.RunFor(0.6);
    ASSERT_TRUE(page.activeSelf());
    s.canvas->Play(LevelManager::kOutOfMoveBack);
    // Stops in mid-clip: after 0.25 s the page must be part way between its full 0.6 and clear. A
    // further 0.4 s, 0.65 in all, must be past the clip's end, when the page is switched off.
    s.rt.RunFor(0.25);
    EXPECT_FALSE(s.rt.Find("Canvas/Out Of Move")->activeSelf()) << "the window goes at once";
    ASSERT_TRUE(page.activeSelf());
    const float alpha = page.GetComponent<Image>()->color.a;
    EXPECT_GT(alpha, 0.05f);
    EXPECT_LT(alpha, 0.6f);
    s.rt.RunFor(0.4);
    EXPECT_FALSE(page.activeSelf()) << "and the page is gone once the clip is over";
}
