// Stand-ins for the hint and the in-game boosters that the board's idle timer and
// press call, so that the board links before they exist. Deleted when they land.

#include "board/my_grid.h"

void MyGrid::HintBestPossibleMatch() {}

void MyGrid::RunInGameBooster(MyGamePiece* /*piece*/) {}
