#pragma once
// Fits the level's board into its part of the screen. The interface is laid out
// in reference pixels of the 1080 x 1920 portrait layout; the board lives in the
// world, one unit a cell. This component, on the main camera, turns the camera
// so that the board's live cells, with their frame, fill the board area of the
// layout as far as they can and sit centred in it, whatever the board's size
// (up to 9 x 9, and boards with cells cut out), and stretches the level
// background over the whole view behind it.

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

class MyGrid;

// A rectangle of the reference layout: x to the right, y up, origin at the centre.
struct ReferenceRect {
    float left = -540, right = 540, bottom = -960, top = 960;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
    tav::Vec2 centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

// The live cells' extent: columns minX..maxX, rows minY..maxY; empty when no cell is live.
struct CellBounds {
    int minX = 0, maxX = -1, minY = 0, maxY = -1;
    bool empty() const { return maxX < minX || maxY < minY; }
    int columns() const { return maxX - minX + 1; }
    int rows() const { return maxY - minY + 1; }
};
CellBounds LiveCellBounds(const MyGrid& grid);

class BoardCamera : public tav::Component {
public:
    static constexpr float kReferenceHeight = 1920;

    tav::Ref<MyGrid> grid;
    tav::Ref<tav::SpriteRenderer> background;  // stretched to cover the view
    ReferenceRect area;              // where the board goes
    float frameMargin = 0.2f;        // cells of frame kept inside the area on every side
    float largestCell = 150;         // reference pixels: small boards stay a comfortable size

    // Reference pixels per board cell, once fitted.
    float cellPixels() const { return cellPixels_; }

    void LateUpdate() override;
    // Fits the camera to the board as it is now.
    void Fit();

private:
    float cellPixels_ = 0;
};
