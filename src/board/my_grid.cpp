// The board model: the piece grid, world positions, spawning pieces from their
// templates and drawing colours.

#include "board/my_grid.h"

#include <string>

#include "level/level_manager.h"
#include "platform/runtime.h"
#include "platform/services.h"

// Holds the board's pieces in one static grid, converts cells to world positions and fills cells
// with pieces built from templates. SpawnNewPiece places the object with GetWorldPosition, stores
// it in Pieces and then calls SubmitProperties, which for a Normal piece comes back to
// RandomExcept for the colour. Pieces must be resized before spawning, because a cell outside it
// is refused.
PieceGrid MyGrid::Pieces;

void PieceGrid::Resize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    cells_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), {});
}

tav::Ref<MyGamePiece>& PieceGrid::Cell(int x, int y) {
    // Column x starts at x * height_: in a grid 9 cells high, (2, 3) is entry 2 * 9 + 3 = 21.
    if (InBounds(x, y)) return cells_[static_cast<size_t>(x) * height_ + y];
    tav::LogError("Pieces: cell {},{} is outside the {} x {} grid", x, y, width_, height_);
    // An earlier caller may have stored a piece through this reference, so it is emptied before
    // being handed out again.
    scratch_.Reset();
    return scratch_;
}

tav::Vec2 MyGrid::GetWorldPosition(int x, int y) const {
    const tav::Vec3 origin = gameObject().position();
    // Rows count downwards while world y grows upwards, hence the minus. On an 8 x 8 board at the
    // origin, cell (0, 0) lies at (-4, 4) and (7, 7) at (3, -3).
    return {origin.x - static_cast<float>(xDim) / 2.0f + static_cast<float>(x),
            origin.y + static_cast<float>(yDim) / 2.0f - static_cast<float>(y)};
}

bool MyGrid::IsPieceDeleted(int x, int y) const {
    for (const tav::Vec2& cell : DeletedPieces)
        if (cell.x == static_cast<float>(x) && cell.y == static_cast<float>(y)) return true;
    return false;
}

MyGamePiece* MyGrid::SpawnNewPiece(int x, int y, PieceType type) {
    if (!Pieces.InBounds(x, y)) {
        tav::LogWarning("SpawnNewPiece: cell {},{} is not on the board", x, y);
        return nullptr;
    }
    const tav::Vec2 at = GetWorldPosition(x, y);
    const float rotation = type == PieceType::PaperPlane ? -45.0f : 0.0f;
    tav::GameObject* object = nullptr;
    auto prefab = PiecePrefabDict.find(type);
    // A kind listed with an empty template takes the fallback too.
    if (prefab != PiecePrefabDict.end() && prefab->second) {
        object = runtime().Instantiate(prefab->second, tav::Vec3{at.x, at.y, 0}, rotation, &gameObject());
    } else {
        // A kind without a template still gets a piece, so the cell keeps its one piece.
        tav::LogWarning("SpawnNewPiece: no template for {}", PieceTypeName(type));
        object = &runtime().CreateObject(std::string(PieceTypeName(type)), &gameObject());
        object->CreateChild("Sprite").AddComponent<tav::SpriteRenderer>();
        object->AddComponent<MyGamePiece>();
        object->SetPosition(tav::Vec3{at.x, at.y, 0});
        object->transform.rotation = rotation;
    }
    auto* piece = object->GetComponent<MyGamePiece>();
    if (!piece) piece = &object->AddComponent<MyGamePiece>();
    if (type == PieceType::Normal) object->name = "Normal (" + std::to_string(x) + "," + std::to_string(y) + ")";
    Pieces[x][y] = piece;
    // A piece still at colour None (5) excludes no colour in play, so its first draw covers them
    // all.
    piece->SubmitProperties(x, y, *this, type);
    return piece;
}

int MyGrid::RandomColor() const {
    const std::vector<int> colours = PieceColor::InPlay(LM.get());
    // InPlay never returns an empty list, so there is always an entry to draw.
    return colours[static_cast<size_t>(runtime().random().Range(0, static_cast<int>(colours.size())))];
}

int MyGrid::RandomExcept(int except) const {
    // Drawing among the entries that differ from `except` is the same draw as
    // redrawing until one differs, and it ends also when only one colour is in play.
    const std::vector<int> colours = PieceColor::InPlay(LM.get());
    // With colours 0, 1, 2 and except 1, the draw is between 0 and 2.
    std::vector<int> others;
    others.reserve(colours.size());
    for (int c : colours)
        if (c != except) others.push_back(c);
    if (others.empty()) return colours.front();
    return others[static_cast<size_t>(runtime().random().Range(0, static_cast<int>(others.size())))];
}

void MyGrid::DeactiveAllPieces(bool enable) {
    for (int x = 0; x < Pieces.width(); ++x)
        for (int y = 0; y < Pieces.height(); ++y)
            if (MyGamePiece* piece = Pieces.At(x, y))
                if (auto* touch = piece->gameObject().GetComponent<tav::PointerTarget>())
                    touch->interactable = !enable;
}

tav::AudioSource& MyGrid::Audio() {
    // An added source is found here on the next call, so repeated calls share one.
    if (auto* source = gameObject().GetComponent<tav::AudioSource>()) return *source;
    return gameObject().AddComponent<tav::AudioSource>();
}
