#pragma once
// Pieces of a board tutorial's look that follow the board: the board's size is known
// only once its level is loaded, so they take their places when they are switched on.

#include <vector>

#include "platform/ref.h"
#include "platform/scene.h"
#include "tutorials/board_tutorial.h"

// Puts its object on a board cell (plus an offset in world units).
class TutorialCellAnchor : public tav::Component {
public:
    tav::Ref<MyGrid> grid;
    BoardTutorial::Piece cell;
    tav::Vec2 offset{};

    void OnEnable() override;
};

// A dimming page with a hole: four dark bands ("Top", "Bottom", "Left", "Right",
// children of its first child) laid around the cells that may be touched.
class TutorialDimPage : public tav::Component {
public:
    tav::Ref<MyGrid> grid;
    std::vector<BoardTutorial::Piece> hole;
    bool wholeBoard = false;  // the hole is the whole board: everything around it is dimmed
    // How far the bands reach from the board's centre, in world units: past the edges of
    // the view, and no farther (each band is drawn as one picture).
    float reach = 12;

    void OnEnable() override;
};

// The same page in the interface, around an object of the interface (a button): its
// picture's box, `margin` reference pixels larger on every side, is left clear.
class TutorialInterfaceDimPage : public tav::Component {
public:
    tav::Ref<tav::GameObject> target;
    float margin = 16;
    // How far the bands reach from the screen's centre, in reference pixels: past the
    // edges of the widest window.
    tav::Vec2 reach{1080, 1920};

    void OnEnable() override;
};

// Puts its object on another object of the interface (plus an offset in reference
// pixels), where that one is when this is switched on.
class TutorialInterfaceAnchor : public tav::Component {
public:
    tav::Ref<tav::GameObject> target;
    tav::Vec2 offset{};

    void OnEnable() override;
};
