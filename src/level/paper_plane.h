#pragma once
// The flying paper plane: the object a fired plane piece becomes. It waits for
// its take-off, flies a cubic curve from its origin cell to its target cell in
// 2 s, hits the target and goes.
//
// The plane object (the board's paperplanePragmatic template) looks like this:
//   <plane>        MyGamePiece (the origin cell, kind PaperPlane), PaperPlane (disabled
//                  until the board has given it its route)
//     "Sprite"     SpriteRenderer, Animator with the state "PaperPlaneTakeOff"

#include <array>

#include "board/piece_type.h"
#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class MyGrid;
class MyGamePiece;

class PaperPlane : public tav::Component {
public:
    tav::Vec2 start;  // world position of the origin cell
    tav::Vec2 end;    // world point the flight ends at
    // Cubic curve control points P0..P3; P2 keeps the template's value on a flight
    // that is level or vertical.
    std::array<tav::Vec2, 4> controlPoints{};
    float speedModifier = 0.5f;  // curve parameter per second: a flight lasts 2 s
    int endOnGridX = 0, endOnGridY = 0;
    float tParam = 0;
    tav::Ref<MyGrid> grid;
    bool flightAllowed = false;
    tav::Vec2 catPosition;
    tav::Vec2 gizmoPosition;
    int startX = 0, startY = 0, endX = 0, endY = 0;
    tav::Ref<MyGamePiece> piece;  // the piece that stood in the target cell at launch
    float controlPointOffsetRange = 2;
    tav::AudioClip targetDestroySound;
    float waitTillTakeOff = 0.7f;
    PieceType partnerType = PieceType::Normal;

    // Origin and target cells; `piece` becomes the board's piece in the target cell.
    void SubmitProperties(int _x1, int _y1, int _x2, int _y2, MyGrid& _grid);

    // Lays out the curve and starts the take-off wait (once the board has given
    // the route; enabling a plane without one does nothing).
    void OnEnable() override;
    void Update() override;

    tav::Sequence TakeOff();
    tav::Sequence GoByTheRoute();

    // A plane object with its flight part, for boards whose scene sets none.
    static tav::Template DefaultTemplate();

private:
    void Arrive();
    bool routeGiven_ = false;
};
