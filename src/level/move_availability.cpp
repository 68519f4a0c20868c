// Whether a piece, moved one cell toward a neighbour, would make a match: the
// test that keeps new pieces of the refill from offering ready-made moves.

#include "board/my_grid.h"

bool MyGrid::CheckAvailableMatch(int x, int y) const {
    MyGamePiece* piece = IsLive(x, y) ? Pieces.At(x, y) : nullptr;
    if (!piece) return false;
    // CanMatch reads the moving piece's colour from its own cell and never looks
    // at that cell or the neighbour's, so the piece is asked in place: exchanging
    // the two in the grid first would make it compare the neighbour's colour.
    static constexpr Cell kNeighbours[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const Cell d : kNeighbours) {
        const int nx = x + d.x, ny = y + d.y;
        if (!IsLive(nx, ny) || !Pieces.At(nx, ny)) continue;
        if (CanMatch(piece, nx, ny)) return true;
    }
    return false;
}
