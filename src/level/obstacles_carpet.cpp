// Obstacles hit by the matches next to them, and carpet, which belongs to cells
// and spreads from carpeted cells to the cells that matches and effects clear.
// Carpet spreads only while a carpet goal is still open.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "board/my_grid.h"
#include "level/board_effects.h"
#include "level/level_manager.h"
#include "platform/runtime.h"
#include "presentation/persian_digits.h"

namespace {

bool CarpetGoalOpen(const MyGrid& grid) {
    return std::find(grid.targetColors.begin(), grid.targetColors.end(), LevelManager::kCarpetGoal) !=
           grid.targetColors.end();
}

// Carpets a cell known to be bare and counts it toward the carpet goal.
void LayCarpet(MyGrid& grid, int x, int y) {
    const tav::Vec2 at = grid.GetWorldPosition(x, y);
    const std::string name = "Carpet - " + std::to_string(x) + "," + std::to_string(y);
    tav::GameObject* carpet = nullptr;
    if (grid.CarpetPiece)
        carpet = grid.runtime().Instantiate(grid.CarpetPiece, tav::Vec3{at.x, at.y, 0}, 0, &grid.gameObject());
    else
        carpet = &grid.runtime().CreateObject(name, &grid.gameObject());
    carpet->name = name;
    carpet->SetPosition(tav::Vec3{at.x, at.y, 0});
    grid.carpetPieces.push_back({PieceType::Carpet, x, y});
    grid.UpdateCarpetGoal();
}

}  // namespace

bool MyGrid::IsCarpeted(int x, int y) const {
    return std::any_of(carpetPieces.begin(), carpetPieces.end(),
                       [&](const PiecePosition& p) { return p.x == x && p.y == y; });
}

void MyGrid::DoCarpeting(MyGamePiece* piece) {
    if (!piece || !CarpetGoalOpen(*this) || IsCarpeted(piece->x, piece->y)) return;
    LayCarpet(*this, piece->x, piece->y);
}

void MyGrid::DoCarpeting(const PieceList& pieces) {
    if (!CarpetGoalOpen(*this)) return;
    // A match spreads carpet only when it touches carpet.
    const bool touches = std::any_of(pieces.begin(), pieces.end(), [&](const tav::Ref<MyGamePiece>& p) {
        return p && IsCarpeted(p->x, p->y);
    });
    if (!touches) return;
    for (const tav::Ref<MyGamePiece>& entry : pieces) {
        const MyGamePiece* p = entry.get();
        if (!p || p->x < 0 || p->y < 0 || p->x >= xDim || p->y >= yDim || IsPieceDeleted(p->x, p->y)) continue;
        if (!IsCarpeted(p->x, p->y)) LayCarpet(*this, p->x, p->y);
    }
}

void MyGrid::CarpetMyBrother(int x1, int y1, int x2, int y2) {
    if (!IsCarpeted(x1, y1) && !IsCarpeted(x2, y2)) return;
    // The special stands on carpet when it fires, so its effect spreads carpet.
    for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
        MyGamePiece* piece = effects::PieceAt(*this, x, y);
        if (piece && IsSpecialType(piece->type)) DoCarpeting(piece);
    }
}

void MyGrid::UpdateCarpetGoal() {
    LevelManager* lm = LM.get();
    if (!lm) return;
    auto count = [&](int goal, int type, int& number, const tav::Ref<tav::Text>& counter) {
        if (type != LevelManager::kCarpetGoal || number <= 0) return;
        --number;
        if (counter) counter->SetText(PersianNumber(number));
        if (number == 0) lm->GoalIsComplete(goal);
    };
    count(1, lm->Goal1Type, lm->Goal1Number, lm->Goal1Counter);
    if (lm->TwoGoals) count(2, lm->Goal2Type, lm->Goal2Number, lm->Goal2Counter);
}

void MyGrid::ClearAroundPieces() {
    if (completeList.empty()) return;
    // The obstacles orthogonally next to a matched cell, each once.
    PieceList hit;
    for (const tav::Ref<MyGamePiece>& entry : completeList) {
        const MyGamePiece* matched = entry.get();
        if (!matched) continue;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if (std::abs(dx) + std::abs(dy) != 1) continue;
                MyGamePiece* piece = effects::PieceAt(*this, matched->x + dx, matched->y + dy);
                if (!piece || !piece->clearByMatch) continue;
                if (std::none_of(hit.begin(), hit.end(), [&](const tav::Ref<MyGamePiece>& h) { return h.get() == piece; }))
                    hit.emplace_back(piece);
            }
    }
    for (const tav::Ref<MyGamePiece>& entry : hit) {
        MyGamePiece* piece = entry.get();
        if (!piece) continue;
        if (piece->currentStep <= 0) {
            effects::PlayOnBoard(*this, piece->stepAudio);
            piece->Clear(true);
        } else {
            piece->DecreaseStep();
        }
    }
    completeList.clear();
}
