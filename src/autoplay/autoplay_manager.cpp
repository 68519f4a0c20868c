// The automatic player's set-up, its table of combination priorities and the
// logging of finished plays.

#include "autoplay/autoplay_manager.h"

#include <algorithm>
#include <string>

#include "autoplay/result_log.h"
#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/services.h"

std::map<std::pair<PieceType, PieceType>, int> AutoplayManager::DefaultComboTypePriorities() {
    using P = PieceType;
    return {
        {{P::Lighting, P::PaperPlane}, 70},   {{P::Lighting, P::Clear_Row}, 65},
        {{P::Lighting, P::Clear_Column}, 60}, {{P::Lighting, P::Bomb}, 55},
        {{P::PaperPlane, P::PaperPlane}, 50}, {{P::PaperPlane, P::Bomb}, 45},
        {{P::PaperPlane, P::Clear_Row}, 40},  {{P::PaperPlane, P::Clear_Column}, 35},
        {{P::Lighting, P::Normal}, 30},       {{P::PaperPlane, P::Normal}, 27},
        {{P::Clear_Row, P::Normal}, 25},      {{P::Clear_Column, P::Normal}, 20},
        {{P::Bomb, P::Normal}, 15},           {{P::Normal, P::Normal}, 5},
    };
}

int AutoplayManager::PairPriority(PieceType first, PieceType second) const {
    if (auto it = comboTypePriorities.find({first, second}); it != comboTypePriorities.end()) return it->second;
    if (auto it = comboTypePriorities.find({second, first}); it != comboTypePriorities.end()) return it->second;
    return 0;
}

void AutoplayManager::OnEnable() {
    LM = GetComponent<LevelManager>();
    myGrid = GetComponent<MyGrid>();
    RefreshBoardSize();
}

void AutoplayManager::Start() {
    // A range that ends below its start, or plays a level less than once, would
    // never reach its last play and go on loading levels for ever: this play
    // (the board has chosen its level by now) is made and logged, and the run
    // stops after it.
    if (autoplayRange && (autoplayTo < autoplayFrom || autoPlayRepeats < 1)) {
        tav::LogWarning("Autoplay range {} to {} with {} plays per level can never end; this play is the last", autoplayFrom, autoplayTo, autoPlayRepeats);
        autoplayRange = false;
    }
}

void AutoplayManager::RefreshBoardSize() {
    if (!myGrid) myGrid = GetComponent<MyGrid>();
    if (!LM) LM = GetComponent<LevelManager>();
    // The board may have been rebuilt for another level since this was enabled.
    if (MyGrid* grid = myGrid.get()) {
        xDim = grid->xDim;
        yDim = grid->yDim;
    }
}

bool AutoplayManager::IsTarget(int colorValue) const {
    const std::vector<int>& targets = myGrid->targetColors;
    return std::find(targets.begin(), targets.end(), colorValue) != targets.end();
}

void AutoplayManager::SaveAutoplayResult(int levelNumber, int movesUsed, bool win) {
    if (!::SaveAutoplayResult(AutoplayResultPath(), levelNumber, movesUsed, win))
        tav::LogWarning("The play of level {} could not be written to {}", levelNumber, AutoplayResultPath());
    if (onResultSaved) onResultSaved(levelNumber, movesUsed, win);
}
