// Stand-ins for the special pieces' effects, obstacles and carpet, so that the
// board's moves link and play before those effects exist. Each does nothing (or
// only the bookkeeping the refill relies on). Deleted when the effects land.

#include "board/my_grid.h"

void MySpecialPiece::DoOperation(bool /*forceCarpeting*/) {}

void MyGrid::CombineSpecialPieces(MyGamePiece* /*P1*/, MyGamePiece* /*P2*/) {}

tav::Sequence MyGrid::ClearColor(tav::Ref<MyGamePiece> /*originPiece*/, int /*color*/) { co_return; }

void MyGrid::CarpetMyBrother(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}

void MyGrid::DoCarpeting(const PieceList& /*pieces*/) {}

// Obstacles next to cleared cells are not hit yet; the list is still emptied.
void MyGrid::ClearAroundPieces() { completeList.clear(); }

void MyGrid::ClearAllPieces(bool /*carpetAll*/) {}

// The board query of colour clearing (moves with it when colour clearing lands).
int MyGrid::FindCountOfColorOnScene(int color) const {
    int count = 0;
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y)
            if (const MyGamePiece* p = IsPieceDeleted(x, y) ? nullptr : Pieces.At(x, y))
                count += p->type == PieceType::Normal && p->color == color;
    return count;
}
