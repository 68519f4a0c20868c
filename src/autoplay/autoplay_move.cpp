// Performing the automatic player's move through the board, as a player would:
// a swap, or a special piece set off where it stands.

#include "autoplay/autoplay_manager.h"
#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "platform/services.h"

// ---- The move ----------------------------------------------------------------------

void AutoplayManager::PerformMove(const AutoplayDecision& decision) {
    MyGrid* grid = myGrid.get();
    if (!grid) return;
    if (decision.kind == AutoplayDecision::Kind::None) {
        tav::LogInfo("No moves available!");
        grid->isClearedByDeadLock = true;
        grid->ClearAllPieces(false);
        return;
    }
    MyGamePiece* a = decision.move.pieceA.get();
    MyGamePiece* b = decision.move.pieceB.get();
    if (!a || !b) return;
    if (!(decision.move.direction == Vector2Int{0, 0})) {
        grid->SwapPieces(a, b);
        return;
    }
    if (auto* special = dynamic_cast<MySpecialPiece*>(a)) special->DoOperation(false);
    if (b != a)
        if (auto* other = dynamic_cast<MySpecialPiece*>(b)) other->DoOperation(false);
}

void AutoplayManager::Autoplay() { PerformMove(ChooseMove()); }

