// Piece behaviour: timed movements, the clearing sequence and the goals it
// counts, layers, and hint animations that stop when the board is touched.

#include <gtest/gtest.h>

#include "board_play.h"
#include "platform/runtime.h"
#include "presentation/persian_digits.h"

namespace {

// A Normal piece template without an animator (nothing to play out).
tav::Template PlainNormalPiece() {
    return tav::Template("Plain", [](tav::GameObject& o) {
        o.CreateChild("Sprite").AddComponent<tav::SpriteRenderer>();
        o.AddComponent<MyGamePiece>().type = PieceType::Normal;
        o.AddComponent<tav::PointerTarget>();
    });
}

// Replaces the piece in (x, y) by a red Normal piece made from `prefab`.
MyGamePiece* PlaceRed(TestLevel& level, int x, int y, const tav::Template& prefab) {
    MyGrid& grid = level.grid();
    // The old piece's object goes first, because the piece spawned below takes over its cell.
    level.runtime().Destroy(level.PieceAt(x, y)->gameObject());
    // The board's template for Normal pieces is replaced for this one spawn and put back right
    // after, so that pieces the board makes later are the usual ones.
    const tav::Template saved = grid.PiecePrefabDict[PieceType::Normal];
    grid.PiecePrefabDict[PieceType::Normal] = prefab;
    MyGamePiece* piece = grid.SpawnNewPiece(x, y, PieceType::Normal);
    grid.PiecePrefabDict[PieceType::Normal] = saved;
    // The goals in these tests count red, so the colour is set here whatever the spawn gave the
    // piece.
    piece->SetColor2(PieceColor::Red);
    return piece;
}

}  // namespace

TEST(PieceBehaviour, FallReachesItsCellOnTheFirstFrameAfterItsTime) {
    auto level = TestLevel::FromRows({"R", ".", "G"});
    MyGamePiece* red = level.PieceAt(0, 0);
    ASSERT_TRUE(level.grid().FillStep());  // moves over 1.75 x 0.1 s
    EXPECT_EQ(red->y, 1);                  // the cell is taken at once
    const tav::Vec2 target = level.grid().GetWorldPosition(0, 1);
    // 10 frames are 0.1667 s, 11 frames 0.1833 s.
    ASSERT_TRUE(PlayFrames(level, 10));
    EXPECT_NE(red->gameObject().position().xy(), target);
    // Rows are numbered downwards but world y grows upwards, so a piece still above its target has
    // the larger y.
    EXPECT_GT(red->gameObject().position().y, target.y);
    ASSERT_TRUE(PlayFrames(level, 1));
    EXPECT_EQ(red->gameObject().position().xy(), target);
}

TEST(PieceBehaviour, MoveToDestroyMovesTheDrawingOnly) {
    auto level = TestLevel::FromRows({"RG", "BY"});
    MyGamePiece* red = level.PieceAt(0, 0);
    // The piece is drawn towards (1,1), but x and y must keep naming (0,0), the cell it still
    // holds on the grid.
    red->MoveToDestroy(1, 1, 0.1f);
    ASSERT_TRUE(PlayFor(level, 0.2));
    EXPECT_EQ(red->x, 0);
    EXPECT_EQ(red->y, 0);
    EXPECT_EQ(red->gameObject().position().xy(), level.grid().GetWorldPosition(1, 1));
}

TEST(PieceBehaviour, ClearedPieceWithoutAnimatorCountsAndGoesInTheSameFrame) {
    TestLevel::Options options;
    options.goal1Type = PieceColor::Red;
    options.goal1Number = 3;
    // The board has no red of its own, so the piece placed next is the only one that can lower the
    // goal.
    auto level = TestLevel::FromRows({"GB", "BY"}, options);
    MyGamePiece* red = PlaceRed(level, 0, 0, PlainNormalPiece());
    ASSERT_EQ(red->GetComponent<tav::Animator>(), nullptr);
    // The handle turns empty once the piece is destroyed, so it can be tested after the frame in
    // which the plain pointer `red` stops being valid.
    tav::Ref<MyGamePiece> handle(red);
    red->Clear(true);
    EXPECT_EQ(level.lm().Goal1Number, 2);
    // Only marked so far: the object lives until the next frame, which is why `red` may still be
    // read here.
    EXPECT_TRUE(red->gameObject().markedForDestroy());
    EXPECT_EQ(level.TypeAt(0, 0), PieceType::Empty);
    ASSERT_TRUE(PlayFrames(level, 1));
    EXPECT_FALSE(handle);
}

