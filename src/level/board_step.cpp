// The board's per-frame step: goals reached leave the target colours, the idle
// timer hands the move to the automatic player or shows a hint, and touching the
// board ends the hint animations.

#include <algorithm>
#include <vector>

#include "autoplay/autoplay_manager.h"
#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/input.h"
#include "platform/runtime.h"

namespace {

void RemoveOne(std::vector<int>& list, int value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

}  // namespace

void MyGrid::Update() {
    LevelManager* lm = LM.get();
    if (lm) {
        if (lm->Goal1Number == 0) RemoveOne(targetColors, lm->Goal1Type);
        if (lm->TwoGoals && lm->Goal2Number == 0) RemoveOne(targetColors, lm->Goal2Type);
    }

    // A key or the pointer held down anywhere (on a piece or not) counts as a touch.
    const tav::InputState& input = runtime().input();
    const bool touching = runtime().pressedObject() != nullptr || input.pointerHeld || input.keyHeld;
    const float threshold = lm ? lm->timeBetweenMoves : 5.0f;
    const float dt = runtime().time().deltaTime;
    if (lm && lm->autoPlay) {
        AutoplayManager* player = autoplayManager ? autoplayManager.get() : lm->autoplayManager.get();
        if (player) runtime().time().timeScale = player->timeScale;
        if (GamePlayEnable && !boardIsBusy) {
            freeTime = touching ? 0 : freeTime + dt;
            if (freeTime >= threshold) {
                if (player) player->Autoplay();
                freeTime = 0;
            }
        }
    } else if (GamePlayEnable && enableHelp) {
        freeTime = touching ? 0 : freeTime + dt;
        if (freeTime >= threshold) {
            HintBestPossibleMatch();
            freeTime = 0;
        }
    }

    // Touching the board while a hint shows, or play or hints turned off, ends
    // every hint animation at the end of its cycle.
    if (!(GamePlayEnable && enableHelp && (!touching || !isHelpShowing))) {
        for (int x = 0; x < Pieces.width(); ++x)
            for (int y = 0; y < Pieces.height(); ++y)
                if (MyGamePiece* piece = Pieces.At(x, y))
                    if (piece->type != PieceType::Bubble && piece->type != PieceType::Stone) piece->StopAfterEnd = true;
    }
}
