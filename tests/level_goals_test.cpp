// Moves and goals of a level: counting cleared pieces, obstacle goals counted on
// the board, completion, and the move counter's warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "level_session_fixture.h"
#include "progress/number_counter.h"
#include "presentation/persian_digits.h"

using namespace tav;
using level_test::LevelScene;

namespace {

constexpr int GoalRed = 1, GoalBlue = 3;
const int GoalStone = static_cast<int>(LevelManager::Types::Stone);
const int Bubble = static_cast<int>(LevelManager::Types::Bubble);

auto OneGoal(int type, int count, int moves = 20) {
    return [=](LevelManager& lm) {
        lm.moveNumber = moves;
        lm.Goal1Type = type;
        lm.Goal1Number = count;
        lm.TwoGoals = false;
    };
}

size_t Count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<size_t>(std::count(v.begin(), v.end(), s));
}

}  // namespace

TEST(LevelGoals, ColourGoalCountsDownPerPieceAndCompletesOnce) {
    LevelScene s(OneGoal(GoalRed, 3));
    s.SetBoard({
        "RRRRB",
        "BYBYB",
    });
    auto* sound = s.rt.Find("Level")->GetComponent<AudioSource>();

    s.ClearAt(0, 0);
    s.ClearAt(4, 0);  // blue: not this goal
    EXPECT_EQ(s.lm->Goal1Number, 2);
    EXPECT_EQ(s.lm->Goal1Counter->text, ToPersianDigits("2"));
    s.ClearAt(1, 0);
    EXPECT_FALSE(s.lm->IsGoal1Complete);
    s.ClearAt(2, 0);
    EXPECT_EQ(s.lm->Goal1Number, 0);
    EXPECT_EQ(s.lm->Goal1Counter->text, ToPersianDigits("0"));
    EXPECT_TRUE(s.lm->IsGoal1Complete);
    EXPECT_TRUE(s.Showing("Canvas/Top Bar/Goal 1/Tick"));
    EXPECT_FALSE(s.Showing("Canvas/Top Bar/Goal 1/Counter"));
    EXPECT_FALSE(s.grid->GamePlayEnable);

    s.ClearAt(3, 0);  // a further red piece: stays at 0, reports nothing
    EXPECT_EQ(s.lm->Goal1Number, 0);
    EXPECT_EQ(Count(sound->played, "goal-complete"), 1u);
    s.rt.RunFor(3.0);
    EXPECT_EQ(Count(s.canvas->played, LevelManager::kCompleteLevel), 1u);
}

TEST(LevelGoals, SpecialPiecesCountAndFamilyColoursCountOnce) {
    LevelScene s([](LevelManager& lm) {
        lm.moveNumber = 20;
        lm.TwoGoals = true;
        lm.Goal1Type = GoalRed;
        lm.Goal1Number = 5;
        lm.Goal2Type = GoalBlue;
        lm.Goal2Number = 5;
    });
    s.SetBoard({"RcB"});
    s.At(1, 0)->color = GoalRed;  // a red column cleaner serves the red goal
    s.ClearAt(1, 0);
    EXPECT_EQ(s.lm->Goal1Number, 4);

    // A piece whose family colours include both goals counts toward both, and
    // once each even when its own colour matches one of them too.
    MyGamePiece& piece = *s.At(2, 0);
    piece.myFamilyColors = {GoalRed, GoalBlue, GoalBlue};
    s.ClearAt(2, 0);
    EXPECT_EQ(s.lm->Goal1Number, 3);
    EXPECT_EQ(s.lm->Goal2Number, 4);
}

