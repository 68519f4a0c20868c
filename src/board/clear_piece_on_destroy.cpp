/*
 * Calls Clear(true) on the object's MySpecialPiece, or does nothing without one.
 */
#include "board/clear_piece_on_destroy.h"

#include "board/my_game_piece.h"

void ClearPieceOnDestroy::OnDestroy() {
    if (auto* piece = GetComponent<MySpecialPiece>()) piece->Clear(true);
}
