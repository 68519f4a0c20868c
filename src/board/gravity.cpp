// Gravity and refill: pieces fall into emptied cells one row per step, new ones
// enter from above the top row or appear under cells nothing can fall through,
// cascades are swept after every settled board, and play is given back once the
// board is stable.

#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/runtime.h"

namespace {

// Normal and special pieces fall, and so do obstacles whose kind says so.
bool IsFalling(const MyGamePiece* piece) {
    return piece && piece->type != PieceType::Empty &&
           (piece->type == PieceType::Normal || IsSpecialType(piece->type) || piece->moveByFillBoard);
}

bool IsPlaceholder(const MyGamePiece* piece) { return piece && piece->type == PieceType::Empty; }

}  // namespace

void MyGrid::Fill() {
    if (isFilling) return;  // the running cycle picks up the new holes
    StartSequence(RefillCycle());
}

tav::Sequence MyGrid::FillWithDelay(float waitAmount) {
    co_await tav::Wait(waitAmount);
    Fill();
}

tav::Sequence MyGrid::RefillCycle() {
    boardIsBusy = isFilling = true;
    ClearAroundPieces();
    do {
        co_await tav::Wait(6 * FillTime);
        while (FillStep()) co_await tav::Wait(FillTime);
    } while (ClearAllValidMatches(false));

    // The board is stable.
    selectedPieces.clear();
    const bool lost = LM && LM->lose;
    if (!lost && canEnableGamePlayAfterFill) {
        GamePlayEnable = true;
        enableHelp = true;
    }
    isFilling = boardIsBusy = isClearedByDeadLock = false;
}

// A new Normal piece that would offer a ready-made move takes another colour, once.
static void ApplyNewPieceColourRule(MyGrid& grid, MyGamePiece* piece) {
    if (!piece) return;
    if (grid.CheckAvailableMatch(piece->x, piece->y)) piece->SetColor2(grid.RandomExcept(piece->color));
}

bool MyGrid::FillStep() {
    bool changed = false;
    const float fallTime = 1.75f * FillTime;

    // Replaces the placeholder in (x, y) by a new Normal piece created in place.
    auto createInPlace = [&](int x, int y) {
        if (MyGamePiece* placeholder = Pieces.At(x, y)) runtime().Destroy(placeholder->gameObject());
        Pieces[x][y].Reset();
        ApplyNewPieceColourRule(*this, SpawnNewPiece(x, y, PieceType::Normal));
    };
    // Moves `piece` from its cell into the placeholder's cell (tx, ty), leaving a
    // placeholder behind.
    auto fallInto = [&](MyGamePiece* piece, int tx, int ty) {
        const int fromX = piece->x, fromY = piece->y;
        if (MyGamePiece* placeholder = Pieces.At(tx, ty)) runtime().Destroy(placeholder->gameObject());
        piece->Move(tx, ty, fallTime);
        Pieces[tx][ty] = piece;
        SpawnNewPiece(fromX, fromY, PieceType::Empty);
    };

    for (int y = yDim - 2; y >= 0; --y) {
        for (int i = 0; i < xDim; ++i) {
            const int x = inverse ? xDim - 1 - i : i;
            const bool holeBelow = !IsPieceDeleted(x, y + 1) && IsPlaceholder(Pieces.At(x, y + 1));
            if (!holeBelow) continue;
            MyGamePiece* here = IsPieceDeleted(x, y) ? nullptr : Pieces.At(x, y);

            if (IsFalling(here)) {
                fallInto(here, x, y + 1);
                changed = true;
                continue;
            }

            // A blocking cell over a hole.
            if (y == 0) {
                createInPlace(x, 1);
                changed = true;
                continue;
            }
            bool moved = false;
            for (int up = y - 1; up >= 0; --up) {
                MyGamePiece* item = IsPieceDeleted(x, up) ? nullptr : Pieces.At(x, up);
                if (!item || item->type == PieceType::Empty || !item->moveByFillBoard) continue;
                for (int down = y + 1; down < yDim; ++down) {
                    if (IsPieceDeleted(x, down) || !IsPlaceholder(Pieces.At(x, down))) continue;
                    fallInto(item, x, down);
                    moved = true;
                    break;
                }
            }
            if (!moved) createInPlace(x, y + 1);
            changed = true;
        }
    }

    for (int x = 0; x < xDim; ++x) {
        if (IsPieceDeleted(x, 0) || !IsPlaceholder(Pieces.At(x, 0))) continue;
        runtime().Destroy(Pieces.At(x, 0)->gameObject());
        Pieces[x][0].Reset();
        MyGamePiece* piece = SpawnNewPiece(x, 0, PieceType::Normal);
        if (!piece) continue;
        const tav::Vec2 above = GetWorldPosition(x, -1);
        piece->gameObject().SetPosition(tav::Vec3{above.x, above.y, 0});
        piece->Move(x, 0, fallTime);
        ApplyNewPieceColourRule(*this, piece);
        changed = true;
    }
    return changed;
}