TEST(LevelGoals, ObstacleGoalFollowsTheBoardBeyondTheSurplus) {
    // 14 stones on the board, the goal asks for 10: the offset is 4 and the goal
    // completes when 4 remain.
    LevelScene s(OneGoal(GoalStone, 10));
    s.SetBoard({
        "SSSSSSS",
        "SSSSSSS",
        "RBYGRBY",
    });
    s.lm->FindObstacleGoalOffsets();
    EXPECT_EQ(s.lm->Goal1Offset, 4);

    // A stone that only loses a layer stays on the board: nothing changes.
    s.At(0, 0)->currentStep = 0;
    s.lm->UpdateSpecialGoalsNumber(GoalStone);
    EXPECT_EQ(s.lm->Goal1Number, 10);

    int cleared = 0;
    for (int x = 0; x < 7 && !s.lm->IsGoal1Complete; ++x) {
        s.ClearAt(x, 1);
        ++cleared;
        EXPECT_EQ(s.lm->Goal1Number, 10 - cleared);
    }
    for (int x = 1; x < 7 && !s.lm->IsGoal1Complete; ++x) {
        s.ClearAt(x, 0);
        ++cleared;
    }
    EXPECT_TRUE(s.lm->IsGoal1Complete);
    EXPECT_EQ(cleared, 10);
    EXPECT_EQ(s.lm->FindGoalsLeftInTheScene(GoalStone), 4);
    EXPECT_EQ(s.lm->Goal1Counter->text, ToPersianDigits("0"));
}

TEST(LevelGoals, ObstacleOfAnotherGoalTypeDoesNotRecount) {
    LevelScene s(OneGoal(GoalStone, 2));
    s.SetBoard({"SSU", "SUR"});
    s.lm->FindObstacleGoalOffsets();
    EXPECT_EQ(s.lm->Goal1Offset, 1);
    s.ClearAt(2, 0);  // a bubble
    EXPECT_EQ(s.lm->Goal1Number, 2);
    s.ClearAt(0, 1);
    EXPECT_EQ(s.lm->Goal1Number, 1);
}

TEST(LevelGoals, ClearingDuringADeadLockResetCountsNothing) {
    LevelScene s(OneGoal(GoalRed, 2));
    s.SetBoard({"RRS", "RBS"});
    s.grid->isClearedByDeadLock = true;
    s.ClearAt(0, 0);
    s.ClearAt(1, 0);
    s.ClearAt(2, 0);
    EXPECT_EQ(s.lm->Goal1Number, 2);
    EXPECT_FALSE(s.lm->IsGoal1Complete);
    s.grid->isClearedByDeadLock = false;
    s.ClearAt(0, 1);
    EXPECT_EQ(s.lm->Goal1Number, 1);
}

TEST(LevelGoals, CountersNeverGoBelowZero) {
    LevelScene s(OneGoal(GoalStone, 3));
    s.SetBoard({"SSR"});  // fewer stones than the goal asks: the offset is negative
    s.lm->FindObstacleGoalOffsets();
    s.ClearAt(0, 0);
    EXPECT_EQ(s.lm->Goal1Number, 2);
    s.ClearAt(1, 0);
    EXPECT_EQ(s.lm->Goal1Number, 1);  // the goal can no longer be reached, but never shows less than 0
    EXPECT_GE(s.lm->Goal1Number, 0);
}

TEST(LevelGoals, TwoGoalsWinOnlyWhenBothAreReached) {
    LevelScene s([](LevelManager& lm) {
        lm.moveNumber = 20;
        lm.TwoGoals = true;
        lm.Goal1Type = GoalRed;
        lm.Goal1Number = 1;
        lm.Goal2Type = GoalBlue;
        lm.Goal2Number = 1;
        lm.LevelCompleteScoreMultiplier = 2.5f;
        lm.movesLeftScoreMultiplier = 3.3f;
    });
    s.SetBoard({"RB"});
    s.ClearAt(0, 0);
    EXPECT_TRUE(s.lm->IsGoal1Complete);
    s.rt.RunFor(2.0);
    EXPECT_FALSE(s.CanvasPlayed(LevelManager::kCompleteLevel));
    s.ClearAt(1, 0);
    // Rewards: trunc(2.5 x 2) = 5, trunc(3.3 x 20) = 66, and the total credited,
    // trunc(5 + 66.0) = 71 and the level's base coins.
    EXPECT_EQ(s.lm->Counter1->num, 5);
    EXPECT_EQ(s.lm->Counter2->num, 66);
    EXPECT_EQ(s.lm->Counter3->num, 71 + s.lm->BaseReward());
    s.rt.RunFor(2.0);
    EXPECT_TRUE(s.CanvasPlayed(LevelManager::kCompleteLevel));
    EXPECT_TRUE(s.Showing("Canvas/Award"));
    EXPECT_FALSE(s.rt.Find("Level")->activeSelf());  // the level ends, the win window stays
}

