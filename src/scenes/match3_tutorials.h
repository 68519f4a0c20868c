#pragma once
// The board's tutorials in the level scene (see match3_tutorials.cpp).

namespace tav {
class Runtime;
class GameObject;
}  // namespace tav

class MyGrid;

// Creates the "Tutorials" manager with one tutorial per level of data/tutorials.json
// and makes it the board's event manager; `canvas` is the level's interface, whose
// booster bar level 14's tutorial points at. Call it after the booster bar is built
// and before the windows: the manager is the canvas's child, and what the canvas
// gets after it draws over the tutorials' boxes.
void BuildBoardTutorials(tav::Runtime& rt, MyGrid& grid, tav::GameObject& canvas);