TEST(PieceBehaviour, ClearedPieceWithAnimatorPlaysItsClipFirst) {
    TestLevel::Options options;
    options.goal1Type = PieceColor::Red;
    options.goal1Number = 3;
    auto level = TestLevel::FromRows({"RG", "BY"}, options);
    MyGamePiece* red = level.PieceAt(0, 0);
    auto* animator = red->GetComponent<tav::Animator>();
    ASSERT_NE(animator, nullptr);
    const float clip = red->ClearAnimation.length;
    // A clip of more than 0.1 s spans at least six frames, enough to tell a count made at its end
    // from one made at once.
    ASSERT_GT(clip, 0.1f);
    tav::Ref<MyGamePiece> handle(red);
    red->Clear(true);
    const double cleared = level.runtime().time().time;
    EXPECT_EQ(level.TypeAt(0, 0), PieceType::Empty);  // the cell is free at once
    EXPECT_EQ(animator->currentState(), red->ClearAnimation.name);
    // Its glow: the red entry of the piece's colours.
    auto* glow = red->gameObject().Find("Back Light 1")->GetComponent<tav::SpriteRenderer>();
    EXPECT_TRUE(glow->visible);
    EXPECT_EQ(glow->color, red->backLightColors[PieceColor::Red]);
    ASSERT_TRUE(PlayUntil(level, [&] { return level.lm().Goal1Number == 2; }, 1));
    // The goal must drop no earlier than the clip's end and less than one frame after it. The 1e-6
    // allows for rounding between the float length and the double clock.
    EXPECT_GE(level.runtime().time().time - cleared, clip - 1e-6);
    EXPECT_LT(level.runtime().time().time - cleared, clip + tav::HeadlessRuntime::kFrame);
    // The piece outlives the count by at most this one frame.
    ASSERT_TRUE(PlayFrames(level, 1));
    EXPECT_FALSE(handle);
}

TEST(PieceBehaviour, LastPieceOfAGoalShowsZeroAndCompletesItOnce) {
    TestLevel::Options options;
    options.goal1Type = PieceColor::Red;
    options.goal1Number = 1;
    auto level = TestLevel::FromRows({"GB", "BY"}, options);
    tav::Text& counter = level.board().CreateChild("Goal 1").AddComponent<tav::Text>();
    level.lm().Goal1Counter = &counter;
    PlaceRed(level, 0, 0, PlainNormalPiece())->Clear(true);
    EXPECT_EQ(level.lm().Goal1Number, 0);
    EXPECT_EQ(counter.text, ToPersianDigits("0"));
    EXPECT_TRUE(level.lm().IsGoal1Complete);
    EXPECT_FALSE(level.grid().GamePlayEnable);  // the only goal is reached
    ASSERT_TRUE(PlayFrames(level, 1));
    // Another red piece after the goal is complete: the number must stay 0 rather than fall to -1,
    // and the counter's text must not be set a second time.
    PlaceRed(level, 1, 0, PlainNormalPiece())->Clear(true);
    EXPECT_EQ(level.lm().Goal1Number, 0);
    EXPECT_EQ(counter.history.size(), 1u);  // nothing shown or reported again
}

TEST(PieceBehaviour, ClearedObstacleRecountsItsGoalOnTheBoard) {
    TestLevel::Options options;
    options.goal1Type = 10;  // Stone
    options.goal1Number = 2;
    auto level = TestLevel::FromRows({"SS", "BY"}, options);
    level.lm().Goal1Offset = 0;  // the board holds just the two stones the goal asks for
    MyGamePiece* stone = level.PieceAt(0, 0);
    stone->Clear(true);
    // The recount is read only after the clearing has had time to finish.
    ASSERT_TRUE(PlayFor(level, 0.5));
    EXPECT_EQ(level.lm().Goal1Number, 1);  // one stone left on the board
}

