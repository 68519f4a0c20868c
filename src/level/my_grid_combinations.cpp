// Two special pieces swapped together combine into a stronger effect.
//
// The combinations are tried in this order: plane + plane, lighting + lighting,
// lighting + any other special (a lighting piece wins over a plane), plane + line
// cleaner or bomb, line cleaner + line cleaner, line cleaner + bomb, and last
// bomb + bomb, where each bomb simply fires.

#include <string>
#include <utility>

#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "level/board_effects.h"
#include "platform/runtime.h"
#include "platform/services.h"

namespace {

bool IsLineCleaner(PieceType t) { return t == PieceType::Clear_Column || t == PieceType::Clear_Row; }

// A plane piece waiting for its launch is being consumed: nothing fires it again.
void ConsumePlane(MyGamePiece& piece) {
    if (auto* special = dynamic_cast<MySpecialPiece*>(&piece)) {
        special->isOperating = true;
        special->selected = true;
    }
}

void FirePiece(MyGamePiece& piece) {
    if (auto* special = dynamic_cast<MySpecialPiece*>(&piece))
        special->DoOperation(false);
    else
        tav::LogWarning("CombineSpecialPieces: the {} at {},{} is not a special piece", PieceTypeName(piece.type), piece.x, piece.y);
}

// A line cleaner's sound and explosion at a cell.
void ShowLine(MyGrid& grid, const effects::SpecialLook& look, int x, int y) {
    effects::PlayOnBoard(grid, look.DestroyAudio);
    effects::SpawnExplosion(grid, look.Explosion, x, y);
}

}  // namespace

void MyGrid::CombineSpecialPieces(MyGamePiece* P1, MyGamePiece* P2) {
    if (!P1 || !P2) return;
    MyGamePiece& p1 = *P1;
    MyGamePiece& p2 = *P2;
    const PieceType t1 = p1.type, t2 = p2.type;
    if (!IsSpecialType(t1) || !IsSpecialType(t2)) return;
    const int x = p1.x, y = p1.y;

    if (t1 == PieceType::PaperPlane && t2 == PieceType::PaperPlane) {
        completeList.emplace_back(&p1);
        completeList.emplace_back(&p2);
        CarpetMyBrother(p1.x, p1.y, p2.x, p2.y);
        ConsumePlane(p1);
        ConsumePlane(p2);
        const tav::Ref<MyGamePiece> first(&p1), second(&p2);
        StartSequence(PaperPlane(first, false, false, PieceType::Normal));
        StartSequence(PaperPlane(first, false, false, PieceType::Normal));
        StartSequence(PaperPlane(second, false, false, PieceType::Normal));
        if (doublePlane) StartSequence(PaperPlane(first, false, false, PieceType::Normal));
        if (auto* plane = dynamic_cast<MySpecialPiece*>(&p1))
            for (int i = 0; i < 3; ++i) effects::PlayOnBoard(*this, plane->DestroyAudio);
        return;
    }

    if (t1 == PieceType::Lighting && t2 == PieceType::Lighting) {
        // The two lighting pieces go with the board if their templates say so.
        isClearedByDeadLock = false;
        ClearAllPieces(IsCarpeted(p1.x, p1.y) || IsCarpeted(p2.x, p2.y));
        return;
    }

    if (t1 == PieceType::Lighting || t2 == PieceType::Lighting) {
        MyGamePiece& lighting = t1 == PieceType::Lighting ? p1 : p2;
        MyGamePiece& other = t1 == PieceType::Lighting ? p2 : p1;
        CarpetMyBrother(p1.x, p1.y, p2.x, p2.y);
        StartSequence(ClearColorWithSpecial(static_cast<int>(other.type), tav::Ref<MyGamePiece>(&lighting)));
        p1.Clear(true);
        p2.Clear(true);
        return;
    }

    if (t1 == PieceType::PaperPlane || t2 == PieceType::PaperPlane) {
        // The plane carries the other piece's effect to its target.
        MyGamePiece& plane = t1 == PieceType::PaperPlane ? p1 : p2;
        MyGamePiece& other = t1 == PieceType::PaperPlane ? p2 : p1;
        CarpetMyBrother(p1.x, p1.y, p2.x, p2.y);
        ConsumePlane(plane);
        StartSequence(PaperPlane(tav::Ref<MyGamePiece>(&plane), false, false, other.type));
        other.Clear(true);
        return;
    }

    if (IsLineCleaner(t1) && IsLineCleaner(t2)) {
        // A cross through P1's cell.
        CarpetMyBrother(p1.x, p1.y, p2.x, p2.y);
        StartSequence(ClearColumn(x, y, false));
        StartSequence(ClearRow(x, y, false));
        ShowLine(*this, effects::LookOfSpecial(*this, PieceType::Clear_Row), x, y);
        ShowLine(*this, effects::LookOfSpecial(*this, PieceType::Clear_Column), x, y);
        p1.Clear(true);
        p2.Clear(true);
        return;
    }

    if ((IsLineCleaner(t1) && t2 == PieceType::Bomb) || (t1 == PieceType::Bomb && IsLineCleaner(t2))) {
        // A cross three cells wide through P1's cell.
        if (IsCarpeted(p1.x, p1.y) || IsCarpeted(p2.x, p2.y)) {
            PieceList around;
            for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1},
                                         std::pair{0, 1}})
                if (MyGamePiece* piece = effects::PieceAt(*this, x + dx, y + dy)) around.emplace_back(piece);
            DoCarpeting(around);
        }
        for (int row : {y, y - 1, y + 1}) StartSequence(ClearRow(x, row, false));
        for (int column : {x, x - 1, x + 1}) StartSequence(ClearColumn(column, y, false));
        const effects::SpecialLook row = effects::LookOfSpecial(*this, PieceType::Clear_Row);
        const effects::SpecialLook column = effects::LookOfSpecial(*this, PieceType::Clear_Column);
        for (int r : {y, y - 1, y + 1}) ShowLine(*this, row, x, r);
        for (int c : {x, x - 1, x + 1}) ShowLine(*this, column, c, y);
        p1.Clear(true);
        p2.Clear(true);
        return;
    }

    // Bomb + bomb: two separate blasts.
    FirePiece(p1);
    FirePiece(p2);
}
