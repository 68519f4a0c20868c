// Building the board of the loaded level: backgrounds and frame, carpet,
// obstacles, predefined pieces, placeholders, the first fill and its clean-up,
// and the hand-off to play.

#include <set>
#include <string>
#include <tuple>

#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/runtime.h"
#include "platform/services.h"

void MyGrid::OnEnable() {
    // A level refused as unplayable is not built: nothing plays, nothing waits for ever.
    if (!levelRefused) BuildBoard();
}

void MyGrid::BuildBoard() {
    if (!LM) LM = gameObject().GetComponent<LevelManager>();
    targetColors.clear();
    if (LM) {
        if (LM->Goal1Number > 0) targetColors.push_back(LM->Goal1Type);
        if (LM->TwoGoals && LM->Goal2Number > 0) targetColors.push_back(LM->Goal2Type);
    }
    // Pieces are drawn inside the cells only: new ones falling in from above the top
    // row stay hidden until they enter it (the frame is drawn over the edge).
    // (A hair wider than the cells, which are drawn a little larger than their squares.)
    // The area is taken from the cells' own places (cell (0, 0)'s centre lies at
    // (-xDim / 2, yDim / 2) from the board's position), so the first column and the
    // top row are drawn whole.
    if (auto* clip = GetComponent<tav::ClipArea>()) {
        constexpr float kMargin = 0.05f;
        const tav::Vec3 origin = gameObject().position();
        const tav::Vec2 first = GetWorldPosition(0, 0), last = GetWorldPosition(xDim - 1, yDim - 1);
        clip->min = {first.x - origin.x - 0.5f - kMargin, last.y - origin.y - 0.5f - kMargin};
        clip->max = {last.x - origin.x + 0.5f + kMargin, first.y - origin.y + 0.5f + kMargin};
    }
    SpawnBackgroundPiecesAndBorders();
    SpawnCarpetPieces();
    Pieces.Resize(xDim, yDim);
    PiecePrefabDict.clear();
    for (const PiecePrefab& prefab : PiecePrefabs) PiecePrefabDict.emplace(prefab.Type, prefab.Prefab);
    SpecialTypes = {PieceType::Clear_Column, PieceType::Clear_Row, PieceType::Bomb, PieceType::PaperPlane,
                    PieceType::Lighting};
    SpawnObstaclePieces();
    SpawnDefinedNormalPieces();
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y)
            if (!IsPieceDeleted(x, y) && !Pieces.At(x, y)) SpawnNewPiece(x, y, PieceType::Empty);
    FirstFill();
    StartSequence(EnableGamePlay());
}

// ---- Backgrounds and frame -------------------------------------------------------