TEST(PieceBehaviour, ReshuffleCountsNoGoal) {
    TestLevel::Options options;
    options.goal1Type = PieceColor::Red;
    options.goal1Number = 3;
    auto level = TestLevel::FromRows({"GB", "BY"}, options);
    // The piece is red and the goal wants red, so the number can stay at 3 only because of this
    // flag.
    level.grid().isClearedByDeadLock = true;
    PlaceRed(level, 0, 0, PlainNormalPiece())->Clear(true);
    EXPECT_EQ(level.lm().Goal1Number, 3);
}

TEST(PieceBehaviour, PieceClearedTwiceCountsOnce) {
    TestLevel::Options options;
    options.goal1Type = PieceColor::Red;
    options.goal1Number = 3;
    auto level = TestLevel::FromRows({"RB", "BY"}, options);
    MyGamePiece* red = level.PieceAt(0, 0);
    red->Clear(true);
    // The first Clear leaves an Empty piece in the cell. Comparing its pointer after the second
    // Clear shows that the cell was not cleared and filled anew.
    MyGamePiece* placeholder = level.PieceAt(0, 0);
    red->Clear(true);  // it has already left its cell
    EXPECT_EQ(level.PieceAt(0, 0), placeholder);
    ASSERT_TRUE(PlayFor(level, 0.5));
    // One count from 3 gives 2; counting both calls would give 1.
    EXPECT_EQ(level.lm().Goal1Number, 2);
}

TEST(PieceBehaviour, ObstacleLosesOneLayerPerStep) {
    TestLevel::Options options;
    options.legend['C'] = PieceType::Chicken3;  // three layer images
    auto level = TestLevel::FromRows({"CB", "BY"}, options);
    MyGamePiece* chicken = level.PieceAt(0, 0);
    ASSERT_EQ(chicken->steps.size(), 3u);
    // currentStep is an index into `steps` and starts at the last image, so three layers run 2, 1,
    // 0; the sprite shown is the one at that index.
    ASSERT_EQ(chicken->currentStep, 2);
    chicken->DecreaseStep();
    EXPECT_EQ(chicken->currentStep, 1);
    EXPECT_EQ(chicken->gameObject().Find("Sprite")->GetComponent<tav::SpriteRenderer>()->sprite, chicken->steps[1]);
}

TEST(PieceBehaviour, HintStopsAtTheEndOfItsCycleOnceTheBoardIsTouched) {
    auto level = TestLevel::FromRows({"RG", "BY"});
    MyGamePiece* red = level.PieceAt(0, 0);
    auto* animator = red->GetComponent<tav::Animator>();
    // The argument picks the side: 1 plays the right-hand clip.
    red->ShowBackgroundForHelp(1);
    EXPECT_EQ(animator->currentState(), red->HelpAnimationRight.name);
    EXPECT_TRUE(level.grid().isHelpShowing);
    const float cycle = red->HelpAnimationRight.length;
    // One and a half cycles put the press in the middle of a cycle, so that a stop at once and a
    // stop at the cycle's end can be told apart.
    ASSERT_TRUE(PlayFor(level, 1.5 * cycle));
    EXPECT_TRUE(animator->enabled());  // idle: the hint goes on
    level.runtime().Press(level.PieceAt(1, 1)->gameObject());  // held down
    ASSERT_TRUE(PlayFrames(level, 1));
    EXPECT_TRUE(red->StopAfterEnd);
    EXPECT_TRUE(animator->enabled());  // the cycle is not over yet
    // Half a cycle was left at the press, so one full cycle more is sure to pass its end.
    ASSERT_TRUE(PlayFor(level, cycle));
    EXPECT_FALSE(animator->enabled());
}
