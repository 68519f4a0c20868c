// The level table: choosing the level when the board is created and reading its line.

#include "board/my_grid.h"

void MyGrid::Awake() { ChooseAndLoadLevel(); }

void MyGrid::ChooseAndLoadLevel() {}

void MyGrid::LoadLevelProperties(int /*LevelNumber*/) {}

MyGrid::PieceType MyGrid::InitializeObstacleMode(std::string_view InputMode) {
    return PieceTypeFromName(InputMode).value_or(PieceType::Bubble);
}
