#pragma once
// The moves the hint can show: every swap of a normal piece with a neighbour
// that makes a match, and the choice of the best one.

#include <vector>

#include "board/cell.h"
#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "board/piece_type.h"

namespace hints {

// One possible move: the piece that moves, the direction it moves in (one cell),
// the pieces it would match (without the neighbour it swaps with) and the shape.
struct HintMove {
    tav::Ref<MyGamePiece> moving;
    int dx = 0, dy = 0;
    PieceList matched;
    PatternType pattern = PatternType::None;
};

// The directions a piece is tried in, in this order: left, right, up, down.
inline constexpr Cell kDirections[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// Every move on the board, column by column from the left, each column from the
// top, each piece's directions in the order above.
std::vector<HintMove> CollectMoves(MyGrid& grid);

// The move that matches the most pieces; among equals the larger pattern value,
// then the first collected. Null for an empty list.
const HintMove* BestMove(const std::vector<HintMove>& moves);

// The hint animation that shows a move in that direction: right 1, left 2,
// down 3, up 4.
int HintKindForDirection(int dx, int dy);

// The tint of the "Background For Help" image behind a hinted piece of colour
// `color` (alpha 1 of 255: the hint animation brings it up); false for a colour
// that keeps its tint.
bool HelpTintOf(int color, tav::Color& tint);

}  // namespace hints
