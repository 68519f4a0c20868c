#pragma once
// The plain records of a level's layout, as the level table lists them and the
// board keeps them: an obstacle or carpet cell and a predefined coloured piece.

#include "board/piece_type.h"

struct PiecePosition {
    PieceType type = PieceType::Empty;
    int x = 0, y = 0;
    friend bool operator==(const PiecePosition&, const PiecePosition&) = default;
};

struct NormalPiecePosition {
    int color = 0;
    int x = 0, y = 0;
    friend bool operator==(const NormalPiecePosition&, const NormalPiecePosition&) = default;
};
