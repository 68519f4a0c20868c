// A special piece: row cleaner, column cleaner, bomb, paper plane or lighting.
// It is locked for its first second on the board, fires once, and leaves the
// board at once when it fires (a paper plane leaves with its launch).

#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "level/board_effects.h"
#include "platform/runtime.h"
#include "platform/services.h"

void MySpecialPiece::Start() {
    MyGamePiece::Start();
    locked = true;
    StartSequence(UnlockAfterDelay(1));
}

void MySpecialPiece::Clear(bool isNessesory) {
    if (!isNessesory) return;
    // Only the piece that still stands in its cell hands the cell to a placeholder;
    // a special cleared a second time (two effects in one frame) just goes.
    MyGrid* board = grid.get();
    if (board && board->IsLive(x, y) && MyGrid::Pieces.At(x, y) == this) {
        MyGrid::Pieces[x][y].Reset();
        board->SpawnNewPiece(x, y, PieceType::Empty);
    }
    runtime().Destroy(gameObject());
}

tav::Sequence MySpecialPiece::UnlockAfterDelay(float delay) {
    co_await tav::Wait(delay);
    // A special that has fired meanwhile stays locked: it is being consumed.
    if (!isOperating) locked = false;
}

void MySpecialPiece::playDestroyAudio() {
    if (!DestroyAudio) return;
    tav::AudioSource* source = gameObject().GetComponent<tav::AudioSource>();
    if (!source) source = &gameObject().AddComponent<tav::AudioSource>();
    source->PlayOneShot(DestroyAudio);
}

void MySpecialPiece::DoVibrate() {
    if (!VibrationAnimation) return;
    if (auto* animator = gameObject().GetComponent<tav::Animator>()) {
        if (!animator->HasState(VibrationAnimation.name)) animator->AddState(VibrationAnimation);
        animator->Play(VibrationAnimation.name);
    }
}

void MySpecialPiece::DoOperation(bool forceCarpeting) {
    if (isOperating) return;
    MyGrid* board = grid.get();
    if (!board) {
        tav::LogWarning("MySpecialPiece::DoOperation: the piece at {},{} belongs to no board", x, y);
        return;
    }
    isOperating = true;
    locked = true;
    effects::SpawnExplosion(*board, Explosion, x, y);
    effects::PlayOnBoard(*board, DestroyAudio);

    switch (SpecialType) {
        case SpecialPiecesTypes::RowCleaner:
            board->StartSequence(board->ClearRow(x, y, forceCarpeting));
            break;
        case SpecialPiecesTypes::ColumnCleaner:
            board->StartSequence(board->ClearColumn(x, y, forceCarpeting));
            break;
        case SpecialPiecesTypes::PaperPlane:
            // A plane fired by a chain launches at once and takes off 0.25 s later.
            board->StartSequence(board->PaperPlane(tav::Ref<MySpecialPiece>(this), true, fastOperation, 0.25f));
            break;
        case SpecialPiecesTypes::Bomb:
            board->StartSequence(board->Bomb(x, y, forceCarpeting));
            break;
        case SpecialPiecesTypes::Lighting:
            // -10: the colour clearing picks the most frequent colour itself.
            board->StartSequence(board->ClearColor(tav::Ref<MyGamePiece>(this), -10));
            break;
    }

    if (SpecialType != SpecialPiecesTypes::PaperPlane) {
        Clear(true);
        return;
    }
    // The double-plane booster sends a second plane from the same piece, unless
    // the plane carries a partner's effect.
    if (board->doublePlane && (board->partnerPiece == PieceType::Empty || board->partnerPiece == PieceType::Normal)) {
        board->partnerPiece = PieceType::Normal;
        board->StartSequence(board->PaperPlane(tav::Ref<MySpecialPiece>(this), true, selected, 0.0f));
    }
}