namespace {

std::string CellName(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

}  // namespace

tav::GameObject* MyGrid::CreateBorder(const tav::Template& type, int x, int y) {
    const tav::Vec2 at = GetWorldPosition(x, y);
    tav::GameObject* border = runtime().Instantiate(type, tav::Vec3{at.x, at.y, 0}, 0, &gameObject());
    border->name = type.name() + " - " + CellName(x, y);
    return border;
}

int MyGrid::IsBorderLeftNeeded(int x, int y) const {
    if (!IsLive(x, y) || IsLive(x - 1, y)) return 0;
    return (!IsLive(x, y - 1) && !IsLive(x - 1, y - 1)) ? 105 : 101;
}

int MyGrid::IsBorderTopNeeded(int x, int y) const {
    if (!IsLive(x, y) || IsLive(x, y - 1)) return 0;
    return 102;
}

int MyGrid::IsBorderBottomNeeded(int x, int y) const {
    if (!IsLive(x, y) || IsLive(x, y + 1)) return 0;
    return (!IsLive(x - 1, y) && !IsLive(x - 1, y + 1)) ? 106 : 103;
}

int MyGrid::IsBorderRightNeeded(int x, int y) const {
    if (!IsLive(x, y) || IsLive(x + 1, y)) return 0;
    return (!IsLive(x, y - 1) && !IsLive(x + 1, y - 1)) ? 107 : 104;
}

int MyGrid::IsCornerRightBottomNeeded(int x, int y) const {
    if (!IsLive(x, y)) return 0;
    return (!IsLive(x + 1, y) && !IsLive(x, y + 1) && !IsLive(x + 1, y + 1)) ? 108 : 0;
}

bool MyGrid::IsCornerOutBottomRightNeeded(int x, int y) const {
    return IsLive(x, y) && y > 0 && x < xDim - 1 && IsPieceDeleted(x, y - 1) && IsLive(x + 1, y - 1);
}

bool MyGrid::IsCornerOutTopRightNeeded(int x, int y) const {
    return IsLive(x, y) && x < xDim - 1 && IsPieceDeleted(x, y + 1) && IsLive(x + 1, y + 1);
}

bool MyGrid::IsCornerOutBottomLeftNeeded(int x, int y) const {
    return IsLive(x, y) && x > 0 && IsPieceDeleted(x, y - 1) && IsLive(x - 1, y - 1);
}

bool MyGrid::IsCornerOutTopLeftNeeded(int x, int y) const {
    return IsLive(x, y) && x > 0 && IsPieceDeleted(x, y + 1) && IsLive(x - 1, y + 1);
}

void MyGrid::SpawnBackgroundPiecesAndBorders() {
    for (int x = 0; x < xDim; ++x) {
        for (int y = 0; y < yDim; ++y) {
            if (!IsLive(x, y)) continue;
            const tav::Vec2 at = GetWorldPosition(x, y);
            tav::GameObject* background =
                runtime().Instantiate(BackgroundPiece, tav::Vec3{at.x, at.y, 0}, 0, &gameObject());
            background->name = "Background - " + CellName(x, y);

            if (const int left = IsBorderLeftNeeded(x, y)) {
                CreateBorder(borderLeft, x, y);
                if (left == 105) CreateBorder(borderTopLeft, x, y);
            }
            if (IsBorderTopNeeded(x, y)) CreateBorder(borderTop, x, y);
            if (const int bottom = IsBorderBottomNeeded(x, y)) {
                CreateBorder(borderBottom, x, y + 1);
                if (bottom == 106) CreateBorder(borderBottomLeft, x, y + 1);
            }
            if (const int right = IsBorderRightNeeded(x, y)) {
                CreateBorder(borderRight, x + 1, y);
                if (right == 107) CreateBorder(borderTopRight, x + 1, y);
            }
            if (IsCornerRightBottomNeeded(x, y)) CreateBorder(borderBottomRight, x + 1, y + 1);
            if (IsCornerOutBottomRightNeeded(x, y)) CreateBorder(borderBottomRightOut, x + 1, y);
            if (IsCornerOutTopRightNeeded(x, y)) CreateBorder(borderTopRightOut, x + 1, y + 1);
            if (IsCornerOutBottomLeftNeeded(x, y)) CreateBorder(borderBottomLeftOut, x, y);
            if (IsCornerOutTopLeftNeeded(x, y)) CreateBorder(borderTopLeftOut, x, y + 1);
        }
    }
}

void MyGrid::SpawnCarpetPieces() {
    for (const PiecePosition& cell : carpetPieces) {
        if (cell.x < 0 || cell.y < 0 || cell.x >= xDim || cell.y >= yDim) continue;
        const tav::Vec2 at = GetWorldPosition(cell.x, cell.y);
        tav::GameObject* carpet = runtime().Instantiate(CarpetPiece, tav::Vec3{at.x, at.y, 0}, 0, &gameObject());
        carpet->name = "Carpet - " + CellName(cell.x, cell.y);
    }
}

// ---- Pieces ---------------------------------------------------------------------------

namespace {

// A level that puts two pieces in one cell keeps the later one; the earlier one
// is removed rather than left on the board outside the grid.
void DestroyReplaced(tav::Runtime& rt, int x, int y) {
    if (MyGamePiece* previous = MyGrid::Pieces.At(x, y)) {
        tav::LogWarning("Level layout puts two pieces in cell {}; the later one stays", CellName(x, y));
        rt.Destroy(&previous->gameObject());
    }
}

}  // namespace

void MyGrid::SpawnObstaclePieces() {
    for (const PiecePosition& o : ObstaclesPieces) {
        if (o.x < 0 || o.y < 0 || o.x >= xDim || o.y >= yDim) continue;
        DestroyReplaced(runtime(), o.x, o.y);
        SpawnNewPiece(o.x, o.y, o.type);
    }
}

void MyGrid::SpawnDefinedNormalPieces() {
    for (const NormalPiecePosition& n : normalPieces) {
        if (n.x < 0 || n.y < 0 || n.x >= xDim || n.y >= yDim) continue;
        DestroyReplaced(runtime(), n.x, n.y);
        if (MyGamePiece* piece = SpawnNewPiece(n.x, n.y, PieceType::Normal)) piece->SetPredefinedColor(n.color);
    }
}

void MyGrid::FirstFill() {
    for (int x = 0; x < xDim; ++x) {
        for (int y = 0; y < yDim; ++y) {
            if (IsPieceDeleted(x, y)) continue;
            MyGamePiece* piece = Pieces.At(x, y);
            if (!piece || piece->type != PieceType::Empty) continue;
            runtime().Destroy(&piece->gameObject());
            SpawnNewPiece(x, y, PieceType::Normal);
        }
    }
    StartSequence(FindMatchesForFirstFill());
}

// ---- First-fill clean-up ------------------------------------------------------------

bool MyGrid::AreSameColor(int x1, int y1, int x2, int y2) const {
    if (x2 < 0 || y2 < 0 || x2 >= xDim || y2 >= yDim || IsPieceDeleted(x2, y2)) return false;
    const MyGamePiece* other = Pieces.At(x2, y2);
    const MyGamePiece* self = Pieces.At(x1, y1);
    return other && self && other->type == PieceType::Normal && other->color == self->color;
}

tav::Sequence MyGrid::FindMatchesForFirstFill() {
    co_await tav::Wait(0.25);
    std::set<std::tuple<int, int, int>> predefined;
    for (const NormalPiecePosition& n : normalPieces) predefined.emplace(n.color, n.x, n.y);

    // A pass that changes no colour ends the clean-up. Counting only real changes
    // ends it also with a single colour in play, where every redraw gives the same
    // colour; the cap stops a pathological shape from cycling for ever.
    constexpr int kMaxPasses = 1000;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool changed = false;
        for (int x = 0; x < xDim; ++x) {
            for (int y = 0; y < yDim; ++y) {
                if (IsPieceDeleted(x, y)) continue;
                MyGamePiece* piece = Pieces.At(x, y);
                if (!piece || piece->type != PieceType::Normal) continue;
                if (predefined.count({piece->color, x, y})) continue;
                const bool lineLeft = AreSameColor(x, y, x - 1, y) && AreSameColor(x, y, x - 2, y);
                const bool lineAbove = AreSameColor(x, y, x, y - 1) && AreSameColor(x, y, x, y - 2);
                const bool square =
                    AreSameColor(x, y, x, y - 1) && AreSameColor(x, y, x - 1, y) && AreSameColor(x, y, x - 1, y - 1);
                if (!lineLeft && !lineAbove && !square) continue;
                const int before = piece->color;
                piece->SetColor2(RandomExcept(before));
                changed = changed || piece->color != before;
            }
        }
        if (!changed) co_return;
    }
    tav::LogWarning("First fill: lines were still left after {} passes", kMaxPasses);
}

// ---- Hand-off to play -----------------------------------------------------------------

tav::Sequence MyGrid::EnableGamePlay() {
    co_await tav::Wait(2);
    if (!LM || !LM->lose) {
        GamePlayEnable = true;
        if (isHelpShowing) {
            for (int x = 0; x < xDim; ++x)
                for (int y = 0; y < yDim; ++y) {
                    if (IsPieceDeleted(x, y)) continue;
                    MyGamePiece* piece = Pieces.At(x, y);
                    if (piece && piece->type != PieceType::Bubble && piece->type != PieceType::Stone &&
                        !piece->StopAfterEnd)
                        piece->StopAfterEnd = true;
                }
        }
    }
    co_await tav::Wait(1);
    UsePreGameBoosters();
}
