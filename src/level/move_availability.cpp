// Whether a piece, moved one cell toward a neighbour, would make a match: the
// test that keeps new pieces of the refill from offering ready-made moves.

#include <utility>

#include "board/my_grid.h"

bool MyGrid::CheckAvailableMatch(int x, int y) const {
    MyGamePiece* piece = IsLive(x, y) ? Pieces.At(x, y) : nullptr;
    if (!piece) return false;
    // CanMatch reads the moving piece's colour from its own cell and never looks
    // at that cell or the neighbour's, so the piece is asked in place: exchanging
    // the two in the grid first would make it compare the neighbour's colour.
    static constexpr std::pair<int, int> kNeighbours[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& [dx, dy] : kNeighbours) {
        const int nx = x + dx, ny = y + dy;
        if (!IsLive(nx, ny) || !Pieces.At(nx, ny)) continue;
        if (CanMatch(piece, nx, ny)) return true;
    }
    return false;
}
