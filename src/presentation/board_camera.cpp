// Fitting the board into the board area of the layout.

#include "presentation/board_camera.h"

#include <algorithm>

#include "board/my_grid.h"

using tav::Camera;
using tav::GameObject;
using tav::SpriteRenderer;
using tav::Vec2;

// The bounds start inverted, minimum at the grid size and maximum at -1, so the first live cell
// sets both ends and a grid without live cells comes back empty().
CellBounds LiveCellBounds(const MyGrid& grid) {
    CellBounds b{grid.xDim, -1, grid.yDim, -1};
    for (int x = 0; x < grid.xDim; ++x)
        for (int y = 0; y < grid.yDim; ++y) {
            if (!grid.IsLive(x, y)) continue;
            b.minX = std::min(b.minX, x);
            b.maxX = std::max(b.maxX, x);
            b.minY = std::min(b.minY, y);
            b.maxY = std::max(b.maxY, y);
        }
    return b;
}

void BoardCamera::LateUpdate() { Fit(); }

void BoardCamera::Fit() {
    Camera* camera = GetComponent<Camera>();
    const MyGrid* board = grid.get();
    if (!camera || !board) return;
    const CellBounds cells = LiveCellBounds(*board);
    if (cells.empty()) return;

    const float columns = static_cast<float>(cells.columns()) + 2 * frameMargin;
    const float rows = static_cast<float>(cells.rows()) + 2 * frameMargin;
    // The tightest limit wins: nine columns and rows with a 0.2 margin make 9.4 each, so a 1080 x
    // 1920 area allows 114.9 across, 204.3 up, and 114.9 is taken over the 150 cap.
    const float cell = std::min({area.width() / columns, area.height() / rows, largestCell});
    if (cell <= 0) return;
    cellPixels_ = cell;
    camera->orthographicSize = kReferenceHeight / 2 / cell;

    // The middle of the live cells, in the world, goes to the middle of the area.
    const Vec2 first = board->GetWorldPosition(cells.minX, cells.minY);
    const Vec2 last = board->GetWorldPosition(cells.maxX, cells.maxY);
    const Vec2 middle{(first.x + last.x) / 2, (first.y + last.y) / 2};
    const Vec2 areaCentre = area.centre();
    GameObject& cameraObject = gameObject();
    // The camera moves opposite to the area's offset: with 120 pixels a cell, an area centred 96
    // pixels up puts the camera 0.8 units below the board's middle.
    cameraObject.SetPosition(Vec2{middle.x - areaCentre.x / cell, middle.y - areaCentre.y / cell});

    if (SpriteRenderer* back = background.get()) {
        // Read after orthographicSize is set, so the background gets the new view's size.
        const Vec2 view = camera->visibleSize();
        back->size = view;
        back->gameObject().SetPosition(cameraObject.position().xy());
    }
}
