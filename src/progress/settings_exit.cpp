// The level's exit window: opened from the settings bar or by the back key, it
// stops play and shows the goals the player would give up; its close button (or
// the back key again) gives play back, its leave button returns to the main page
// (settings_return.cpp).

#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "progress/settings.h"

using tav::GameObject;
using tav::Image;
using tav::Ref;

namespace {

void ShowGoal(const Ref<Image>& image, const LevelManager& level, int goalType, bool shown) {
    if (!image) return;
    if (goalType >= 0 && goalType < static_cast<int>(level.GoalsTypes.size()))
        image->sprite = level.GoalsTypes[static_cast<size_t>(goalType)];
    image->gameObject().SetActive(shown);
}

}  // namespace

bool Settings::LevelIsEnding() const {
    const LevelManager* level = Level();
    if (!level) return false;
    // No moves left: the out-of-moves window (or the win of the last cascade) is on its way.
    return !level->gameObject().activeInHierarchy() || level->lose || level->AllGoalsComplete() ||
           level->CurrentMoveNumber <= 0;
}

void Settings::Exit() {
    if (exitWindowOpen || loadingMainPage || LevelIsEnding()) return;
    exitWindowOpen = true;
    if (Grid) {
        playBeforeExit_ = Grid->GamePlayEnable;
        Grid->GamePlayEnable = false;
    }
    if (const LevelManager* level = Level()) {
        // One goal stands alone in the middle of the window, with no empty slot beside it.
        if (!level->TwoGoals && !exitGoalCentred_ && Goal1InExitWindow && Goal1InExitWindow->gameObject().parent()) {
            exitGoalCentred_ = true;
            GameObject* window = Goal1InExitWindow->gameObject().parent();
            LevelManager::CentreSingleGoal(Goal1InExitWindow, Goal2InExitWindow, Ref<Image>(window->GetComponent<Image>()));
        }
        ShowGoal(Goal1InExitWindow, *level, level->Goal1Type, !level->IsGoal1Complete);
        ShowGoal(Goal2InExitWindow, *level, level->Goal2Type, level->TwoGoals && !level->IsGoal2Complete);
    }
    if (Canvas) Canvas->Play(kExitIn);
}

void Settings::Continue() {
    // Once the leave button is pressed the level is being left: no play comes back.
    if (!exitWindowOpen || loadingMainPage) return;
    CloseExitWindow();
    // Play comes back as it was; a refill that ended meanwhile has given it back already,
    // and an effect still running gives it back when it ends.
    if (Grid && !LevelIsEnding() && (playBeforeExit_ || !Grid->boardIsBusy)) Grid->GamePlayEnable = true;
}

void Settings::CloseExitWindow() {
    exitWindowOpen = false;
    if (Canvas) Canvas->Play(kExitOut);
}

void Settings::Update() {
    if (exitWindowOpen && (LevelIsEnding() || loadingMainPage)) {
        // The end's own window takes over (or the level is being left): this one goes, play stays as it is.
        if (!loadingMainPage) CloseExitWindow();
        return;
    }
    if (!runtime().input().backPressedThisFrame || loadingMainPage) return;
    if (exitWindowOpen)
        Continue();
    else
        Exit();
}
