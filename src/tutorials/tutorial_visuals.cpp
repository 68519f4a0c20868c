#include "tutorials/tutorial_visuals.h"

#include <algorithm>
#include <cmath>

#include "board/my_grid.h"
#include "platform/presentation.h"

namespace {

// Lays the four dark bands of a page around the hole [left, right] x [bottom, top],
// out to `reach` on each side; each band's picture (a sprite or an image) is sized to it.
void PlaceBands(tav::GameObject& page, float left, float right, float bottom, float top, tav::Vec2 reach) {
    tav::GameObject& bands = *page.children().front();
    page.SetPosition(tav::Vec3{0, 0, 0});
    bands.SetPosition(tav::Vec3{0, 0, 0});
    auto place = [&](const char* name, float x0, float x1, float y0, float y1) {
        tav::GameObject* band = bands.Find(name);
        if (!band) return;
        band->SetPosition(tav::Vec3{(x0 + x1) / 2, (y0 + y1) / 2, 0});
        const tav::Vec2 size{x1 - x0, y1 - y0};
        if (auto* sprite = band->GetComponent<tav::SpriteRenderer>()) sprite->size = size;
        if (auto* picture = band->GetComponent<tav::Image>()) picture->size = size;
        band->SetActive(true);
    };
    place("Top", -reach.x, reach.x, top, reach.y);
    place("Bottom", -reach.x, reach.x, -reach.y, bottom);
    place("Left", -reach.x, left, bottom, top);
    place("Right", right, reach.x, bottom, top);
}

}  // namespace

void TutorialCellAnchor::OnEnable() {
    if (!grid) return;
    const tav::Vec2 at = grid->GetWorldPosition(cell.x, cell.y);
    gameObject().SetPosition(tav::Vec3{at.x + offset.x, at.y + offset.y, 0});
}

void TutorialDimPage::OnEnable() {
    if (!grid || gameObject().children().empty()) return;
    // The hole's edges in world units: cells are one unit wide, centred on their position.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    std::vector<BoardTutorial::Piece> cells = hole;
    if (wholeBoard) cells = {{0, 0}, {grid->xDim - 1, grid->yDim - 1}};
    for (const auto& c : cells) {
        const tav::Vec2 at = grid->GetWorldPosition(c.x, c.y);
        left = std::min(left, at.x - 0.5f);
        right = std::max(right, at.x + 0.5f);
        bottom = std::min(bottom, at.y - 0.5f);
        top = std::max(top, at.y + 0.5f);
    }
    if (cells.empty()) left = right = bottom = top = 0;  // one dark page, no hole
    PlaceBands(gameObject(), left, right, bottom, top, tav::Vec2{reach, reach});
}

void TutorialInterfaceDimPage::OnEnable() {
    if (!target || gameObject().children().empty()) return;
    const tav::Vec3 at = target->position();
    const tav::Vec2 scale = target->worldScale();
    const auto* image = target->GetComponent<tav::Image>();
    const tav::Vec2 size = image ? image->size : tav::Vec2{0, 0};
    const float halfW = size.x * std::abs(scale.x) / 2 + margin, halfH = size.y * std::abs(scale.y) / 2 + margin;
    const float left = at.x - halfW, right = at.x + halfW, bottom = at.y - halfH, top = at.y + halfH;
    PlaceBands(gameObject(), left, right, bottom, top, reach);
}

void TutorialInterfaceAnchor::OnEnable() {
    if (!target) return;
    const tav::Vec3 at = target->position();
    gameObject().SetPosition(tav::Vec3{at.x + offset.x, at.y + offset.y, 0});
}
