// Building the board of the loaded level and its first fill.

#include "board/my_grid.h"

void MyGrid::OnEnable() { BuildBoard(); }

void MyGrid::BuildBoard() {}