TEST(LevelMoves, EveryMoveBelowSixReplaysTheWarning) {
    LevelScene s(OneGoal(GoalRed, 50, 8));
    auto* warning = s.rt.Find("Canvas/Top Bar/Moves")->GetComponent<Animator>();
    std::vector<int> warnedAt;
    for (int i = 0; i < 8; ++i) {
        const size_t before = Count(warning->played, LevelManager::kMoveCounterWarning);
        s.lm->DecreaseMoveNumber();
        if (Count(warning->played, LevelManager::kMoveCounterWarning) > before) warnedAt.push_back(s.lm->CurrentMoveNumber);
        EXPECT_EQ(s.lm->MoveCounter->text, PersianNumber(s.lm->CurrentMoveNumber));
    }
    EXPECT_EQ(warnedAt, (std::vector<int>{5, 4, 3, 2, 1, 0}));
}

TEST(LevelMoves, GrantedExtraMovesAreAddedOnceAtTheStart) {
    struct Case {
        int stored;
        int expected;
    };
    for (const Case c : {Case{0, 20}, Case{2, 22}}) {
        LevelScene s(OneGoal(GoalRed, 5, 20), [&](PlayerStore& store) { store.SetInt("AdditionalMovement", c.stored); });
        EXPECT_EQ(s.lm->CurrentMoveNumber, c.expected);
        EXPECT_EQ(s.lm->MoveCounter->text, PersianNumber(c.expected));
        EXPECT_EQ(s.StoreInt("AdditionalMovement"), 0);
    }
}

TEST(LevelGoals, AGoalReportedTwiceIsReachedOnce) {
    // Carpet and effects may report a goal again; the win must not start twice.
    LevelScene s(OneGoal(GoalRed, 1));
    s.lm->GoalIsComplete(1);
    s.lm->GoalIsComplete(1);
    s.lm->GoalIsComplete(3);  // no such goal: ignored
    s.rt.RunFor(2.0);
    auto* sound = s.rt.Find("Level")->GetComponent<AudioSource>();
    EXPECT_EQ(Count(sound->played, "goal-complete"), 1u);
    EXPECT_EQ(Count(s.canvas->played, LevelManager::kCompleteLevel), 1u);
}

TEST(LevelGoals, AnObstacleGoalCountsAStoneWhenItsLastLayerGoes) {
    // Two stones of two layers and a goal of one: the surplus is one. A row clear
    // takes a layer from each and changes nothing; the next one breaks both.
    level_test::TableLevel t;
    t.goal1Type = GoalStone;
    t.goal1Number = 1;
    t.rows = {
        "YRPBG",
        "PSGSR",
        "GYRPB",
    };
    LevelScene s(t);
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.grid->GamePlayEnable; }, 3.0));
    ASSERT_EQ(s.lm->Goal1Offset, 1);
    Ref<MyGamePiece> stone(s.At(1, 1));
    ASSERT_TRUE(stone);

    s.grid->StartSequence(s.grid->ClearRow(0, 1, false));
    ASSERT_TRUE(s.rt.RunUntil([&] { return !s.grid->boardIsBusy; }, 5.0));
    ASSERT_TRUE(stone);
    EXPECT_EQ(stone->currentStep, 0);
    EXPECT_EQ(s.lm->Goal1Number, 1) << "a stone that only lost a layer counted";

    s.grid->StartSequence(s.grid->ClearRow(0, 1, false));
    ASSERT_TRUE(s.rt.RunUntil([&] { return s.lm->IsGoal1Complete; }, 2.0));
    EXPECT_FALSE(stone);
    EXPECT_EQ(s.lm->Goal1Number, 0);
}
