// A piece's data side: taking its cell and kind, its colour and its look.

#include "board/my_game_piece.h"

#include "board/my_grid.h"
#include "board/piece_catalog.h"
#include "level/level_manager.h"
#include "platform/runtime.h"
#include "platform/services.h"

MyGrid* MyGamePiece::GridRef() const { return grid.get(); }

std::vector<int> PieceColor::InPlay(const LevelManager* lm) {
    // A colour number without a look (a level table's typo) is left out rather
    // than given to a piece that could not be drawn.
    std::vector<int> colours;
    if (lm)
        for (int c : lm->availableNormalPieces)
            if (c >= 0 && c < PieceColor::Count) colours.push_back(c);
    if (colours.empty()) colours = {0, 1, 2, 3, 4};
    return colours;
}

void MyGamePiece::Awake() {
    myFamilyColors.clear();
    const PieceCatalog& catalog = PieceCatalog::Shipped();
    for (PieceType member : myFamily) myFamilyColors.push_back(catalog.ColorOf(member));
    currentStep = static_cast<int>(steps.size()) - 1;
}

void MyGamePiece::Start() {
    if (grid) levelManager = grid->LM;
}

void MyGamePiece::SubmitProperties(int _x, int _y, MyGrid& _grid, PieceType _type) {
    grid = &_grid;
    x = _x;
    y = _y;
    type = _type;
    levelManager = _grid.LM;
    if (type == PieceType::Normal) {
        color = RandomExcept();
        ShowSprite(NormalSprites[static_cast<size_t>(color)]);
    }
}

int MyGamePiece::RandomExcept() const {
    if (grid) return grid->RandomExcept(color);
    // A piece outside a board draws from its session.
    const std::vector<int> colours = PieceColor::InPlay(levelManager.get());
    std::vector<int> others;
    for (int c : colours)
        if (c != color) others.push_back(c);
    if (others.empty()) return colours.front();
    return others[static_cast<size_t>(runtime().random().Range(0, static_cast<int>(others.size())))];
}

void MyGamePiece::SetColor2(int color2) {
    if (color2 == -1) color2 = RandomExcept();
    SetPredefinedColor(color2);
}

void MyGamePiece::SetPredefinedColor(int color2) {
    color = color2;
    if (color >= 0 && color < PieceColor::Count)
        ShowSprite(NormalSprites[static_cast<size_t>(color)]);
    else
        tav::LogWarning("Piece at {},{} has colour {}, which has no look", x, y, color);
}

void MyGamePiece::ShowSprite(const tav::Sprite& sprite) {
    if (tav::GameObject* child = gameObject().Find("Sprite"))
        if (auto* renderer = child->GetComponent<tav::SpriteRenderer>()) renderer->sprite = sprite;
}
