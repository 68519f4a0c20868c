// Moves and goals: a move taken, a cleared piece counted toward the goals, an
// obstacle goal recounted on the board, and a goal reached.

#include <algorithm>
#include <cmath>

#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/runtime.h"
#include "progress/number_counter.h"
#include "progress/player_keys.h"
#include "presentation/persian_digits.h"

using namespace tav;

namespace {
constexpr int kWarnBelowMoves = 6;
}  // namespace

void LevelManager::DecreaseMoveNumber() {
    if (CurrentMoveNumber > 1) {
        --CurrentMoveNumber;
    } else {
        CurrentMoveNumber = 0;
        // One loss, one out-of-moves window: a move taken while the last one is
        // still settling (the automatic player can) starts no second wait.
        if (!lose && !loseDelay_.Running()) loseDelay_ = StartSequence(LoseAfterDelay());
    }
    ShowMoves();
    if (CurrentMoveNumber < kWarnBelowMoves && MoveCounter) {
        GameObject& label = MoveCounter->gameObject();
        Animator* warning = label.GetComponent<Animator>();
        if (!warning && label.parent()) warning = label.parent()->GetComponent<Animator>();
        if (warning) warning->Play(kMoveCounterWarning);
    }
}

bool LevelManager::ServesGoal(const MyGamePiece& piece, int goalType) {
    if (piece.color == goalType) return true;
    return std::find(piece.myFamilyColors.begin(), piece.myFamilyColors.end(), goalType) !=
           piece.myFamilyColors.end();
}

void LevelManager::CountClearedPiece(const MyGamePiece& piece) {
    // A reshuffle after a dead lock clears pieces that the player did not win.
    if (const MyGrid* board = Board(); board && board->isClearedByDeadLock) return;
    const bool countsOne = piece.type == PieceType::Normal || IsSpecialType(piece.type);
    struct Goal {
        int number;
        int* count;
        int type;
        Ref<Text>* counter;
    };
    Goal goals[] = {{1, &Goal1Number, Goal1Type, &Goal1Counter}, {2, &Goal2Number, Goal2Type, &Goal2Counter}};
    for (Goal& g : goals) {
        if (g.number == 2 && !TwoGoals) break;
        if (!ServesGoal(piece, g.type) || *g.count <= 0) continue;
        if (!countsOne) {
            UpdateSpecialGoalsNumber(g.type);
            continue;
        }
        *g.count = std::max(0, *g.count - 1);
        ShowNumber(*g.counter, *g.count);
        if (*g.count == 0) GoalIsComplete(g.number);
    }
}

void LevelManager::UpdateSpecialGoalsNumber(int goal) {
    if (goal == Goal1Type && Goal1Number > 0) {
        Goal1Number = std::max(0, FindGoalsLeftInTheScene(goal) - Goal1Offset);
        ShowNumber(Goal1Counter, Goal1Number);
        if (Goal1Number == 0) GoalIsComplete(1);
    }
    if (TwoGoals && goal == Goal2Type && Goal2Number > 0) {
        Goal2Number = std::max(0, FindGoalsLeftInTheScene(goal) - Goal2Offset);
        ShowNumber(Goal2Counter, Goal2Number);
        if (Goal2Number == 0) GoalIsComplete(2);
    }
}

int LevelManager::FindGoalsLeftInTheScene(int goalType) const {
    const MyGrid* board = Board();
    if (!board) return 0;
    int count = 0;
    for (int x = 0; x < board->xDim; ++x)
        for (int y = 0; y < board->yDim; ++y) {
            if (board->IsPieceDeleted(x, y)) continue;
            if (const MyGamePiece* piece = MyGrid::Pieces.At(x, y); piece && ServesGoal(*piece, goalType)) ++count;
        }
    return count;
}

int LevelManager::GoalReward() const {
    return static_cast<int>(std::trunc(LevelCompleteScoreMultiplier * (Goal1NumberTotal + Goal2NumberTotal)));
}

int LevelManager::MovesReward() const {
    return static_cast<int>(std::trunc(movesLeftScoreMultiplier * CurrentMoveNumber));
}

int LevelManager::TotalReward() const {
    return static_cast<int>(std::trunc(LevelCompleteScoreMultiplier * (Goal1NumberTotal + Goal2NumberTotal) +
                                       movesLeftScoreMultiplier * CurrentMoveNumber));
}

int LevelManager::BaseReward() const {
    const DifficultyLevels* d = difficultyLevels.empty() ? nullptr : CurrentDifficulty();
    return d ? d->baseCoins : 0;
}

void LevelManager::SetRewardCounters() {
    if (Counter1) Counter1->num = GoalReward();
    if (Counter2) Counter2->num = MovesReward();
    // The total is what the win credits: the level's own coins besides the two rows.
    if (Counter3) Counter3->num = TotalReward() + BaseReward();
    if (BaseRewardText) BaseRewardText->SetText(PersianNumber(BaseReward()));
}

void LevelManager::GoalIsComplete(int GoalNumber) {
    if (GoalNumber != 1 && GoalNumber != 2) return;
    bool& complete = GoalNumber == 1 ? IsGoal1Complete : IsGoal2Complete;
    // A goal is reached once: its sound and the win presentation never repeat.
    if (complete) return;
    const Ref<Image>& icon = GoalNumber == 1 ? Goal1Sprite : Goal2Sprite;
    const Ref<Text>& counter = GoalNumber == 1 ? Goal1Counter : Goal2Counter;
    if (icon)
        if (GameObject* tick = icon->gameObject().Find("Tick")) tick->SetActive(true);
    if (counter) counter->gameObject().SetActive(false);
    if (auto* sound = GetComponent<AudioSource>()) {
        if (GoalNumber == 1) sound->SetEnabled(true);
        if (GoalComplete) sound->PlayOneShot(GoalComplete);
    }
    complete = true;

    if (!AllGoalsComplete()) return;
    SetPlay(false);
    // The level is won: a refill still running must not give play back, or the
    // player could spend moves after the reward was counted.
    if (MyGrid* board = Board()) board->canEnableGamePlayAfterFill = false;
    RefreshCurrencyLabels();
    SetRewardCounters();
    if (gameObject().activeInHierarchy()) StartSequence(PlayAnimation(kCompleteLevel));
}

void LevelManager::SetPlay(bool enabled) {
    if (MyGrid* board = Board()) board->GamePlayEnable = enabled;
}
