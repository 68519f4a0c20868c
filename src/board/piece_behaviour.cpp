// Piece behaviour: moving, clearing, losing layers and hint animations.
//
// Only the overridable operations have bodies here for now, so that the piece's
// virtual table is complete; they do nothing until the behaviour is written.

#include "board/my_game_piece.h"
#include "platform/services.h"

void MyGamePiece::Clear(bool /*isNessesory*/) {
    tav::LogWarning("MyGamePiece::Clear: clearing pieces is not available yet");
}

void MyGamePiece::ShowBackgroundForHelp(int /*Kind*/) {}
