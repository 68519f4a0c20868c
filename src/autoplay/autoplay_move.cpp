// Performing the automatic player's move through the board, as a player would:
// a swap, or a special piece set off where it stands.

#include "autoplay/autoplay_manager.h"
#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "level/level_manager.h"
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
    if (!(decision.move.direction == Cell{0, 0})) {
        grid->SwapPieces(a, b);
        return;
    }
    // Set off in place the way a player's double tap does it: a special that is
    // locked or already going off is left alone, and firing one costs a move, so
    // that the moves the automatic player uses are the moves a player would.
    bool fired = false;
    auto fire = [&](MyGamePiece* piece) {
        auto* special = dynamic_cast<MySpecialPiece*>(piece);
        if (!special || special->locked || special->isOperating) return;
        grid->PlayerPlayed = true;
        special->DoOperation(false);
        fired = true;
    };
    fire(a);
    if (b != a) fire(b);
    if (fired && LM) LM->DecreaseMoveNumber();
}

void AutoplayManager::Autoplay() { PerformMove(ChooseMove()); }

